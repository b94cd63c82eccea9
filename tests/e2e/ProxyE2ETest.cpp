// The proxy page against devservice through tests/support's loopback proxy, over verified HTTPS
// inside the proxy's tunnel: Save with and without credentials stores "UseProxy" and the record
// (the password in the keychain only) and the client's next request goes through the proxy; the
// proxy's 407, a captive portal's page and each fault kind of the check end in "ProxyAuthFailed"
// with nothing stored and no check left running, while an error envelope proves the route.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"

#include "core/CustomHTTPProtocol.h"
#include "core/HostStorage.h"
#include "core/TRVClientProxy.h"
#include "core/TRVGetConfig.h"
#include "core/TRVProxyInfo.h"
#include "core/TRVUtil.h"
#include "core/TRVUtilHttp.h"
#include "core/ToastSink.h"
#include "platform/Keychain.h"
#include "platform/SystemProxy.h"
#include "platform/UserDefaults.h"
#include "settings/TRVSettingViewCtroller.h"
#include "uikit/TRVAnswerButton.h"

#include <QLabel>
#include <QPointer>

namespace {

class ProxyE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TRVGetConfig::readConfig();
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
        TRVProxyInfo::removeArchive();
        SystemProxy::setInstance(sys);  // the computer-wide change stays in the test
        ToastSink::setHubHandler([this](QWidget *, const QString &d) { hubs << d; });
    }
    void TearDown() override
    {
        delete page.data();
        ToastSink::setHubHandler(nullptr);
        SystemProxy::setInstance(nullptr);
        TRVProxyInfo::removeArchive();
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
        DevserviceFixture::TearDown();
    }

    static bool keychainWorks()
    {
        return Keychain::readSync(TRVUtil::keychainService(), QStringLiteral("probe")).status == Keychain::Status::NotFound;
    }
    void open()
    {
        page = new TRVSettingViewCtroller;
        page->SettingDone = [this] { ++done; };
        page->resize(420, 600);
        page->show();
        TestSupport::processEvents();
    }
    static void type(TRVTextField *f, const QString &text)
    {
        f->setText(text);
        emit f->textEdited(text);
    }
    void fill(quint16 port, const QString &user = {}, const QString &pwd = {})
    {
        page->seletButton()->setButtonState(TRVAnswerButtonStateSelected);
        page->seletButton()->setSelected(true);
        page->onSelectStyleClick();
        type(page->serverField(), QStringLiteral("127.0.0.1"));
        type(page->portField(), QString::number(port));
        type(page->userField(), user);
        type(page->pwdField(), pwd);
    }
    QString message() const
    {
        QLabel *l = page->handelCell()->errorText();
        return l->isVisible() ? l->text() : QString();
    }
    /// Real sockets, virtual time: runs the client's queued work until `ready` holds.
    static bool until(const std::function<bool()> &ready, int timeoutMs = 20000)
    {
        return spinUntil([&] {
            TestSupport::scheduler().runPending();
            return ready();
        }, timeoutMs);
    }
    /// A request of the client's own channels ("tools/getInternetIP"); its Data, or "failed: ...".
    static QString clientRequest()
    {
        QString result;
        bool finished = false;
        TRVUtilHttp::postInfo(
            {}, QStringLiteral("tools/getInternetIP"),
            [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
                result = reply.toMap().value(QStringLiteral("Data")).toString();
                finished = true;
            },
            [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
                result = QStringLiteral("failed: ") + e.description;
                finished = true;
            });
        if (!until([&] { return finished; }))
            return QStringLiteral("no answer");
        return result;
    }

    std::shared_ptr<FakeSystemProxy> sys = std::make_shared<FakeSystemProxy>();
    QPointer<TRVSettingViewCtroller> page;
    QStringList hubs;
    int done = 0;
};

}  // namespace

