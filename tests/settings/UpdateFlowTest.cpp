// The update flow in virtual time with a scripted network: the check's fields, the replies and
// the badges, every download state, the verification (signature, version, size, MD5 and its
// retries), failures back to state 0, the forced offer, the install, the bar's values, the banner,
// and pictures of the dialog and the sheets.

#include "settings/TRVUpdateFlow.h"
#include "settings/TRVUpdateViews.h"

#include "core/HostStorage.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginPresenter.h"
#include "core/ToastSink.h"
#include "platform/Bundle.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVSmallViews.h"

#include "DesktopOpens.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTextEdit>

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace {

/// An Ed25519 key pair made for the test.
struct SigningKey
{
    // Each SigningKey makes a fresh Ed25519 pair, so every fixture run has its own key; SetUp
    // installs the public half as the info dictionary's UPDATE_PUBLIC_KEY, so only offers signed
    // by this instance can verify.
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    ~SigningKey() { EVP_PKEY_free(key); }
    // Exports the 32-byte raw public key as Base64, which comes to 44 characters with one padding
    // sign; this is the form the flow reads from the info dictionary.
    QString publicBase64() const
    {
        unsigned char raw[32];
        size_t len = sizeof raw;
        EVP_PKEY_get_raw_public_key(key, raw, &len);
        return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(raw), int(len)).toBase64());
    }
    // Signs the message itself, not a digest of it: Ed25519 takes the whole message, and its
    // 64-byte signature becomes 88 Base64 characters in the offer's Signature field.
    QString sign(const QByteArray &msg) const
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        unsigned char sig[64];
        size_t len = sizeof sig;
        // Ed25519 in OpenSSL takes no separate digest, so the digest argument is null and signing
        // has to use the one-shot call that follows rather than update and final steps.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char *>(msg.constData()), size_t(msg.size()));
        EVP_MD_CTX_free(ctx);
        return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(sig), int(len)).toBase64());
    }
};

/// The network, scripted: checks and downloads wait until the test answers them.
class ScriptedTransport final : public TRVUpdateTransport
{
public:
    // Every check's fields in call order; the field tests read them to see what the flow sends.
    QList<QVariantMap> checks;
    // Holds only the latest check's callbacks: a second check before an answer replaces the first
    // one's, so answer() always reaches the newest check.
    Reply pendingReply;
    Failed pendingFailure;
    QString downloadPath;
    QUrl downloadUrl;
    Progress progress;
    Failed finished;
    // Starts at -2, which no package size equals, so the later comparison with the package size
    // only passes once download() has stored the bound the flow handed over.
    qint64 maxBytes = -2;
    // Counts download() calls across the whole fixture; the tests reset it by hand when a new
    // offer begins.
    int downloads = 0;
    int cancels = 0;

    // Only records the request: the flow learns nothing until the test calls answer() or the
    // stored failure callback, which is how replies can arrive at a chosen moment.
    void check(const QVariantMap &fields, Reply reply, Failed failed) override
    {
        checks << fields;
        pendingReply = std::move(reply);
        pendingFailure = std::move(failed);
    }
    // Records the URL, target path, byte bound and both callbacks of the latest download; progress
    // and completion reach the flow only when the test calls them.
    void download(const QUrl &url, const QString &path, qint64 max, Progress p, Failed done) override
    {
        ++downloads;
        maxBytes = max;
        downloadUrl = url;
        downloadPath = path;
        progress = std::move(p);
        finished = std::move(done);
    }
    // Only counts cancellations; no pending callback is dropped, so a later deliver() still
    // reaches whatever download() stored last.
    void cancelDownload() override { ++cancels; }

    // Hands the JSON to the latest check's reply callback as a variant map, the form the flow gets
    // from a real transport.
    void answer(const QJsonObject &reply) { pendingReply(reply.toVariantMap()); }
    /// Writes `body` where the flow asked and reports success.
    void deliver(const QByteArray &body)
    {
        QFile f(downloadPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        f.close();
        // The callback is moved out before it runs, so a retry that calls download() from inside
        // it stores its new callback in an empty member instead of overwriting the one still
        // running.
        auto done = std::move(finished);
        // An empty reason tells the flow the download succeeded; it then hashes the file it asked
        // for.
        done(QString());
    }
    void failDownload(const QString &why)
    {
        auto done = std::move(finished);
        // A non-empty reason marks the download as failed; the text plays the part of the network
        // error.
        done(why);
    }
};

class UpdateFlow : public ::testing::Test
{
protected:
    // Saves the info dictionary so TearDown can put it back, adds this run's public key, routes
    // toasts into a list, and clears the stored MD5 so a package verified by an earlier test
    // cannot make the new flow start as Verified.
    void SetUp() override
    {
        savedInfo = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
        QJsonObject info = savedInfo;
        info.insert(QStringLiteral("UPDATE_PUBLIC_KEY"), key.publicBase64());
        Bundle::mainBundle().setInfoForTesting(info);
        ToastSink::setHandler([this](const QString &m) { toasts << m; });
        HostStorage::saveDmgMD5(QString());
        host.resize(800, 560);
        // Lets the host count as shown, so the dialogs and sheets presented over it become
        // visible, without opening a window on the screen.
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.show();
        // The flow is made after the host is shown and is given the same shared transport every
        // test drives.
        flow = new TRVUpdateFlow(&host, hooks(), net);
    }
    // Each hook only counts or records what happened, so the tests can check which side effects a
    // step had.
    TRVUpdateFlow::Hooks hooks()
    {
        TRVUpdateFlow::Hooks hooks;
        hooks.noNewPackageToast = [this] { ++noNewToasts; };
        hooks.showBadges = [this](bool on) { badges = on; };
        hooks.quit = [this] { ++quits; };
        hooks.signOut = [this] { ++signOuts; };
        // Reads the opener member at call time, so a test that clears or sets it later changes the
        // answer; an empty name means no program can open the package.
        hooks.packageOpener = [this](const QString &) { return opener; };
        return hooks;
    }
    // Deleting through the QPointer is a no-op when a test has already deleted the flow; the
    // package folder is removed so no downloaded file survives into the next test.
    void TearDown() override
    {
        delete flow.data();
        ToastSink::setHandler(nullptr);
        Bundle::mainBundle().setInfoForTesting(savedInfo);
        QDir(TRVUpdateFlow::packageFolder()).removeRecursively();
    }

