// Must not compile: the application layer has no QtWebKit (only the pages module links it).
#include <QWebView>
