// Must not compile: Widgets in core.
#include <QWidget>
