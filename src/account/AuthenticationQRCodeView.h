#pragma once
// The real-name authentication dialog that holds a sign-in open while the user authenticates with
// the service's mobile app. Two panels side by side: on the left a built-in QR code to download
// the app, on the right the authentication QR code the service issues ("user/GetIdVerifyQrCode",
// Data a data URL read by TRVPictureText), fetched at once and again every hour while the dialog
// exists. While it is open the messaging session is connected (the service reports the finished
// authentication as a messaging message; the session manager then completes the sign-in, the
// dialog takes no part).
//
// The sign-in pages show it on sign-in result type 3 in a KQWindow run with runChildMask, and
// close it (closeWindow) when the messaging session reports "ImDisconnect". Closing, by its close
// button or by a page, removes the mask, closes the window and ends the messaging session; the
// window and the dialog are then released, which ends the hourly refresh. 498 x 324. Main thread.

#include <QWidget>
#include <QPointer>

#include <functional>
#include <optional>

class TRVCountdown;
class KQButton;
class KQLabel;
class QLabel;
class RequestModel;

class AuthenticationQRCodeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 498;
    static constexpr int kHeight = 324;
    static constexpr qint64 kRefreshMs = 3600 * 1000;

    using Answer = std::function<void(const std::optional<RequestModel> &)>;
    /// What the dialog reaches outside itself; the application installs `connectServer` (the
    /// messaging session's connect) at start-up and tests replace any. Null members keep the
    /// defaults: TRVMeetingService's "user/GetIdVerifyQrCode" and "User/GetImToken",
    /// TRVIMManager::connectServer and the session manager's messaging sign-out.
    struct Services
    {
        std::function<void(Answer)> fetchQrCode;
        std::function<void(Answer)> fetchImToken;
        std::function<void()> connectServer;
        std::function<void()> logoutIM;
    };
    static void setServices(Services services);

    AuthenticationQRCodeView();
    ~AuthenticationQRCodeView() override;

    /// A new dialog in a new KQWindow over `page`'s window (mask over its content).
    static AuthenticationQRCodeView *showOver(QWidget *page);

    /// A sign-in page's answer to a result asking for real-name authentication: closes the page's
    /// open dialog (`current`), shows a new one over `page` and keeps it in `current`. The first
    /// call for a page (`observed` false) also joins "ImDisconnect" for the page's life: the open
    /// dialog closes, then `onDisconnect` runs (the page shows why).
    static void showForSignIn(QWidget *page, QPointer<AuthenticationQRCodeView> &current, bool &observed,
                              std::function<void()> onDisconnect);

    /// Closes the dialog (mask and window) and ends the messaging session.
    void closeWindow();

    KQLabel *titleLbl() const { return m_titleLbl; }
    KQButton *closeBtn() const { return m_closeBtn; }
    QWidget *downloadBGView() const { return m_downloadBG; }
    QWidget *authenticationBGView() const { return m_authBG; }
    QLabel *downloadCodeImage() const { return m_downloadCode; }
    QLabel *authenticationImage() const { return m_authImage; }
    int codeRequests() const { return m_requests; }

private:
    void requestCode();
    void fetchCode();
    void setupIM();

    KQLabel *m_titleLbl = nullptr;
    QWidget *m_downloadBG = nullptr;
    QWidget *m_authBG = nullptr;
    KQButton *m_closeBtn = nullptr;
    QLabel *m_downloadCode = nullptr;
    QLabel *m_authImage = nullptr;
    TRVCountdown *m_timer = nullptr;
    int m_requests = 0;
    bool m_closed = false;
};