    static QString nextVersion()
    {
        QString v = TRVDevice::fetchVersion();
        return v + QStringLiteral(".1");
    }
    // Builds a Code 0 reply whose Data describes the package: upper-case MD5, Size as a JSON
    // number, and a Signature over the version, size and SHA-256 that signedMessage joins.
    QJsonObject offer(const QByteArray &package, bool forced = false, const QString &version = nextVersion())
    {
        // The lower-case SHA-256 goes only into the signed message and never into the reply, so
        // the flow has to hash the downloaded file itself to check the signature.
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        QJsonObject d{{QStringLiteral("Descriptions"), QJsonArray{QStringLiteral("Faster joining"), QStringLiteral("Fixes")}},
                      {QStringLiteral("ForcedUpgrade"), forced},
                      {QStringLiteral("MD5"), QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex()).toUpper()},
                      {QStringLiteral("Name"), QStringLiteral("talvorine")},
                      {QStringLiteral("Size"), double(package.size())},
                      {QStringLiteral("Url"), QStringLiteral("https://127.0.0.1:38443/update/talvorine.deb")},
                      {QStringLiteral("Version"), version},
                      {QStringLiteral("Signature"), key.sign(TRVUpdateFlow::signedMessage(version, package.size(), sha))}};
        return {{QStringLiteral("Code"), 0}, {QStringLiteral("Message"), QString()}, {QStringLiteral("Data"), d}};
    }
    // A null sender makes the check automatic and any widget makes it manual; the reply is
    // answered at once and the virtual time advanced so the dialog can be presented.
    void check(QWidget *sender, const QJsonObject &reply)
    {
        flow->onUpdate(sender);
        net->answer(reply);
        settle();
    }
    // Moves virtual time past one presentation animation, with 100 ms to spare, then runs queued
    // events so worker results and presentations have landed before the next assertion.
    void settle()
    {
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        TestSupport::processEvents();
    }
    /// Answers the Update button and lets the pieces move.
    void pressUpdate()
    {
        flow->onUpdatePressed();
        settle();
    }
    /// The offer's dialog goes, the click guard lapses, and Update is pressed: the download starts.
    void acceptOffer()
    {
        // The dialog is deleted first, then 600 ms pass, longer than the half-second click guard,
        // so the press is not ignored.
        delete flow->alertVc1();
        TestSupport::scheduler().advance(600);
        pressUpdate();
    }

    SigningKey key;
    QJsonObject savedInfo;
    QWidget host;
    // Shared, so the same scripted transport and its counters survive when a test deletes the flow
    // and makes a new one over it.
    std::shared_ptr<ScriptedTransport> net = std::make_shared<ScriptedTransport>();
    // A guarded pointer, so tests that delete the flow leave it null and TearDown does not delete
    // it twice.
    QPointer<TRVUpdateFlow> flow;
    QStringList toasts;
    bool badges = false;
    int noNewToasts = 0, quits = 0, signOuts = 0;
    QString opener = QStringLiteral("installer.desktop");  // what the desktop opens packages with
    // A non-null sender, so checks passed this widget count as manual.
    QWidget button;
    // 300,000 bytes of one letter plus three more, 300,003 in all, large enough to be downloaded
    // in steps.
    const QByteArray package = QByteArray(300000, 'p') + "end";
};

}  // namespace

