/*
 * Runs the client's update path: a version check, an offer dialog, a download into a private
 * folder, a check of the file (size, MD5, then an Ed25519 signature over a fixed text), and
 * opening it for installation before the client quits. ProductionTransport is the default network
 * side behind TRVUpdateTransport, and the flow drives it through callbacks guarded by QPointer.
 * m_downloadType moves from Idle to Downloading or Background, then to Verified and Installing,
 * and fail() sets it back to Idle. Hashing runs on a Scheduler worker and its result returns on
 * the main thread. Dialogs and sheets are presented on a later turn of the event loop, after their
 * views are built.
 */
#include "settings/TRVUpdateFlow.h"

#include "core/HostStorage.h"
#include "core/StringValidate.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/TRVLoginPresenter.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "core/ToastSink.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "settings/TRVSettingReplies.h"
#include "settings/TRVUpdateViews.h"
#include "uikit/TRVAfterPaint.h"
#include "uikit/TRVAlertAction.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVBaseWindowController.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVSmallViews.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QNetworkRequest>
#include <QPixmap>
#include <QVersionNumber>

#include <openssl/evp.h>

namespace {

// The default transport. The check posts through TRVUtil. The download keeps one task in m_task
// until it completes or is cancelled.
class ProductionTransport final : public TRVUpdateTransport
{
public:
    // Only the reply value is forwarded; the task handles that TRVUtil passes are dropped. A
    // failure becomes "code description" text.
    void check(const QVariantMap &fields, Reply reply, Failed failed) override
    {
        TRVUtil::postInfo(
            fields, QStringLiteral("config/newVersionCheck"),
            [reply](const std::shared_ptr<TRVHttpTask> &, const QVariant &r) { reply(r); },
            [failed](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
                failed(QStringLiteral("%1 %2").arg(e.code).arg(e.description));
            });
    }
    void download(const QUrl &url, const QString &path, qint64 maxBytes, Progress progress, Failed done) override
    {
        // The destination callback always returns `path` and ignores the suggested name. The
        // completion clears m_task before it reports, so a later cancelDownload finds nothing. An
        // empty string passed to `done` means success.
        m_task = TRVUtil::downloadTaskWithRequest(
            QNetworkRequest(url), progress, [path](const QString &, const TRVHttpResponse &) { return path; },
            [this, done](const TRVHttpResponse &, const QString &, const std::optional<TRVHttpError> &error) {
                m_task.reset();
                done(error ? QStringLiteral("%1 %2").arg(error->code).arg(error->description) : QString());
            });
        // The byte limit is set before resume, so it holds from the first byte. When no task can
        // be made, `done` gets an error at once, and the flow treats that as a failed download.
        if (m_task) {
            m_task->setMaxBytes(maxBytes);
            m_task->resume();
        }
        else
            done(QStringLiteral("the download could not start"));
    }
    void cancelDownload() override
    {
        // Moving the task out first leaves m_task empty, so a second cancel finds nothing to
        // cancel.
        if (auto t = std::move(m_task))
            t->cancel();
    }

private:
    std::shared_ptr<TRVHttpTask> m_task;
};

// The key is a translation id, looked up through qtTrId.
QString updateText(const char *key) { return qtTrId(key); }

}  // namespace

std::shared_ptr<TRVUpdateTransport> TRVUpdateTransport::production() { return std::make_shared<ProductionTransport>(); }

// ---- verification ---------------------------------------------------------------------------

TRVPackageDigest TRVPackageDigest::of(const QString &path)
{
    // `d` starts with `opened` false. Any open or read failure returns it that way, and verify
    // reports it as Unreadable.
    TRVPackageDigest d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return d;
    QCryptographicHash md5(QCryptographicHash::Md5), sha(QCryptographicHash::Sha256);
    // The file is read in 1 MiB chunks, so it is never held in memory whole. Both hashes and the
    // size take each chunk. Example: a 2.5 MiB file takes reads of 1, 1 and 0.5 MiB, and then a
    // read of 0 ends the loop.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0)
            return d;
        if (n == 0)
            break;
        md5.addData(buffer.constData(), int(n));
        sha.addData(buffer.constData(), int(n));
        d.size += n;
    }
    d.opened = true;
    // MD5 is upper-case hex and SHA-256 lower-case hex. verify compares MD5 without case, but the
    // SHA-256 text goes into the signed message exactly as it is here.
    d.md5 = QString::fromLatin1(md5.result().toHex()).toUpper();
    d.sha256 = QString::fromLatin1(sha.result().toHex());
    return d;
}

