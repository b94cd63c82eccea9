#pragma once
// Where the core services show a transient message. The UI kit installs the real toast; until it
// does (and in tests) messages are logged and kept for inspection.

#include <QString>
#include <QStringList>

#include <functional>

class ToastSink
{
public:
    using Handler = std::function<void(const QString &message)>;
    /// Installs the toast (null restores the default). Called on the main thread.
    static void setHandler(Handler handler);
    /// Shows `message` on the main thread; an empty message shows nothing.
    static void show(const QString &message);
    /// The messages shown through the default handler since the last reset (tests).
    static QStringList shownMessages();
};