TEST_F(ProxyE2E, SaveStoresTheRecordAndTheNextRequestGoesThroughTheProxy)
{
    if (setUpStopped())
        return;
    if (!keychainWorks()) {
        ADD_FAILURE() << "no Secret Service: run inside `dbus-run-session -- scripts/with-keyring.sh`";
        return;
    }
    struct Case
    {
        const char *name;
        QByteArray user, password;
    } cases[] = {{"without credentials", {}, {}}, {"with credentials", "bob", "pw:1 secret"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpProxy proxy(c.user, c.password);
        done = 0;
        hubs.clear();
        open();
        fill(proxy.port(), QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        page->onSaveSettingClick();
        ASSERT_TRUE(until([&] { return !page->isChecking(); }));
        ASSERT_TRUE(until([&] { return sys->writes > 0; }));  // the worker's computer-wide change came back
        EXPECT_TRUE(hubs.isEmpty()) << hubs.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(message(), qtTrId("ProxySaveSuccess"));
        EXPECT_GE(proxy.forwardedCount(), 1);  // the check went through the proxy
        EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")));

        // The record as the next launch reads it: the password from the keychain, never the archive.
        TRVProxyInfo::forgetLoadedRecord();
        const std::optional<TRVProxyInfo> stored = TRVProxyInfo::unarchive();
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->server(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(stored->port(), QString::number(proxy.port()));
        EXPECT_EQ(stored->user(), QString::fromUtf8(c.user));
        EXPECT_EQ(stored->pwd(), QString::fromUtf8(c.password));
        EXPECT_FALSE(HostStorage::unarchiveObjForKey(QLatin1String(TRVProxyInfo::kArchiveKey)).toMap().contains(QStringLiteral("pwd")));
        const Keychain::Result secret = Keychain::readSync(TRVUtil::keychainService(), QLatin1String(TRVProxyInfo::kArchiveKey));
        if (c.password.isEmpty()) {
            EXPECT_EQ(secret.status, Keychain::Status::NotFound);
        } else {
            EXPECT_EQ(QByteArray::fromBase64(secret.data), c.password);  // the keychain item holds it Base64-encoded
        }

        TestSupport::scheduler().advance(TRVSettingViewCtroller::kDismissDelayMs);
        EXPECT_EQ(done, 1);

        // The client's next request goes through the proxy (credentials answered to its 407).
        const int before = proxy.forwardedCount();
        EXPECT_EQ(clientRequest(), QStringLiteral("127.0.0.1"));
        EXPECT_GT(proxy.forwardedCount(), before);
        if (!c.user.isEmpty()) {
            ASSERT_FALSE(proxy.authorizations().isEmpty());
            EXPECT_EQ(proxy.authorizations().last(), "Basic " + QByteArray(c.user + ':' + c.password).toBase64());
        }
        delete page.data();
        TRVProxyInfo::removeArchive();
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
        TRVClientProxy::clear();
    }
}

TEST_F(ProxyE2E, RefusedChecksStoreNothingAndSayProxyAuthFailed)
{
    if (setUpStopped())
        return;
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> fault;  // on "config/getConfig"; none: the proxy refuses
        bool passes;
    };
    const QList<Case> cases = {
        {"the proxy's 407 (wrong password)", {}, false},
        {"a captive portal's page", {{"kind", "portal"}}, false},
        {"error status", {{"kind", "error"}, {"status", "503"}}, false},
        {"malformed reply", {{"kind", "malformed"}}, false},
        {"dropped connection", {{"kind", "drop"}, {"count", "2"}}, false},  // Qt sends once more after a drop
        {"delay past 10 s", {{"kind", "delay"}, {"ms", "30000"}}, false},
        {"an error envelope proves the route", {{"kind", "error"}, {"status", "200"}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetService();
        const bool authenticating = c.fault.isEmpty();
        FakeHttpProxy proxy(authenticating ? QByteArray("bob") : QByteArray(), authenticating ? QByteArray("right") : QByteArray());
        if (!authenticating) {
            auto f = c.fault;
            f.append({QStringLiteral("path"), QStringLiteral("config/getConfig")});
            ASSERT_TRUE(controlJson(QStringLiteral("fault"), f).value(QStringLiteral("ok")).toBool());
        }
        hubs.clear();
        done = 0;
        open();
        fill(proxy.port(), authenticating ? QStringLiteral("bob") : QString(), authenticating ? QStringLiteral("wrong") : QString());
        page->onSaveSettingClick();
        ASSERT_TRUE(page->isChecking());
        if (c.fault.contains({QStringLiteral("kind"), QStringLiteral("delay")})) {
            // Once devservice holds the request, the check's 10 s run out in virtual time.
            ASSERT_TRUE(until([&] { return faultsServed(QStringLiteral("config/getconfig")) > 0; }));
            TestSupport::scheduler().advance(TRVSettingViewCtroller::kCheckTimeoutMs);
        }
        ASSERT_TRUE(until([&] { return !page->isChecking(); })) << "the check hangs";
        TestSupport::scheduler().runPending();
        if (authenticating) {
            EXPECT_GE(proxy.challengedCount(), 1);
        }
        if (c.passes) {
            EXPECT_TRUE(hubs.isEmpty());
            EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")));
            EXPECT_TRUE(TRVProxyInfo::unarchive().has_value());
        } else {
            EXPECT_EQ(hubs, QStringList{qtTrId("ProxyAuthFailed")});
            EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")));
            EXPECT_FALSE(TRVProxyInfo::unarchive().has_value());
            EXPECT_EQ(sys->writes, 0);
            EXPECT_EQ(CustomHTTPProtocol::proxyConfig().type(), QNetworkProxy::NoProxy);
            TestSupport::scheduler().advance(1000);
            EXPECT_EQ(done, 0);  // the page stays open for another try
        }
        delete page.data();
        TRVProxyInfo::removeArchive();
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
        TRVClientProxy::clear();
    }
    controlJson(QStringLiteral("reset"));  // ends a delayed answer's pause
}