QByteArray TRVUpdateFlow::signedMessage(const QString &version, qint64 size, const QString &sha256Hex)
{
    // The signed text is four lines, each ending in '\n': a fixed tag, the version, the size in
    // decimal, and the hex SHA-256. Example: version "2.1.0" and size 1048576 give the tag,
    // "2.1.0", "1048576", then 64 hex digits. A change here must match the signer's format byte
    // for byte.
    return QByteArrayLiteral("talvorine-update-v1\n") + version.toUtf8() + '\n' + QByteArray::number(size) + '\n' +
           sha256Hex.toLatin1() + '\n';
}

TRVUpdateFlow::Verdict TRVUpdateFlow::verify(const TRVUpdateInfoModel &offer, const QString &signatureB64,
                                             const TRVPackageDigest &d, const QString &publicKeyB64)
{
    // The checks run cheapest first and stop at the first failure, so the verdict names the
    // earliest one that failed: readable, size, MD5, key, signature present, signature length,
    // then the Ed25519 check.
    if (!d.opened)
        return Verdict::Unreadable;
    if (d.size != offer.Size)
        return Verdict::WrongSize;
    if (d.md5.compare(offer.MD5.trimmed(), Qt::CaseInsensitive) != 0)
        return Verdict::Md5Mismatch;
    // On bad input, AbortOnBase64DecodingErrors gives an empty array, so a malformed key reaches
    // NoKey through the size check. A raw Ed25519 public key is exactly 32 bytes.
    const QByteArray key = QByteArray::fromBase64(publicKeyB64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (key.size() != 32)
        return Verdict::NoKey;
    const QByteArray sig = QByteArray::fromBase64(signatureB64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A blank signature is NoSignature. A non-blank one that does not decode to 64 bytes,
    // undecodable text included, is BadSignature.
    if (signatureB64.trimmed().isEmpty())
        return Verdict::NoSignature;
    if (sig.size() != 64)
        return Verdict::BadSignature;
    // Ed25519 uses no separate digest, hence the null digest in EVP_DigestVerifyInit and the
    // one-shot EVP_DigestVerify over the whole message.
    EVP_PKEY *pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char *>(key.constData()), 32);
    if (!pkey)
        return Verdict::NoKey;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const QByteArray msg = signedMessage(offer.Version, offer.Size, d.sha256);
    // Evaluation stops early: a context that could not be made, or a failed init, leaves `ok`
    // false without a verify call. Both OpenSSL objects are freed after this on every path.
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(sig.constData()), size_t(sig.size()),
                               reinterpret_cast<const unsigned char *>(msg.constData()), size_t(msg.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok ? Verdict::Ok : Verdict::BadSignature;
}

bool TRVUpdateFlow::isNewer(const QString &offered, const QString &running)
{
    return TRVUpdateOffer::isNewer(offered, running);
}

QString TRVUpdateFlow::packageFolder()
{
    // The folder is created on each call and set to owner-only read, write and search.
    const QString dir = Paths::dataDir() + QStringLiteral("/updates");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

// ---- the flow -------------------------------------------------------------------------------

namespace {
/// Paints `view` once into a scratch picture: the fonts, glyphs, text layouts and pictures of its
/// first paint are then ready, and the paint that shows it costs less.
void warmUp(QWidget *view)
{
    // A view of zero size gives a null pixmap and is skipped.
    if (!view)
        return;
    view->ensurePolished();
    QPixmap scratch(view->size());
    if (scratch.isNull())
        return;
    scratch.fill(Qt::transparent);
    view->render(&scratch);
}

/// The fonts and images the dialog and the panels use, loaded once ahead of any offer.
void warmUpLooks()
{
    // Each lookup and measurement is done for its side effect; the results are thrown away.
    for (const char *name : {"window_close", "main_cancelNormal", "main_cancelHighlight", "main_ensureNormal",
                             "main_ensureHighlight"})
        TRVImages::imageNamed(QLatin1String(name));
    for (double size : {12.0, 13.0, 14.0, 18.0})
        QFontMetrics(TRVFont::systemFontOfSize(size)).horizontalAdvance(QStringLiteral("0123456789% Update"));
}
}  // namespace

// The main view is the QObject parent, so the flow is deleted with it. Hooks left empty get
// defaults: quit the application, log out and clear the login, and the default opener lookup.
TRVUpdateFlow::TRVUpdateFlow(QWidget *mainView, Hooks hooks, std::shared_ptr<TRVUpdateTransport> transport)
    : QObject(mainView)
    , m_mainView(mainView)
    , m_hooks(std::move(hooks))
    , m_transport(std::move(transport))
{
    if (!m_hooks.quit)
        m_hooks.quit = [] { QCoreApplication::quit(); };
    if (!m_hooks.signOut)
        m_hooks.signOut = [] { TRVLoginManager::sharedManager().logoutAndClearLogin(); };
    if (!m_hooks.packageOpener)
        m_hooks.packageOpener = [](const QString &path) { return TRVTask::defaultOpenerFor(path); };
    // Once the main view is on screen, an idle turn loads what the update dialog will need.
    TRVAfterPaint::run(this, [] { warmUpLooks(); });
}

TRVUpdateFlow::~TRVUpdateFlow()
{
    // A download still running, in front or in the background, is cancelled with the flow.
    if (m_transport && (m_downloadType == Downloading || m_downloadType == Background))
        m_transport->cancelDownload();
    delete m_readyProgressView.data();
    delete m_readyCompleteView.data();
    // Alerts are deleted here only while they have no parent. Ready panels that were never taken
    // are deleted above.
    if (m_alert && !m_alert->parent())
        delete m_alert.data();  // made, not presented yet
    if (m_noOpenerAlert && !m_noOpenerAlert->parent())
        delete m_noOpenerAlert.data();
}

QVariantMap TRVUpdateFlow::checkFields(bool manual) const
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    QString product = TRVDevice::productName();
    // Empty product and system names both fall back to "Linux".
    if (product.isEmpty())
        product = QStringLiteral("Linux");
    QString brand = TRVDevice::SystemName();
    if (brand.isEmpty())
        brand = QStringLiteral("Linux");
    return {
        {QStringLiteral("Token"), user ? user->Token() : QString()},
        {QStringLiteral("AppVersion"), TRVDevice::fetchVersion()},
        {QStringLiteral("Platform"), 3},
        {QStringLiteral("OSVersion"), TRVDevice::fetchSystemVersion()},
        {QStringLiteral("Brand"), brand},
        {QStringLiteral("ProductSeries"), product},
        {QStringLiteral("IgnoreStrategy"),
         QString::fromLatin1(manual && !m_upgradeStrategy ? "true" : "false")},
        {QStringLiteral("Lang"), TRVDevice::jsFommartLanguage()},
    };
}

void TRVUpdateFlow::onUpdate(QWidget *sender)
{
    TRV_ASSERT_MAIN_THREAD();
    // A null sender marks an automatic check and any widget a manual one. A failed check is only
    // logged: no toast and no badge change.
    const bool manual = sender != nullptr;
    TRVLogs::logLevelInfo(QStringLiteral("To check update"), TRVLogs::TagPage);
    QPointer<TRVUpdateFlow> self(this);
    m_transport->check(
        checkFields(manual),
        [self, manual](const QVariant &reply) {
            if (self)
                self->handleReply(reply, manual);
        },
        [](const QString &error) { TRVLogs::logLevelError(QStringLiteral("UpdateError:%1").arg(error), TRVLogs::TagPage); });
}

void TRVUpdateFlow::handleReply(const QVariant &reply, bool manual)
{
    TRV_ASSERT_MAIN_THREAD();
    const QJsonObject r = QJsonObject::fromVariantMap(reply.toMap());
    m_response = r;
    const TRVUpdateOffer read = TRVUpdateOffer::read(r, TRVDevice::fetchVersion());
    if (!read.refusal.isEmpty())
        TRVLogs::logLevelInfo(read.refusal, TRVLogs::TagPage);
    // Codes other than 0 (an offer) and 600 (nothing newer) become -1. -1 turns the badges off and
    // shows nothing.
    const int code = read.code == 0 ? 0 : read.code == 600 ? 600 : -1;
    const TRVUpdateInfoModel &offer = read.offer;
    // Only an automatic check that finds an offer sets m_upgradeStrategy. Nothing in this code
    // clears it. It drives the badges and the dialog shown again after a background download.
    if (code == 0 && !manual)
        m_upgradeStrategy = true;
    _updateDetailShow(code, manual);
    if (code != 0)
        return;
    // The count is reset only when the URL or the MD5 differs. The same offer sent again by a
    // later check keeps its count, so kMaxExtraDownloads bounds all downloads of it.
    if (offer.Url != m_offer.Url || offer.MD5 != m_offer.MD5)
        m_downloads = 0;  // a new offer: its own retries
    m_offer = offer;
    m_signature = read.signature;  // only with its offer: a later 600 or error reply leaves both
    checkDmgExist();
    const QString stored = HostStorage::getDmgMD();
    // A Verified state left from another offer drops to Idle when the stored MD5 is not this
    // offer's, so "Update" downloads again.
    if (stored.isEmpty() || stored.compare(offer.MD5, Qt::CaseInsensitive) != 0) {
        if (m_downloadType == Verified)
            m_downloadType = Idle;
    }
    TRVLoginManager::sharedManager().setUpdateModel(std::make_shared<TRVUpdateInfoModel>(offer));
    _showUpdateView();
}

void TRVUpdateFlow::_updateDetailShow(int code, bool manual)
{
    // A manual check with nothing newer turns the badges off and calls the toast hook. Otherwise
    // badges show only for an offer once the strategy is set. Example: a manual check that gets
    // code 0 with the strategy off turns the badges off, but the dialog is still shown.
    if (manual && code == 600) {
        setBadges(false);
        if (m_hooks.noNewPackageToast)
            m_hooks.noNewPackageToast();
        return;
    }
    setBadges(code == 0 && m_upgradeStrategy);
}

void TRVUpdateFlow::setBadges(bool on)
{
    m_badges = on;
    if (m_hooks.showBadges)
        m_hooks.showBadges(on);
}

void TRVUpdateFlow::checkDmgExist()
{
    // Downloads under way keep their state; a file counts only when the one verified last (its
    // MD5 stored) is the one offered.
    if (m_downloadType == Downloading || m_downloadType == Background || m_downloadType == Installing)
        return;
    const QString path = packageFolder() + QLatin1Char('/') + QLatin1String(kPackageName);
    const QString stored = HostStorage::getDmgMD();
    if (QFileInfo::exists(path) && !stored.isEmpty() && stored.compare(m_offer.MD5, Qt::CaseInsensitive) == 0) {
        m_downloadType = Verified;
        m_dmgPath = path;
    } else {
        m_downloadType = Idle;
    }
}

QString TRVUpdateFlow::signature() const
{
    return m_signature;
}

bool TRVUpdateFlow::hasUsableKey()
{
    // Same rule as verify: the bundle setting must decode to exactly 32 bytes.
    const QString b64 = Bundle::mainBundle().infoValue(QString::fromLatin1(kPublicKeySetting)).toString().trimmed();
    return QByteArray::fromBase64(b64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors).size() == 32;
}


void TRVUpdateFlow::_showUpdateView()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_mainView)
        return;
    if (m_alert)
        return;  // one dialog at a time
    QString notes;
    // Each description line ends with a newline. A forced offer gets no Cancel action, only
    // Update.
    for (const QString &line : m_offer.Descriptions)
        notes += line + QLatin1Char('\n');
    auto *box = new TRVUpdateView;
    box->setUpdateDetail(notes);
    // Read again by beginClose: with a forced offer, closing the complete sheet signs out.
    m_isForce = m_offer.ForcedUpgrade;
    auto *alert = TRVBaseAlertController::alertControllerWithTitle(updateText("VersionUpdate"), QString());
    alert->setObjectName(QStringLiteral("updateAlert"));
    QPointer<TRVUpdateFlow> self(this);
    if (!m_isForce)
        alert->addAction(TRVAlertAction::actionWithTitle(updateText("Cancle"), 1, [self](TRVAlertAction *) {
            if (self)
                self->onCancelPressed();
        }));
    alert->addAction(TRVAlertAction::actionWithTitle(updateText("Update"), 2, [self](TRVAlertAction *) {
        if (self)
            self->onUpdatePressed();
    }));
    alert->addActionView(box);
    m_alert = alert;
    // The first showing takes two turns of the event loop: the content and the alert's own
    // views now (so its buttons exist at once), the presentation (its paint, shadow included,
    // for the fade) on the next. The progress panel is built on an idle turn after that.
    alert->loadViewIfNeeded();
    QPointer<TRVBaseAlertController> a(alert);
    // The alert is presented only while it still has no parent, so it is never presented twice.
    // The progress panel is built after that paint.
    Scheduler::instance().async(alert, [this, a] {
        if (!m_mainView || a->parent())
            return;
        TRVPresentation::presentViewController(m_mainView, a, TRVPresentAnimator::create());
        TRVAfterPaint::run(this, [this] { prepareProgressView(); });
    });
    const bool forced = m_isForce;
    // Closing is allowed only after kCloseEnableMs. A forced offer's alert is put in force mode
    // instead.
    Scheduler::instance().after(kCloseEnableMs, alert, [a, forced] {
        if (forced)
            a->setIsForce(true);  // its close button then signs out
        else
            a->setEnableClose(true);
    });
}

