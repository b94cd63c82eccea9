#pragma once
// The AI assistant page, presented over the meeting page (TRVPageFactory::presentAIAssistant).
//
// It loads the assistant's address (the SDK bridge's, else fetched from "user/getAiAssistantUrl")
// and gives the page a small frozen `app` of its own with one operation, AIClose, in the main
// frame only and only while its document is https on the assistant's origin. File links (an
// address holding "filename=") never navigate: their file goes to the Downloads folder under a
// free, safe name (TRVBridgeArguments::aiFileName, freeFileName), with a toast before and after.
// Other navigation follows the page bridge's rules (TRVBridgePage), the assistant's origin added.
// Main thread only.

#include "main/TRVBridgePage.h"
#include "main/TRVWebViewController.h"

#include <QPointer>

class TRVAIAssistantController;

/// The object behind the page's `app`: AIClose only. Deferred deletion from the page is ignored.
class TRVAIAssistantOps : public QObject
{
    Q_OBJECT
public:
    explicit TRVAIAssistantOps(TRVAIAssistantController *owner);
    Q_INVOKABLE void AIClose(const QVariant &a = QVariant());

protected:
    bool event(QEvent *e) override;

private:
    QPointer<TRVAIAssistantController> m_owner;
};

class TRVAIAssistantController : public TRVWebViewController
{
    Q_OBJECT
public:
    /// Presented over `page` (a child of it, sized to it, in front), loading at once.
    explicit TRVAIAssistantController(QWidget *page);
    ~TRVAIAssistantController() override;

    static constexpr qint64 kCompletedToastDelayMs = 2000;

    /// `app.AIClose`: dismissed (deleted on a later turn; never inside the page's call).
    void AIClose();
    /// The address asked for (empty until known).
    QString assistantUrl() const { return m_url; }

    /// What a navigation request of the page comes to: navigate, or (a file link) download under
    /// the name given (nothing at all for an empty name).
    bool takeFileLink(const QUrl &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load(const QString &url);
    void exposeApp();

    QString m_url;
    QPointer<QWidget> m_over;
    TRVAIAssistantOps *m_ops = nullptr;
};

/// The assistant's page: the bridge page's duties, its navigation rule extended by file links and
/// the assistant's own origin.
class TRVAIAssistantPage : public TRVBridgePage
{
    Q_OBJECT
public:
    explicit TRVAIAssistantPage(TRVAIAssistantController *owner);
    void setAssistantUrl(const QUrl &url) { m_assistant = url; }

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private:
    QPointer<TRVAIAssistantController> m_owner;
    QUrl m_assistant;
};