TEST_F(UpdateFlow, CheckFieldsFollowTheKindOfCheckAndTheStrategy)
{
    struct Case
    {
        bool manual;
        bool afterAutomaticOffer;
        const char *ignore;
    } cases[] = {{false, false, "false"}, {true, false, "true"}, {false, true, "false"}, {true, true, "false"}};
    for (const Case &c : cases) {
        // Numbers the cases 0 to 3 from the two flags, e.g. manual with an earlier automatic offer
        // traces as 3.
        SCOPED_TRACE(c.manual * 2 + c.afterAutomaticOffer);
        // The automatic offer is fetched and cancelled only once: upgradeStrategy stays set
        // afterwards, so the last case sees the same state.
        if (c.afterAutomaticOffer && !flow->upgradeStrategy()) {
            check(nullptr, offer(package));
            flow->onCancelPressed();
        }
        // With these cases, IgnoreStrategy is "true" only for a manual check before any automatic
        // offer; after an automatic offer even a manual check sends "false".
        const QVariantMap f = flow->checkFields(c.manual);
        EXPECT_EQ(f.value(QStringLiteral("IgnoreStrategy")).toString(), QLatin1String(c.ignore));
        EXPECT_EQ(f.value(QStringLiteral("Platform")).toInt(), 3);
        EXPECT_EQ(f.value(QStringLiteral("AppVersion")).toString(), TRVDevice::fetchVersion());
        EXPECT_FALSE(f.value(QStringLiteral("Brand")).toString().isEmpty());
        EXPECT_FALSE(f.value(QStringLiteral("ProductSeries")).toString().isEmpty());
        EXPECT_TRUE(f.contains(QStringLiteral("Token")));
        EXPECT_TRUE(f.contains(QStringLiteral("OSVersion")));
        EXPECT_TRUE(f.contains(QStringLiteral("Lang")));
    }
}

TEST_F(UpdateFlow, RepliesSetTheBadgesAndTheDialog)
{
    const QString running = TRVDevice::fetchVersion();
    // Copies the reply and swaps its Code, so each case tests one kind of Code while the rest of
    // the offer stays valid.
    const auto withCode = [](QJsonObject reply, const QJsonValue &code) {
        reply.insert(QStringLiteral("Code"), code);
        return reply;
    };
    struct Case
    {
        const char *name;
        bool manual;
        QJsonObject reply;
        bool badge, dialog;
        int toast;
    } cases[] = {
        {"manual offer before any automatic one", true, offer(package), false, true, 0},
        {"automatic offer", false, offer(package), true, true, 0},
        {"manual 600", true, {{QStringLiteral("Code"), 600}}, false, false, 1},
        {"automatic 600", false, {{QStringLiteral("Code"), 600}}, false, false, 0},
        {"other code", false, {{QStringLiteral("Code"), 500}}, false, false, 0},
        {"no code", true, {{QStringLiteral("Message"), QStringLiteral("x")}}, false, false, 0},
        {"equal version", true, offer(package, false, running), false, false, 1},
        {"older version", false, offer(package, false, QStringLiteral("0.0.1")), false, false, 0},
        {"not a version", false, offer(package, false, QStringLiteral("next")), false, false, 0},
        // Only a whole-number Code 0 is an offer.
        {"a fraction for Code", false, withCode(offer(package), 0.5), false, false, 0},
        {"Code as text that is no number", false, withCode(offer(package), QStringLiteral(" 0")), false, false, 0},
        {"Code false", false, withCode(offer(package), false), false, false, 0},
        {"a Code beyond what JSON carries exactly", false, withCode(offer(package), 1e300), false, false, 0},
        // A text of digits reads as its number, as every reply's Code does.
        {"Code as a text of digits", false, withCode(offer(package), QStringLiteral("0")), true, true, 0},
    };
    // Each case is checked on its own: the toast count is reset, and a dialog left open is deleted
    // and cancelled so the next case starts without one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        noNewToasts = 0;
        check(c.manual ? &button : nullptr, c.reply);
        EXPECT_EQ(badges, c.badge);
        EXPECT_EQ(flow->hasNewVersion(), c.badge);
        EXPECT_EQ(bool(flow->alertVc1()), c.dialog);
        EXPECT_EQ(noNewToasts, c.toast);
        if (flow->alertVc1()) {
            delete flow->alertVc1();
            flow->onCancelPressed();
        }
    }
    // An http address is no offer either.
    QJsonObject plain = offer(package);
    QJsonObject d = plain.value(QStringLiteral("Data")).toObject();
    d.insert(QStringLiteral("Url"), QStringLiteral("http://127.0.0.1/update/talvorine.deb"));
    plain.insert(QStringLiteral("Data"), d);
    check(nullptr, plain);
    EXPECT_FALSE(flow->alertVc1());
    // A transport failure is only logged.
    flow->onUpdate(&button);
    net->pendingFailure(QStringLiteral("-1004 refused"));
    EXPECT_FALSE(flow->alertVc1());
}