// Clearing m_alert lets a later offer show a new dialog.
void TRVUpdateFlow::onCancelPressed() { m_alert = nullptr; }

void TRVUpdateFlow::onUpdatePressed()
{
    // m_isClick ignores further presses for kClickGuardMs. The progress sheet is shown before the
    // download starts, so the first progress has a panel to fill.
    if (m_isClick)
        return;
    m_alert = nullptr;
    Scheduler::instance().after(kClickGuardMs, this, [this] { m_isClick = false; });
    if (m_downloadType == Idle)
        _showDownloadProgressView();
    m_isClick = true;
    checkDownloadState();
}

void TRVUpdateFlow::checkDownloadState()
{
    // Downloading or Background reopens the progress sheet and brings a background download back
    // to the front at its current value. Verified shows the complete sheet. Idle starts again with
    // the count at zero. Installing does nothing.
    switch (m_downloadType) {
    case Downloading:
    case Background:
        _showDownloadProgressView();
        m_downloadType = Downloading;
        if (m_progressView)
            m_progressView->setProgressValue(m_downloadValue);
        break;
    case Verified: _downLoadComplete(true); break;
    case Idle:
        m_downloads = 0;  // the user's own start: the retry bound counts from here
        _downloadPackage();
        break;
    default: break;
    }
}

