#pragma once
// The client's self-update, one per main view: the check "config/newVersionCheck", the update
// dialog (forced or not), the download with its progress sheet, the verification, the
// download-complete sheet and the installation; also the main view's network-exception banner.
//
// Everything runs on the main thread with asynchronous I/O; the package is hashed on a worker.
// An offer counts only with a version above the running one and an https "Url" (otherwise it is
// logged and treated as no newer version). The package goes to a private folder (application
// data "updates", 0700; the file 0600), never to Downloads. It is accepted only when its size is
// the offer's "Size", its MD5 equals the offer's (case ignored) and the offer's "Signature" is a
// valid Ed25519 signature, under the Info setting "UPDATE_PUBLIC_KEY", of
// "talvorine-update-v1\n" + Version + "\n" + Size + "\n" + SHA-256 (hex) + "\n". After an MD5
// mismatch at most two more downloads run per offer; a download that stalls for 30 s fails (the
// HTTP client's time-out counts from the last data), and one that passes "Size" (or announces
// more) is ended at once, so no more than "Size" is written. The signature checked is the one
// that came with the offer, whatever replies came after it. Without a usable "UPDATE_PUBLIC_KEY"
// no offer is downloaded (logged; the user is told). Every failure returns to state 0, closes
// any sheet and tells the user. A verified file counts as downloaded ("com.trv.saveDmgMD5") and
// is verified again right before it goes to the desktop's opener; the client quits only when
// the desktop has a program for the package's type, otherwise it stays and says where the
// verified package is.

#include "core/TRVUpdateInfoModel.h"
#include "settings/TRVUpdateViews.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVSmallViews.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>


/// The flow's two network operations (the production one goes through TRVUtil).
class TRVUpdateTransport
{
public:
    virtual ~TRVUpdateTransport() = default;
    using Reply = std::function<void(const QVariant &reply)>;
    using Failed = std::function<void(const QString &error)>;
    using Progress = std::function<void(qint64 done, qint64 total)>;
    /// Posts the form fields to "config/newVersionCheck".
    virtual void check(const QVariantMap &fields, Reply reply, Failed failed) = 0;
    /// Downloads `url` to `path` (which does not exist), ending it as soon as it passes
    /// `maxBytes` (or announces more); `done` gets an empty text on success.
    virtual void download(const QUrl &url, const QString &path, qint64 maxBytes, Progress progress, Failed done) = 0;
    /// Cancels a download under way (its `done` is not called).
    virtual void cancelDownload() = 0;

    static std::shared_ptr<TRVUpdateTransport> production();
};

/// What the verification of a package found (computed on a worker).
struct TRVPackageDigest
{
    bool opened = false;
    qint64 size = 0;
    QString md5;     // upper-case hex
    QString sha256;  // lower-case hex
    /// Reads the file once for both digests (any thread).
    static TRVPackageDigest of(const QString &path);
};

class TRVUpdateFlow : public QObject
{
    Q_OBJECT
public:
    enum DownloadType : qint64 { Idle = 0, Downloading = 1, Background = 2, Verified = 3, Installing = 4 };
    enum class Verdict { Ok, Unreadable, WrongSize, Md5Mismatch, NoKey, NoSignature, BadSignature };

    static constexpr int kMaxExtraDownloads = 2;
    static constexpr qint64 kClickGuardMs = 500;
    static constexpr qint64 kCloseEnableMs = 500;
    static constexpr char kPublicKeySetting[] = "UPDATE_PUBLIC_KEY";
    static constexpr char kPackageName[] = "talvorine-update.deb";

    struct Hooks
    {
        std::function<void()> noNewPackageToast;    // the main view's updateToast
        std::function<void(bool shown)> showBadges;  // the main view's badge and the open menu's
        std::function<void()> quit;                 // default: QCoreApplication::quit
        std::function<void()> signOut;              // default: TRVLoginManager::logoutAndClearLogin
        /// On a worker: the desktop's program for the package's type, "" when there is none
        /// (default: TRVTask::defaultOpenerFor).
        std::function<QString(const QString &path)> packageOpener;
    };

    TRVUpdateFlow(QWidget *mainView, Hooks hooks,
                  std::shared_ptr<TRVUpdateTransport> transport = TRVUpdateTransport::production());
    ~TRVUpdateFlow() override;