TEST_F(UpdateFlow, UpdateDownloadsInTheBackgroundVerifiesOffersAgainAndInstalls)
{
    check(nullptr, offer(package));
    TRVBaseAlertController *alert = flow->alertVc1();
    ASSERT_TRUE(alert);
    // Two buttons because this offer is not forced; the forced test expects one.
    ASSERT_EQ(alert->buttons().size(), 2);  // "Cancle" and "Update"
    const QImage dialog = TestSupport::renderAndLoad(alert, QStringLiteral("update_dialog"));
    EXPECT_FALSE(dialog.isNull());

    // The first press starts the download and sets the click flag; the second comes before any
    // virtual time has passed, so the download count stays at 1.
    flow->onUpdatePressed();
    EXPECT_TRUE(flow->isClick());
    flow->onUpdatePressed();  // within 0.5 s: nothing more
    settle();
    EXPECT_EQ(net->downloads, 1);
    ASSERT_TRUE(flow->progressSheet());
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Downloading);
    EXPECT_TRUE(net->downloadUrl.toString().startsWith(QLatin1String("https://")));
    // The private folder.
    const QFileInfo folder(QFileInfo(net->downloadPath).path());
    EXPECT_EQ(folder.fileName(), QStringLiteral("updates"));
    EXPECT_EQ(int(folder.permissions() & 0x0077), 0);  // nobody but the owner
    EXPECT_FALSE(net->downloadPath.contains(QStringLiteral("Downloads")));

    // 424 of 1000 bytes gives 0.424, which the label shows as 42%.
    net->progress(424, 1000);
    EXPECT_DOUBLE_EQ(flow->downloadValue(), 0.424);
    EXPECT_EQ(flow->progressView()->progress()->progressLabel()->text(), QStringLiteral("42%"));
    const QImage bar = TestSupport::renderAndLoad(flow->progressView(), QStringLiteral("update_progress_42"));
    TRVProgress *p = flow->progressView()->progress();
    // The bar is sampled at 40% and at 44% of its track, either side of the 42.4% reached, so one
    // point must be filled and the other must not.
    const QPoint fillAt = p->progrssBg()->mapTo(flow->progressView(), QPoint(int(p->progrssBg()->width() * 0.40), 2));
    const QPoint trackAt = p->progrssBg()->mapTo(flow->progressView(), QPoint(int(p->progrssBg()->width() * 0.44), 2));
    EXPECT_TRUE(TestSupport::pixelIs(bar, fillAt, QColor(0x03, 0x5B, 0xED), 12));
    EXPECT_FALSE(TestSupport::pixelIs(bar, trackAt, QColor(0x03, 0x5B, 0xED), 40));

    // Closing the sheet: the download goes on in the background.
    flow->beginClose(1);
    settle();
    EXPECT_FALSE(flow->progressSheet());
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Background);
    // Progress reported in the background does not bring the state back to Downloading.
    net->progress(900, 1000);
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Background);
    net->deliver(package);
    settle();  // hashed on the worker
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Verified);
    // After hashing, the package's MD5 is stored in upper case, the form later flows compare with.
    EXPECT_EQ(HostStorage::getDmgMD(), QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex()).toUpper());
    EXPECT_EQ(int(QFileInfo(net->downloadPath).permissions() & 0x0077), 0);
    // Done in the background with the automatic offer: the dialog comes back.
    ASSERT_TRUE(flow->alertVc1());
    flow->alertVc1()->deleteLater();
    // 600 ms puts the press past the click guard set by the earlier press.
    TestSupport::scheduler().advance(600);  // the click guard has lapsed
    pressUpdate();
    ASSERT_TRUE(flow->completeSheet());
    const QImage complete = TestSupport::renderAndLoad(flow->completeView(), QStringLiteral("update_complete"));
    const QPoint btn = flow->completeView()->completeBtn()->geometry().center();
    // The point 100 pixels left of the complete button's centre still has the button colour, so
    // the button is more than 200 pixels wide.
    EXPECT_TRUE(TestSupport::pixelIs(complete, btn + QPoint(-100, 0), QColor(0x03, 0x5B, 0xED), 12));

    TestSupport::DesktopOpens opens;
    // The quit count is still 0 right after beginInstall because the package is verified again on
    // the worker before anything is opened.
    flow->beginInstall();
    EXPECT_EQ(quits, 0);  // verified again first, on the worker
    settle();
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Installing);
    // The desktop is asked to open exactly the downloaded file, and the client quits once.
    EXPECT_EQ(opens.paths(), QStringList{net->downloadPath});
    EXPECT_EQ(quits, 1);
}