QWidget *TRVUpdateFlow::presentSheet(QWidget *panel)
{
    auto *pop = new TRVBasePopController(nullptr, this);
    // The pop controller holds the panel, and its root view covers the whole main view.
    QWidget *root = pop->view();
    // The controller goes once its view has gone (dismissed and deleted).
    connect(root, &QObject::destroyed, pop, &QObject::deleteLater);
    root->setGeometry(m_mainView->rect());
    pop->addActionView(panel);
    // Presented on the next turn: the sheet's first paint (for its fade) then does not share an
    // event with the dialog's or the other sheet's fade-out, which paints too.
    QPointer<QWidget> r(root);
    Scheduler::instance().async(root, [this, r] {
        // The sheet is presented only while it is still one of the two current sheets and not yet
        // presented, so a sheet closed before this turn never appears.
        if (m_mainView && (r == m_progressSheet || r == m_completeSheet) && !TRVPresentation::presentingViewController(r))
            TRVPresentation::presentViewController(m_mainView, r, TRVPresentAnimator::create());
    });
    return root;
}

void TRVUpdateFlow::prepareProgressView()
{
    TRV_ASSERT_MAIN_THREAD();
    // Built once, and only while no progress sheet exists. _showDownloadProgressView takes it
    // over.
    if (m_readyProgressView || m_progressSheet)
        return;
    m_readyProgressView = new TRVProgressView;
    warmUp(m_readyProgressView);
}