    /// A check: automatic with a null sender, manual with the clicked button.
    void onUpdate(QWidget *sender);
    /// True while the badges are shown (an offer received by an automatic check).
    bool hasNewVersion() const { return m_badges; }
    /// Starts the banner on the shared reachability monitor.
    void _startMonitoring();
    /// Shows or hides the badges (the main view's and the open menu's) through the hook.
    void setBadges(bool on);
    /// Replaces the network side (tests).
    void setTransport(std::shared_ptr<TRVUpdateTransport> t) { m_transport = std::move(t); }

    // ---- the dialog's and sheets' actions (public for the tests) ----
    void onUpdatePressed();
    void onCancelPressed();
    void checkDownloadState();
    void beginClose(int tag);
    void beginInstall();

    // ---- state ----
    qint64 downloadType() const { return m_downloadType; }
    double downloadValue() const { return m_downloadValue; }
    bool upgradeStrategy() const { return m_upgradeStrategy; }
    bool isForce() const { return m_isForce; }
    bool isClick() const { return m_isClick; }
    QJsonObject responseDict() const { return m_response; }
    QString dmgPath() const { return m_dmgPath; }
    TRVBaseAlertController *alertVc1() const { return m_alert; }
    /// The message shown when nothing on the desktop opens the package.
    TRVBaseAlertController *noOpenerAlert() const { return m_noOpenerAlert; }
    TRVProgressView *progressView() const { return m_progressView; }
    TRVDownloadCompleteView *completeView() const { return m_completeView; }
    QWidget *progressSheet() const { return m_progressSheet; }
    QWidget *completeSheet() const { return m_completeSheet; }
    TRVErrorView *errorView() const { return m_errorView; }
    int downloadsThisOffer() const { return m_downloads; }

    /// The request's fields for a check.
    QVariantMap checkFields(bool manual) const;
    /// The private folder of packages (made 0700 on use).
    static QString packageFolder();
    /// Whether `offered` is a version above `running` (dotted numbers; anything else is not).
    static bool isNewer(const QString &offered, const QString &running);
    /// The signed message of an offer.
    static QByteArray signedMessage(const QString &version, qint64 size, const QString &sha256Hex);
    /// The verdict on a package.
    static Verdict verify(const TRVUpdateInfoModel &offer, const QString &signatureB64, const TRVPackageDigest &d,
                          const QString &publicKeyB64);

private:
    void handleReply(const QVariant &reply, bool manual);
    void _updateDetailShow(int code, bool manual);
    void checkDmgExist();
    void _showUpdateView();
    void _showDownloadProgressView();
    void _downloadPackage();
    void _checkDmg();
    void verified(const TRVPackageDigest &d);
    void _downLoadComplete(bool show);
    void fail(const QString &why, const char *messageKey);
    /// Nothing on the desktop opens the package: the client stays and shows where it is.
    void noOpener(const QString &path);
    /// The Info setting's key is 32 bytes of Base64.
    static bool hasUsableKey();
    void closeSheet(QPointer<QWidget> &sheet);
    QWidget *presentSheet(QWidget *panel);
    void prepareProgressView();
    void prepareCompleteView();
    QString signature() const;

    QPointer<QWidget> m_mainView;
    Hooks m_hooks;
    std::shared_ptr<TRVUpdateTransport> m_transport;
    QJsonObject m_response;
    TRVUpdateInfoModel m_offer;
    QString m_signature;  // the "Signature" that came with m_offer (set and cleared with it)
    bool m_upgradeStrategy = false;
    bool m_badges = false;
    qint64 m_downloadType = Idle;
    double m_downloadValue = 0;
    bool m_isForce = false;
    bool m_isClick = false;
    bool m_hashing = false;
    int m_downloads = 0;
    QString m_saveMd5;
    QString m_dmgPath;
    QPointer<TRVBaseAlertController> m_alert;
    QPointer<TRVBaseAlertController> m_noOpenerAlert;
    QPointer<QWidget> m_progressSheet;
    QPointer<QWidget> m_completeSheet;
    QPointer<TRVProgressView> m_progressView;
    QPointer<TRVDownloadCompleteView> m_completeView;
    QPointer<TRVErrorView> m_errorView;
    // Built and painted once offscreen on an idle turn before they are needed (not shown yet;
    // owned by the flow until a sheet takes them).
    QPointer<TRVProgressView> m_readyProgressView;
    QPointer<TRVDownloadCompleteView> m_readyCompleteView;
};