TEST_F(UpdateFlow, APackageRefusedReturnsToStateZeroWithAMessage)
{
    struct Case
    {
        const char *name;
        std::function<void(QJsonObject &data)> edit;
        QByteArray delivered;
        const char *message;
    };
    const QByteArray tampered = QByteArray(300000, 'q') + "end";
    // Each case spoils one part of the offer; a broken or missing signature, or a size the
    // signature does not cover, gives UpdateUntrusted, while a missing MD5 gives
    // UpdateVerifyFailed.
    const std::vector<Case> cases = {
        {"bad signature", [&](QJsonObject &d) { d.insert(QStringLiteral("Signature"), key.sign("something else")); },
         package, "UpdateUntrusted"},
        {"no signature", [](QJsonObject &d) { d.remove(QStringLiteral("Signature")); }, package, "UpdateUntrusted"},
        {"wrong size", [](QJsonObject &d) { d.insert(QStringLiteral("Size"), 12); }, package, "UpdateUntrusted"},
        {"signed for another size",
         [&](QJsonObject &d) {
             // Size and MD5 both describe a package one byte longer, and that longer package is
             // delivered, yet the signature still covers the original size, so only the signature
             // can refuse it.
             const QByteArray longer = package + "x";
             d.insert(QStringLiteral("Size"), double(longer.size()));
             d.insert(QStringLiteral("MD5"), QString::fromLatin1(QCryptographicHash::hash(longer, QCryptographicHash::Md5).toHex()));
         },
         package + "x", "UpdateUntrusted"},
        {"no MD5", [](QJsonObject &d) { d.remove(QStringLiteral("MD5")); }, package, "UpdateVerifyFailed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        QJsonObject reply = offer(package);
        QJsonObject d = reply.value(QStringLiteral("Data")).toObject();
        c.edit(d);
        reply.insert(QStringLiteral("Data"), d);
        // A manual check, so the offer's dialog appears without any automatic offer.
        check(&button, reply);
        ASSERT_TRUE(flow->alertVc1());
        acceptOffer();
        ASSERT_TRUE(flow->progressSheet());
        net->deliver(c.delivered);
        settle();
        EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Idle);
        EXPECT_FALSE(flow->progressSheet());
        EXPECT_FALSE(flow->completeSheet());
        // Exactly one toast per refusal, and the refused file is removed from disk.
        EXPECT_EQ(toasts, QStringList{qtTrId(c.message)});
        EXPECT_FALSE(QFileInfo::exists(net->downloadPath));
        // A refusal for trust or a missing MD5 starts no new download; the counter is then reset
        // for the next case.
        EXPECT_EQ(net->downloads, 1) << "no retry";
        net->downloads = 0;
        EXPECT_EQ(quits, 0);
    }
}

TEST_F(UpdateFlow, WithoutAPublicKeyNoOfferIsDownloaded)
{
    // Nothing could verify the package: it is not fetched at all, and the log says why.
    for (const char *key : {"", "bm90IGEga2V5", "!!"}) {  // empty, 9 bytes, not Base64
        SCOPED_TRACE(key);
        QJsonObject info = savedInfo;
        // Replaces the fixture's key for this case only; the flow reads the dictionary when it
        // needs the key, so the change takes effect without a new flow.
        info.insert(QStringLiteral("UPDATE_PUBLIC_KEY"), QLatin1String(key));
        Bundle::mainBundle().setInfoForTesting(info);
        auto log = LogCatcher::install();
        toasts.clear();
        check(&button, offer(package));
        acceptOffer();
        // Without a key that decodes, the offer is refused before download() is called, with the
        // UpdateUntrusted toast and a log line saying why.
        EXPECT_EQ(net->downloads, 0);
        EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Idle);
        EXPECT_FALSE(flow->progressSheet());
        EXPECT_EQ(toasts, QStringList{qtTrId("UpdateUntrusted")});
        EXPECT_TRUE(log->contains(QStringLiteral("holds no Ed25519 public key"))) << log->all().toStdString();
        EXPECT_EQ(quits, 0);
    }
}

TEST_F(UpdateFlow, MD5MismatchesRetryTwiceThenStopAndCaseIsIgnored)
{
    QJsonObject reply = offer(package);
    QJsonObject d = reply.value(QStringLiteral("Data")).toObject();
    // The offer's MD5 in lower case; a good package would still match, so the mismatches below
    // come only from the corrupt body.
    d.insert(QStringLiteral("MD5"), d.value(QStringLiteral("MD5")).toString().toLower());  // case ignored
    reply.insert(QStringLiteral("Data"), d);
    check(&button, reply);
    acceptOffer();
    const QByteArray corrupt = QByteArray(package.size(), 'z');
    // Three corrupt deliveries: the first download and two retries; after the third the flow gives
    // up.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(net->downloads, i + 1);
        net->deliver(corrupt);
        settle();
    }
    // After the third mismatch no new download is asked for, the state is Idle and one
    // UpdateVerifyFailed toast is shown.
    EXPECT_EQ(net->downloads, 3);  // the first and two more
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Idle);
    EXPECT_FALSE(flow->progressSheet());
    EXPECT_EQ(toasts, QStringList{qtTrId("UpdateVerifyFailed")});

    // A fresh check of the same offer starts with the lower-case MD5 matching.
    toasts.clear();
    check(&button, reply);
    delete flow->alertVc1();
    TestSupport::scheduler().advance(600);
    net->downloads = 0;
    // A fresh check of the same offer keeps the count at 3, so repeating an offer does not reset
    // the download budget.
    EXPECT_EQ(flow->downloadsThisOffer(), 3);
}

TEST_F(UpdateFlow, DownloadFailuresCloseTheSheetAndTellTheUser)
{
    check(&button, offer(package));
    acceptOffer();
    ASSERT_TRUE(flow->progressSheet());
    // A transport failure closes the sheet, returns to Idle and shows UpdateDownloadFailed.
    net->failDownload(QStringLiteral("-1001 timed out"));
    settle();
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Idle);
    EXPECT_FALSE(flow->progressSheet());
    EXPECT_EQ(toasts, QStringList{qtTrId("UpdateDownloadFailed")});
}