void TRVUpdateFlow::prepareCompleteView()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_readyCompleteView || m_completeSheet)
        return;
    m_readyCompleteView = new TRVDownloadCompleteView;
    warmUp(m_readyCompleteView);
}

void TRVUpdateFlow::closeSheet(QPointer<QWidget> &sheet)
{
    if (!sheet)
        return;
    // The pointer is cleared before dismissing, so a second call finds nothing. A sheet the main
    // view presents is dismissed; one not yet presented is deleted later.
    QWidget *s = sheet;
    sheet = nullptr;
    if (m_mainView && TRVPresentation::presentingViewController(s) == m_mainView)
        TRVPresentation::dismissViewController(m_mainView, s);
    else
        s->deleteLater();
}

void TRVUpdateFlow::_showDownloadProgressView()
{
    if (m_progressSheet || !m_mainView)
        return;
    // The ready panel is taken if there is one. Clearing m_readyProgressView keeps the destructor
    // from deleting it. Tag 1 marks the progress sheet's close button.
    TRVProgressView *panel = m_readyProgressView ? m_readyProgressView.data() : new TRVProgressView;
    m_readyProgressView = nullptr;
    panel->completeX()->setProperty("tag", 1);
    panel->completeX()->_addTarget(this, [this] { beginClose(1); });
    panel->setProgressValue(m_downloadValue);
    m_progressView = panel;
    m_progressSheet = presentSheet(panel);
    m_progressSheet->setObjectName(QStringLiteral("updateProgressSheet"));
    // The complete panel is readied while the download runs, once the sheet has faded in.
    Scheduler::instance().after(TRVPresentAnimator::kDurationMs + 100, this, [this] { prepareCompleteView(); });
}

