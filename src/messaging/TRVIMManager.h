#pragma once
// The messaging session manager. This part holds what the session's sign-out and the identity
// check need: the session's hidden web view (attached by the messaging session when it starts),
// the received message ids, the client-address-reported flag, logoutIM, and the notification
// that the identity check has passed.

#include "core/TRVLoginManager.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QWidget;

class TRVIMManager : public QObject
{
    Q_OBJECT
public:
    /// Posted when the service reports that the user passed the real-name identity check.
    static constexpr const char *kAuthenticationLogin = TRVLoginManager::kAuthenticationLogin;

    static TRVIMManager &sharedManager();

    /// Ends the messaging session: detaches and drops the web view, forgets the received message
    /// ids and the address-reported flag. Nothing to do without a web view (harmless twice).
    void logoutIM();
    /// Posts "AuthenticationLogin" (the identity check passed).
    void postAuthenticationLogin();

    // state of the session
    void attachWebView(QWidget *view) { m_webView = view; }
    QWidget *webView() const { return m_webView.data(); }
    bool noteMessageId(const QString &id);  // false for an id already seen
    int receivedIdCount() const { return m_receivedIds.size(); }
    bool addressReported() const { return m_addressReported; }
    void setAddressReported(bool v) { m_addressReported = v; }

private:
    QPointer<QWidget> m_webView;
    QSet<QString> m_receivedIds;
    bool m_addressReported = false;
};