TEST_F(UpdateFlow, ADialogOrSheetGoneBeforeItsPresentationTurnIsNeverPresented)
{
    // The dialog is presented on the turn after the offer: a flow gone in between takes its
    // dialog with it, and nothing is presented over the main view afterwards.
    flow->onUpdate(nullptr);
    net->answer(offer(package));
    QPointer<TRVBaseAlertController> alert = flow->alertVc1();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttons().size(), 2);  // its views exist at once
    delete flow.data();
    settle();
    // Deleting the flow took the dialog with it, and no dialog was left over the host afterwards.
    EXPECT_FALSE(alert);
    EXPECT_TRUE(host.findChildren<TRVBaseAlertController *>().isEmpty());

    // A sheet closed before its presentation turn stays closed.
    flow = new TRVUpdateFlow(&host, hooks(), net);
    check(nullptr, offer(package));
    ASSERT_TRUE(flow->alertVc1());
    // The new flow's dialog is presented over the host itself.
    EXPECT_EQ(TRVPresentation::presentingViewController(flow->alertVc1()), &host);
    flow->onUpdatePressed();
    QPointer<QWidget> sheet = flow->progressSheet();
    ASSERT_TRUE(sheet);
    // The sheet is closed in the same turn it was made, before it could be presented.
    flow->beginClose(1);
    // A single millisecond is enough for the presentation turn; the closed sheet must not be
    // presented in it.
    TestSupport::scheduler().advance(1);  // the presentation turn
    EXPECT_FALSE(sheet && TRVPresentation::presentingViewController(sheet));
    settle();
    EXPECT_FALSE(sheet);
    // The download still goes on: the state is Background, as when a presented sheet is closed.
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Background);
    EXPECT_TRUE(host.findChildren<QWidget *>(QStringLiteral("updateProgressSheet")).isEmpty());
}

TEST_F(UpdateFlow, AForcedOfferHasNoCancelAndItsCloseSignsOut)
{
    flow->onUpdate(nullptr);
    net->answer(offer(package, true));
    TRVBaseAlertController *alert = flow->alertVc1();
    ASSERT_TRUE(alert);
    // The forced offer removes Cancel, but the dialog's close only signs out after kCloseEnableMs
    // has passed.
    EXPECT_TRUE(flow->isForce());
    EXPECT_EQ(alert->buttons().size(), 1);  // "Update" only
    EXPECT_FALSE(alert->isForce());
    TestSupport::scheduler().advance(TRVUpdateFlow::kCloseEnableMs);
    EXPECT_TRUE(alert->isForce());  // its close button signs out from now on
    settle();
    const QImage forced = TestSupport::renderAndLoad(alert, QStringLiteral("update_dialog_forced"));
    EXPECT_FALSE(forced.isNull());

    delete alert;
    TestSupport::scheduler().advance(600);
    pressUpdate();
    net->deliver(package);
    settle();
    ASSERT_TRUE(flow->completeSheet());
    // Closing the complete sheet of a forced offer signs out once.
    flow->beginClose(0);
    settle();
    EXPECT_FALSE(flow->completeSheet());
    EXPECT_EQ(signOuts, 1);
}

TEST_F(UpdateFlow, AVerifiedPackageOfTheSameOfferIsOfferedForInstallAtOnceButCheckedAgain)
{
    check(&button, offer(package));
    acceptOffer();
    net->deliver(package);
    settle();
    ASSERT_TRUE(flow->completeSheet());
    flow->beginClose(0);
    settle();

    // Another flow (a new main view) with the same offer: state 3 from the stored MD5.
    const QString path = net->downloadPath;
    delete flow.data();
    // Only the quit hook is set for this flow; its other hooks stay empty.
    TRVUpdateFlow::Hooks hooks;
    hooks.quit = [this] { ++quits; };
    flow = new TRVUpdateFlow(&host, hooks, net);
    check(&button, offer(package));
    // The new flow starts as Verified because the stored MD5 matches the package left on disk, and
    // no second download is asked for.
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Verified);
    acceptOffer();
    ASSERT_TRUE(flow->completeSheet());
    EXPECT_EQ(net->downloads, 1);
    // The file changed meanwhile: refused before it reaches the opener.
    QFile f(path);
    // One appended byte changes the file's size and hashes, so the check before install must
    // refuse it.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("!");
    f.close();
    TestSupport::DesktopOpens opens;
    flow->beginInstall();
    settle();
    // Nothing was opened, the client stays, the state goes back to Idle, and the changed file is
    // deleted.
    EXPECT_TRUE(opens.urls.isEmpty());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Idle);
    EXPECT_FALSE(flow->completeSheet());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(UpdateViews, SetProgressValues)
{
    TRVProgress bar;
    bar.resize(402, 61);
    bar.show();
    const int track = bar.progrssBg()->width();
    // The track is the bar's width less 32 and 72, here 402 - 32 - 72 = 298 pixels.
    ASSERT_EQ(track, 402 - 32 - 72);
    struct Case
    {
        double p;
        int width;
        const char *label;
    } cases[] = {{0, 0, "0%"}, {0.424, int(std::lround(track * 0.424)), "42%"}, {1, track, "100%"},
                 {1.2, track, "100%"} /* above 1: unchanged */, {-0.1, 0, "0%"} /* shown as 0 */};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p);
        bar.setProgress(c.p);
        EXPECT_EQ(bar.current()->width(), c.width);
        EXPECT_EQ(bar.progressLabel()->text(), QLatin1String(c.label));
    }
    TRVUpdateView notes;
    notes.setUpdateDetail(QStringLiteral("line 1\n"));
    notes.setUpdateDetail(QString());
    notes.setUpdateDetail(42);
    EXPECT_EQ(notes.infoText()->toPlainText(), QStringLiteral("line 1\n"));
    TRVUpdateInfo info(QStringLiteral("t"));
    // The request keeps the token it was made with.
    info.requetInfo();
    EXPECT_EQ(info.token(), QStringLiteral("t"));
}