void TRVUpdateFlow::_downloadPackage()
{
    TRVLogs::logLevelInfo(QStringLiteral("To download the package"), TRVLogs::TagPage);
    // Set to Idle first, so every early refusal leaves no download state. With a bound of k, the
    // check passes while the count is at most k before the increment, so one offer is downloaded
    // at most k + 1 times.
    m_downloadType = Idle;
    if (m_downloads > kMaxExtraDownloads) {
        fail(QStringLiteral("too many downloads of one offer"), "UpdateVerifyFailed");
        return;
    }
    if (!hasUsableKey()) {
        // Nothing could verify the package: it is not fetched at all.
        TRVLogs::logLevelError(QStringLiteral("update %1 not downloaded: the setting \"%2\" holds no Ed25519 public key, "
                                              "so no package can be verified")
                                   .arg(m_offer.Version.left(64), QLatin1String(kPublicKeySetting)),
                               TRVLogs::TagPage);
        fail(QStringLiteral("no public key to verify the package"), "UpdateUntrusted");
        return;
    }
    // The size becomes the byte limit and must match the file exactly, so an offer with no size is
    // refused.
    if (m_offer.Size < 0) {
        fail(QStringLiteral("the offer has no size"), "UpdateUntrusted");
        return;
    }
    ++m_downloads;
    const QString path = packageFolder() + QLatin1Char('/') + QLatin1String(kPackageName);
    // An old file that cannot be removed stops the download; nothing is written over it.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        TRVLogs::logLevelError(QStringLiteral("RemoveDmgError:%1").arg(path), TRVLogs::TagPage);
        fail(QStringLiteral("the old package cannot be removed"), "UpdateDownloadFailed");
        return;
    }
    // The stored MD5 is cleared before the new file arrives, so checkDmgExist never takes a
    // partial file for a verified one.
    HostStorage::saveDmgMD5(QString());
    m_saveMd5.clear();
    m_downloadValue = 0;
    m_downloadType = Downloading;
    QPointer<TRVUpdateFlow> self(this);
    const QUrl url(m_offer.Url);
    m_transport->download(
        url, path, m_offer.Size,
        [self](qint64 done, qint64 total) {
            // An unknown total (0 or less) shows no progress. Example: 3 MiB of 12 MiB gives 0.25.
            if (!self || total <= 0)
                return;
            // A sheet closed by the user keeps the download in the background.
            if (self->m_downloadType != Background)
                self->m_downloadType = Downloading;
            self->m_downloadValue = double(done) / double(total);
            if (self->m_progressView)
                self->m_progressView->setProgressValue(self->m_downloadValue);
        },
        [self, path, url](const QString &error) {
            if (!self)
                return;
            if (!error.isEmpty()) {
                TRVLogs::logLevelError(QStringLiteral("download failed, url:%1 error:%2")
                                           .arg(url.toString(QUrl::RemoveQuery), error),
                                       TRVLogs::TagPage);
                // A failed download's partial file is removed before the failure is reported.
                QFile::remove(path);
                self->fail(error, "UpdateDownloadFailed");
                return;
            }
            // The finished package is set to owner read and write only.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            self->m_dmgPath = path;
            TRVLogs::logLevelInfo(QStringLiteral("DownloadDone:%1").arg(path), TRVLogs::TagPage);
            self->_checkDmg();
        });
}

void TRVUpdateFlow::_checkDmg()
{
    // An offer without an MD5 is refused before any hashing, and its file is removed.
    if (m_offer.MD5.trimmed().isEmpty() || m_dmgPath.isEmpty()) {
        if (!m_dmgPath.isEmpty())
            QFile::remove(m_dmgPath);
        fail(QStringLiteral("the offer has no MD5"), "UpdateVerifyFailed");
        return;
    }
    // Hashed on a worker; the result comes back here.
    auto digest = std::make_shared<TRVPackageDigest>();
    const QString path = m_dmgPath;
    // m_hashing stops beginInstall from starting a second hash while this one runs.
    m_hashing = true;
    QPointer<TRVUpdateFlow> self(this);
    Scheduler::instance().background(
        this, [digest, path] { *digest = TRVPackageDigest::of(path); },
        [self, digest] {
            self->m_hashing = false;
            self->verified(*digest);
        });
}