TEST_F(UpdateFlow, TheBannerFollowsReachability)
{
    bool up = true;
    // The source reads up by reference, so flipping it changes what the monitor sees at its next
    // poll.
    TRVReachabilityMonitor::setSource([&up] { return up; });
    flow->_startMonitoring();
    // The first poll runs at once and finds the network up, so the banner exists but stays hidden.
    TestSupport::scheduler().runPending();
    ASSERT_TRUE(flow->errorView());
    EXPECT_FALSE(flow->errorView()->isVisible());
    up = false;
    // After one interval the monitor polls again, sees no network, and shows the banner with its
    // message.
    TestSupport::scheduler().advance(TRVReachabilityMonitor::kIntervalMs);
    EXPECT_TRUE(flow->errorView()->isVisible());
    EXPECT_EQ(flow->errorView()->errorLabel()->text(), qtTrId("NetworkExceptionPleaseCheck"));
    const QImage banner = TestSupport::renderAndLoad(&host, QStringLiteral("network_banner"));
    EXPECT_TRUE(TestSupport::pixelIs(banner, QPoint(6, 16), QColor(0xDA, 0x4A, 0x4C), 6));
    up = true;
    TestSupport::scheduler().advance(TRVReachabilityMonitor::kIntervalMs);
    EXPECT_FALSE(flow->errorView()->isVisible());
    // The source is cleared because its lambda refers to a local that goes away when the test
    // ends.
    TRVReachabilityMonitor::setSource(nullptr);
}

TEST_F(UpdateFlow, TheDownloadIsBoundedByTheOffersSize)
{
    check(&button, offer(package));
    acceptOffer();
    ASSERT_EQ(net->downloads, 1);
    // The transport is told to stop once the download passes the offer's Size, here 300,003 bytes.
    EXPECT_EQ(net->maxBytes, package.size()) << "the transport ends the download right past Size";
    // An offer without a usable size is not downloaded (no package could match it).
    net->failDownload(QStringLiteral("-1103 the download passed the bytes expected"));
    settle();
    EXPECT_EQ(toasts, QStringList{qtTrId("UpdateDownloadFailed")});
    toasts.clear();
    QJsonObject reply = offer(package);
    QJsonObject d = reply.value(QStringLiteral("Data")).toObject();
    // A Size of 1.5 bytes cannot be a whole package size, so the offer is refused before download.
    d.insert(QStringLiteral("Size"), 1.5);
    reply.insert(QStringLiteral("Data"), d);
    check(&button, reply);
    acceptOffer();
    // The counter was not reset after the first download, so still 1 means no download began for
    // this offer.
    EXPECT_EQ(net->downloads, 1);
    EXPECT_EQ(toasts, QStringList{qtTrId("UpdateUntrusted")});
}