void TRVUpdateFlow::verified(const TRVPackageDigest &d)
{
    const Verdict v = verify(m_offer, signature(),
                             d, Bundle::mainBundle().infoValue(QString::fromLatin1(kPublicKeySetting)).toString());
    TRVLogs::logLevelInfo(QStringLiteral("saveMd5:%1").arg(d.md5), TRVLogs::TagPage);
    // Only an MD5 mismatch is retried, within the same download bound. Every other verdict removes
    // the file and refuses the package as untrusted.
    if (v == Verdict::Md5Mismatch) {
        QFile::remove(m_dmgPath);
        if (m_downloads <= kMaxExtraDownloads) {
            TRVLogs::logLevelError(QStringLiteral("package MD5 mismatch: downloading again"), TRVLogs::TagPage);
            _downloadPackage();
            return;
        }
        fail(QStringLiteral("package MD5 mismatch, no more downloads"), "UpdateVerifyFailed");
        return;
    }
    if (v != Verdict::Ok) {
        QFile::remove(m_dmgPath);
        // Indexed by the verdict's numeric value, to name it in the log.
        static const char *const names[] = {"ok", "unreadable", "wrong size", "MD5 mismatch", "no public key",
                                            "no signature", "bad signature"};
        fail(QStringLiteral("package refused: %1").arg(QLatin1String(names[int(v)])), "UpdateUntrusted");
        return;
    }
    // The MD5 is stored only here, after a full pass. checkDmgExist and handleReply use it to
    // recognize this package later.
    m_saveMd5 = d.md5;
    HostStorage::saveDmgMD5(d.md5);
    m_downloadType = Verified;
    // With the progress sheet open, it is swapped for the complete sheet. After a background
    // download, only the offer dialog may come back.
    if (m_progressSheet) {
        closeSheet(m_progressSheet);
        _downLoadComplete(true);
    } else {
        _downLoadComplete(false);
    }
    TRVLogs::logLevelInfo(QStringLiteral("package verified"), TRVLogs::TagPage);
}

void TRVUpdateFlow::_downLoadComplete(bool show)
{
    if (!show) {
        // With show off, the offer dialog comes back only for offers found by an automatic check,
        // and only when no dialog is open.
        if (m_upgradeStrategy && !m_alert)
            _showUpdateView();
        return;
    }
    if (m_completeSheet || !m_mainView)
        return;
    TRVDownloadCompleteView *panel = m_readyCompleteView ? m_readyCompleteView.data() : new TRVDownloadCompleteView;
    m_readyCompleteView = nullptr;
    panel->completeBtn()->_addTarget(this, [this] { beginInstall(); });
    // Tag 0 marks the complete sheet's close button.
    panel->completeX()->setProperty("tag", 0);
    panel->completeX()->_addTarget(this, [this] { beginClose(0); });
    m_completeView = panel;
    m_completeSheet = presentSheet(panel);
    m_completeSheet->setObjectName(QStringLiteral("updateCompleteSheet"));
}

void TRVUpdateFlow::beginClose(int tag)
{
    // Tag 1, the progress sheet, moves a running download to the background, where it continues.
    // Tag 0 closes the complete sheet and, for a forced offer, signs out.
    if (tag == 1) {
        if (m_downloadType == Downloading)
            m_downloadType = Background;
        closeSheet(m_progressSheet);
        return;
    }
    closeSheet(m_completeSheet);
    if (m_isForce)
        m_hooks.signOut();
}

void TRVUpdateFlow::beginInstall()
{
    // Nothing happens unless the package is verified and no hash is running.
    if (m_downloadType != Verified || m_hashing)
        return;
    // Verified again right before it leaves the client: the file may have changed since.
    m_hashing = true;
    auto digest = std::make_shared<TRVPackageDigest>();
    auto opener = std::make_shared<QString>();
    const QString path = m_dmgPath;
    const auto findOpener = m_hooks.packageOpener;
    QPointer<TRVUpdateFlow> self(this);
    // On the worker: the digest, and which program of the desktop opens the package's type (a
    // bounded wait on "xdg-mime"; the desktop's opener itself says nothing useful: it starts even
    // when nothing can open the file).
    Scheduler::instance().background(
        this,
        [digest, opener, path, findOpener] {
            *digest = TRVPackageDigest::of(path);
            // The opener is looked up only for a file that could be read.
            if (digest->opened)
                *opener = findOpener(path);
        },
        [self, digest, opener, path] {
            self->m_hashing = false;
            const Verdict v = verify(self->m_offer, self->signature(), *digest,
                                     Bundle::mainBundle().infoValue(QString::fromLatin1(kPublicKeySetting)).toString());
            // Any verdict other than Ok, a changed or missing file included, removes the file and
            // the stored MD5, so the next "Update" downloads again.
            if (v != Verdict::Ok) {
                QFile::remove(path);
                HostStorage::saveDmgMD5(QString());
                self->fail(QStringLiteral("the package changed after its check"), "UpdateUntrusted");
                return;
            }
            if (opener->isEmpty()) {
                self->noOpener(path);
                return;
            }
            // Set before the open, so a later checkDmgExist leaves the state alone. After a
            // successful open, the client quits through the quit hook.
            self->m_downloadType = Installing;
            TRVLogs::logLevelInfo(QStringLiteral("opening the package for installation with %1").arg(*opener), TRVLogs::TagPage);
            if (!TRVTask::taskOpen(path)) {
                self->fail(QStringLiteral("the desktop cannot open the package"), "UpdateDownloadFailed");
                return;
            }
            self->m_hooks.quit();
        });
}