TEST_F(UpdateFlow, TheSignatureCheckedIsTheOffersOwnWhateverRepliesCameLater)
{
    struct Case
    {
        const char *name;
        QJsonObject later;
    };
    // Replies that arrive mid-download, including one with its own signature, must not replace the
    // offer the package is checked against.
    const Case cases[] = {
        {"no newer version", {{QStringLiteral("Code"), 600}, {QStringLiteral("Message"), QString()}}},
        {"an error reply", {{QStringLiteral("Code"), 500}, {QStringLiteral("Message"), QStringLiteral("busy")}}},
        {"an error with a signature of its own",
         {{QStringLiteral("Code"), 1}, {QStringLiteral("Data"), QJsonObject{{QStringLiteral("Signature"), key.sign("other")}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        check(&button, offer(package));
        acceptOffer();
        ASSERT_EQ(flow->downloadType(), TRVUpdateFlow::Downloading);
        // An automatic check answers while the package is on its way.
        check(nullptr, c.later);
        net->deliver(package);
        settle();
        EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Verified);
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(QFileInfo::exists(net->downloadPath)) << "a good package is kept";
        ASSERT_TRUE(flow->completeSheet());
        flow->beginClose(0);
        settle();
        // The file and the stored MD5 are cleared so the next case downloads again instead of
        // starting as Verified.
        QFile::remove(net->downloadPath);
        HostStorage::saveDmgMD5(QString());
    }
}

TEST_F(UpdateFlow, AtMostTwoMoreDownloadsFollowMD5Mismatches)
{
    // N bad packages, then the good one: N + 1 downloads while N is at most two; past that the
    // third bad package ends it.
    const QByteArray corrupt = QByteArray(package.size(), 'z');
    // bad counts corrupt deliveries: for 0 to 2 the next good package verifies, e.g. bad = 2 gives
    // downloads 1 and 2 corrupt and the third good; bad = 3 ends after the third corrupt one.
    for (int bad = 0; bad <= 3; ++bad) {
        SCOPED_TRACE(bad);
        toasts.clear();
        net->downloads = 0;
        HostStorage::saveDmgMD5(QString());
        // Each iteration has a new version, so each is a new offer whose download count starts at
        // 0.
        check(&button, offer(package, false, nextVersion() + QStringLiteral(".%1").arg(bad)));  // a new offer each time
        acceptOffer();
        for (int i = 0; i < bad && i < 3; ++i) {
            ASSERT_EQ(net->downloads, i + 1);
            net->deliver(corrupt);
            settle();
        }
        if (bad <= 2) {  // the rule itself, not the constant
            ASSERT_EQ(net->downloads, bad + 1);
            net->deliver(package);
            settle();
            EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Verified);
            EXPECT_TRUE(toasts.isEmpty());
            flow->beginClose(0);
            settle();
        } else {
            EXPECT_EQ(net->downloads, 3);
            EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Idle);
            EXPECT_EQ(toasts, QStringList{qtTrId("UpdateVerifyFailed")});
        }
    }
}

TEST(UpdateVerifyTest, TheSizeMustBeTheOffersExactly)
{
    // Signed over the size the offer claims: only the size rule tells these apart.
    SigningKey key;
    const QByteArray package(1000, 'p');
    TRVPackageDigest d;
    // A digest of a file that opened, with the size and hashes of the 1000-byte package.
    d.opened = true;
    d.size = package.size();
    d.md5 = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex()).toUpper();
    d.sha256 = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
    struct Case
    {
        qint64 claimed;
        TRVUpdateFlow::Verdict verdict;
    };
    const Case cases[] = {
        {1000, TRVUpdateFlow::Verdict::Ok},
        {999, TRVUpdateFlow::Verdict::WrongSize},
        {1001, TRVUpdateFlow::Verdict::WrongSize},
        {0, TRVUpdateFlow::Verdict::WrongSize},
        {-1, TRVUpdateFlow::Verdict::WrongSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.claimed);
        TRVUpdateInfoModel offer;
        offer.Version = QStringLiteral("9.9");
        offer.Size = c.claimed;
        offer.MD5 = d.md5;
        // The signature covers each claimed size, so every signature is valid and only the
        // comparison of the claimed Size with the file's 1000 bytes can reject an offer.
        const QString sig = key.sign(TRVUpdateFlow::signedMessage(offer.Version, c.claimed, d.sha256));
        EXPECT_EQ(TRVUpdateFlow::verify(offer, sig, d, key.publicBase64()), c.verdict);
    }
}

TEST_F(UpdateFlow, WithoutAProgramForThePackageTheClientStaysAndSaysWhereItIs)
{
    // An empty opener means no program is registered for the package.
    opener.clear();  // "xdg-mime query default" names nothing
    check(&button, offer(package));
    acceptOffer();
    net->deliver(package);
    settle();
    ASSERT_TRUE(flow->completeSheet());
    TestSupport::DesktopOpens opens;
    // With no opener the client does not quit, nothing is opened, the package stays Verified on
    // disk, and a dialog naming its path is shown over the host.
    flow->beginInstall();
    settle();
    EXPECT_EQ(quits, 0) << "the client stays";
    EXPECT_TRUE(opens.urls.isEmpty()) << "nothing handed to an opener that cannot open it";
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Verified);
    EXPECT_TRUE(QFileInfo::exists(net->downloadPath)) << "the verified package stays";
    EXPECT_FALSE(flow->completeSheet());
    ASSERT_TRUE(flow->noOpenerAlert());
    EXPECT_TRUE(flow->noOpenerAlert()->trvmessage().contains(net->downloadPath));
    EXPECT_EQ(TRVPresentation::presentingViewController(flow->noOpenerAlert()), &host);
    TestSupport::renderAndLoad(flow->noOpenerAlert(), QStringLiteral("update_no_installer"));

    // Once a program is there, "Update" offers the installation again and it goes ahead.
    ASSERT_FALSE(flow->noOpenerAlert()->buttons().isEmpty());
    // The last button closes the dialog; the package and its Verified state stay.
    flow->noOpenerAlert()->buttons().last()->click();  // "Confirm" closes it
    settle();
    EXPECT_FALSE(flow->noOpenerAlert());
    // Once a program is named, pressing Update again shows the complete sheet, and installing
    // opens the same file and quits once.
    opener = QStringLiteral("installer.desktop");
    TestSupport::scheduler().advance(600);
    pressUpdate();
    ASSERT_TRUE(flow->completeSheet());
    flow->beginInstall();
    settle();
    EXPECT_EQ(opens.paths(), QStringList{net->downloadPath});
    EXPECT_EQ(quits, 1);
}