void TRVUpdateFlow::noOpener(const QString &path)
{
    TRV_ASSERT_MAIN_THREAD();
    TRVLogs::logLevelError(QStringLiteral("update not installed: no program of the desktop opens %1; the verified package stays at %2")
                               .arg(QMimeDatabase().mimeTypeForFile(path).name(), path),
                           TRVLogs::TagPage);
    // Still verified: "Update" offers the installation again once a program is there.
    m_downloadType = Verified;
    closeSheet(m_completeSheet);
    // m_noOpenerAlert stops a second alert from opening while one exists.
    if (!m_mainView || m_noOpenerAlert)
        return;
    auto *alert = TRVBaseAlertController::alertControllerWithTitle(updateText("VersionUpdate"),
                                                                   updateText("UpdateNoInstaller") + QLatin1Char('\n') + QDir::toNativeSeparators(path));
    alert->setObjectName(QStringLiteral("updateNoInstallerAlert"));
    alert->addAction(TRVAlertAction::actionWithTitle(updateText("Confirm"), 2, [](TRVAlertAction *) {}));
    m_noOpenerAlert = alert;
    alert->loadViewIfNeeded();
    QPointer<TRVBaseAlertController> a(alert);
    Scheduler::instance().async(alert, [this, a] {
        if (m_mainView && a && !a->parent())
            TRVPresentation::presentViewController(m_mainView, a, TRVPresentAnimator::create());
    });
    // As with the offer dialog, closing is allowed only after kCloseEnableMs.
    Scheduler::instance().after(kCloseEnableMs, alert, [a] { a->setEnableClose(true); });
}

void TRVUpdateFlow::fail(const QString &why, const char *messageKey)
{
    TRVLogs::logLevelError(QStringLiteral("update failed: %1").arg(why), TRVLogs::TagPage);
    // Each refusal and failure ends here: state and progress go back to zero, both sheets close,
    // and the toast shows the translated message key.
    m_downloadType = Idle;
    m_downloadValue = 0;
    closeSheet(m_progressSheet);
    closeSheet(m_completeSheet);
    ToastSink::show(updateText(messageKey));
}

void TRVUpdateFlow::_startMonitoring()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_mainView)
        return;
    // The banner is a 32-pixel strip across the top of the main view, made once and hidden until a
    // status says the network is down.
    if (!m_errorView) {
        m_errorView = new TRVErrorView(m_mainView);
        m_errorView->setObjectName(QStringLiteral("networkErrorView"));
        m_errorView->setGeometry(0, 0, m_mainView->width(), 32);
        m_errorView->hide();
    }
    TRVReachabilityMonitor &monitor = TRVReachabilityMonitor::shared();
    QPointer<TRVUpdateFlow> self(this);
    auto apply = [self](int status) {
        if (!self || !self->m_errorView)
            return;
        // A status below 0 leaves the banner as it is. 0 resizes it to the current width, shows it
        // and raises it. Any positive status hides it.
        if (status < 0)
            return;  // not yet known
        if (status == 0) {
            self->m_errorView->setGeometry(0, 0, self->m_mainView->width(), 32);
            self->m_errorView->showWithDetail(updateText("NetworkExceptionPleaseCheck"));
            self->m_errorView->raise();
        } else {
            self->m_errorView->hide();
        }
    };
    connect(&monitor, &TRVReachabilityMonitor::statusChanged, this, apply);
    // The first check (the network interfaces read) after the main window's first paint: the
    // banner is hidden until a check says the network is down, so the first paint does not need it.
    TRVAfterPaint::run(this, [] { TRVReachabilityMonitor::shared().start(); });
    // The current status is applied at once, so a status known before the connection is shown.
    apply(monitor.status());
}
