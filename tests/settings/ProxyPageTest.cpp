// The proxy page: field clean-up, field state, Tab order, the address and port rules, the check
// through a loopback proxy (credentials on the proxy only, the envelope rule, each fault kind in
// virtual time), and Save / Cancel with the computer-wide change on a worker.

#include "settings/TRVSettingViewCtroller.h"

#include "core/CustomHTTPProtocol.h"
#include "core/HostStorage.h"
#include "core/HttpSessionFacts.h"
#include "core/ToastSink.h"
#include "platform/SystemProxy.h"
#include "platform/UserDefaults.h"
#include "uikit/TRVAnswerButton.h"

#include "FakeHttpServer.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include <QLabel>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

namespace {

class ProxyPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
        TRVProxyInfo::removeArchive();
        SystemProxy::setInstance(sys);
        // Every hub toast text is appended to hubs, so tests can compare the exact list; TearDown
        // unsets the handler so the lambda's captured this never outlives the fixture.
        ToastSink::setHubHandler([this](QWidget *, const QString &d) { hubs << d; });
        HttpSessionFacts::setApiBaseOverride(server.baseUrl());
    }
    void TearDown() override
    {
        // page is a QPointer, so if a test already deleted the page, data() is null and the delete
        // does nothing.
        delete page.data();
        HttpSessionFacts::setApiBaseOverride({});
        ToastSink::setHubHandler(nullptr);
        SystemProxy::setInstance(nullptr);
        TRVProxyInfo::removeArchive();
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
    }
    // Builds a fresh page, counts SettingDone calls in done, and pumps events so the page is shown
    // and laid out before tests read visibility or geometry.
    TRVSettingViewCtroller *open()
    {
        page = new TRVSettingViewCtroller;
        page->SettingDone = [this] { ++done; };
        page->resize(420, 600);
        page->show();
        TestSupport::processEvents();
        return page;
    }
    // setText is a programmatic change, so textEdited is emitted by hand to run the page's edit
    // handlers as typing would; the clean-up test depends on this.
    void type(TRVTextField *f, const QString &text)
    {
        f->setText(text);
        emit f->textEdited(text);
    }
    void fill(const QString &host, const QString &port, const QString &user = {}, const QString &pwd = {})
    {
        // Turns the box on by setting the button state and selected flag and then calling the
        // click handler; when the box is already on it is left as is, so a second fill does not
        // call the handler again.
        if (!page->seletButton()->selected()) {
            page->seletButton()->setButtonState(TRVAnswerButtonStateSelected);
            page->seletButton()->setSelected(true);
            page->onSelectStyleClick();
        }
        type(page->serverField(), host);
        type(page->portField(), port);
        type(page->userField(), user);
        type(page->pwdField(), pwd);
    }
    QString message() const
    {
        // Returns an empty string while the label is hidden, so stale text left on a hidden label
        // never counts as a message.
        QLabel *l = page->handelCell()->errorText();
        return l->isVisible() ? l->text() : QString();
    }
    /// Real sockets, virtual time: spins until the check has ended.
    bool settle()
    {
        // Each poll runs the scheduler's due tasks because the check's timers live in virtual
        // time; the result is false if spinUntil gives up before isChecking turns false.
        return spinUntil([this] {
            TestSupport::scheduler().runPending();
            return !page->isChecking();
        });
    }

    // A shared pointer so SystemProxy::setInstance and the fixture both hold the fake; tests read
    // its writes count and settings directly.
    std::shared_ptr<FakeSystemProxy> sys = std::make_shared<FakeSystemProxy>();
    FakeHttpServer server;
    QPointer<TRVSettingViewCtroller> page;
    QStringList hubs;
    int done = 0;
};

}  // namespace

TEST_F(ProxyPage, FieldCleanUpTrimsAndCuts)
{
    open();
    // Turns the box on first, so the fields are editable before the cases type into them.
    fill(QStringLiteral("h"), QStringLiteral("1"));
    struct Case
    {
        // Index into page->field(): 0 host, 1 port, 2 user, 3 password, the same order fill types
        // them.
        int field;
        QString typed, kept;
    } cases[] = {
        {1, QStringLiteral(" \t8080 "), QStringLiteral("8080")},
        {1, QStringLiteral("123456"), QStringLiteral("12345")},
        {0, QStringLiteral("  proxy.lan\t"), QStringLiteral("proxy.lan")},
        {0, QString(101, QLatin1Char('a')), QString(100, QLatin1Char('a'))},
        {2, QString(120, QLatin1Char('u')), QString(120, QLatin1Char('u'))},  // only host and port are cut
        {3, QStringLiteral(" pw "), QStringLiteral("pw")},
    };
    // Cases run in sequence on one page; each replaces the previous text of its field, e.g.
    // "123456" keeps "12345" because the port is cut to five characters.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        type(page->field(c.field), c.typed);
        EXPECT_EQ(page->field(c.field)->text(), c.kept);
    }
}

TEST_F(ProxyPage, FieldsFollowTheBoxAndTabCyclesInsideThePage)
{
    // The proxy is archived while UseProxy is still off from SetUp, so the page shows the stored
    // values but must keep the fields read-only.
    TRVProxyInfo(QStringLiteral("stored.lan"), QStringLiteral("3128"), {}, {}).archive();
    open();
    EXPECT_EQ(page->serverField()->text(), QStringLiteral("stored.lan"));
    EXPECT_EQ(page->portField()->text(), QStringLiteral("3128"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(page->field(i)->isReadOnly());
    EXPECT_FALSE(page->detectCell()->detectButton()->isVisible());
    // Pins the size of sourceArr and the height of its last entry.
    EXPECT_EQ(page->sourceArr().size(), 6);
    EXPECT_EQ(page->sourceArr().last()->height(), 70);

    // Before any field had the focus, Tab goes to the host.
    page->_exchangeFirstResponder();
    EXPECT_EQ(page->currentField(), page->serverField());

    // Sets selected and calls the click handler without setButtonState, unlike fill.
    page->seletButton()->setSelected(true);
    page->onSelectStyleClick();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(page->field(i)->isReadOnly());
    EXPECT_TRUE(page->detectCell()->detectButton()->isVisible());
    EXPECT_EQ(page->currentField(), page->serverField());  // the host takes the focus

    // From the host, Tab goes to port, user, password, back to host, then port again; the wrap
    // shows the focus stays inside the page's four fields.
    const int order[] = {1, 2, 3, 0, 1};
    for (int next : order) {
        QTest::keyClick(page->currentField(), Qt::Key_Tab);
        EXPECT_EQ(page->currentField(), page->field(next));
    }
    // A field taking the focus hides the message line.
    page->handelCell()->showError(QStringLiteral("x"));
    page->textfieldDidBegainEdit_(page->userField());
    EXPECT_FALSE(page->handelCell()->errorText()->isVisible());
}

TEST_F(ProxyPage, HostAndPortRulesFailWithoutARequest)
{
    open();
    struct Case
    {
        QString host, port, text;
    } cases[] = {
        {QString(), QStringLiteral("8080"), QStringLiteral("ProxyUrlEmpty")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("0"), QStringLiteral("ProxyPortInvalid")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("70000"), QStringLiteral("ProxyPortInvalid")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("80a"), QStringLiteral("ProxyPortInvalid")},
        {QStringLiteral("127.0.0.1"), QString(), QStringLiteral("ProxyPortInvalid")},
    };
    // Each case must fail in both Detect and Save before any request, so the server sees nothing,
    // nothing is stored and SettingDone never fires.
    for (const Case &c : cases) {
        SCOPED_TRACE((c.host + QLatin1Char(':') + c.port).toStdString());
        fill(c.host, c.port);
        page->onDetectClick();
        EXPECT_FALSE(page->isChecking());
        // The case text is used as a qtTrId id, so the expectation follows whatever translation is
        // loaded.
        EXPECT_EQ(message(), qtTrId(c.text.toLatin1().constData()));
        // Save applies the same rules and must not start a check either.
        page->onSaveSettingClick();
        EXPECT_FALSE(page->isChecking());
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")));
    EXPECT_FALSE(TRVProxyInfo::unarchive().has_value());
    EXPECT_EQ(done, 0);
}

namespace {
struct CheckCase
{
    // One detect scenario: the reply the API gives through the proxy, and whether the page should
    // count it as a pass.
    const char *name;
    FakeReply reply;
    bool passes;
};
// The parameter indexes checkCases(); the Range in INSTANTIATE_TEST_SUITE_P must match its nine
// entries.
class ProxyCheck : public ProxyPage, public ::testing::WithParamInterface<int>
{
};
std::vector<CheckCase> checkCases()
{
    // A JSON object with a readable Code passes even when Code is an error, because any envelope
    // proves the route reached the API; portal HTML, a bare array, a null Code, a 502, truncated
    // JSON, a dropped connection or no reply in time all fail.
    return {
        {"envelope", FakeReply::json(R"({"Code":0,"Message":"","Data":{}})"), true},
        {"error envelope proves the route", FakeReply::json(R"({"Code":1001,"Message":"no"})"), true},
        {"portal page", FakeReply::html("<html>Sign in to the Wi-Fi</html>"), false},
        {"JSON without envelope", FakeReply::json(R"([1,2])"), false},
        {"an object whose Code does not read", FakeReply::json(R"({"Code":null,"Message":""})"), false},
        {"error status", FakeReply::json(R"({"Code":0})", 502), false},
        {"malformed", FakeReply::json("{\"Code\":"), false},
        {"dropped", FakeReply::drop(), false},
        {"delay past 10 s", FakeReply::hang(), false},
    };
}
}  // namespace

TEST_P(ProxyCheck, DetectThroughTheEnteredProxy)
{
    const CheckCase c = checkCases().at(GetParam());
    SCOPED_TRACE(c.name);
    server.route(QStringLiteral("/config/getConfig"), c.reply);
    FakeHttpProxy proxy;
    open();
    fill(QStringLiteral("127.0.0.1"), QString::number(proxy.port()));
    // Set before the check: a pass must clear it and a failure must leave it set.
    HostStorage::setKNetwork(true);
    page->onDetectClick();
    ASSERT_TRUE(page->isChecking());
    // A hang never replies, so the test waits until the request really reached the server and then
    // jumps the virtual clock by the check timeout, so the page gives up without ten real seconds.
    if (c.reply.kind == FakeReply::Hang) {
        ASSERT_TRUE(server.waitForRequests(1));
        TestSupport::scheduler().advance(TRVSettingViewCtroller::kCheckTimeoutMs);
    }
    ASSERT_TRUE(settle());
    // Qt sends a request again once when the connection drops before an answer.
    EXPECT_GE(proxy.forwardedCount(), 1);
    // At least one request is required, not exactly one, since a dropped connection may bring a
    // second.
    ASSERT_GE(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, QByteArray("POST"));
    // None of the client's headers.
    EXPECT_FALSE(server.requests()[0].headers.contains("token"));
    EXPECT_FALSE(server.requests()[0].headers.contains("proxy-authorization"));
    if (c.passes) {
        EXPECT_EQ(message(), qtTrId("ProxySuccess"));
        EXPECT_TRUE(hubs.isEmpty());
        EXPECT_FALSE(HostStorage::Knetwork());
    } else {
        EXPECT_EQ(hubs, QStringList{qtTrId("ProxyAuthFailed")});
        EXPECT_TRUE(HostStorage::Knetwork());
    }
    // Detect stores nothing either way.
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")));
    EXPECT_FALSE(TRVProxyInfo::unarchive().has_value());
    // writes counts calls to the fake's write, so zero means Detect never touched the
    // computer-wide proxy.
    EXPECT_EQ(sys->writes, 0);
}
INSTANTIATE_TEST_SUITE_P(Faults, ProxyCheck, ::testing::Range(0, 9));

TEST_F(ProxyPage, CredentialsGoToTheProxyOnlyAndOnlyAsAPair)
{
    server.route(QStringLiteral("/config/getConfig"), FakeReply::json(R"({"Code":0})"));
    // The proxy demands user bob with a password containing a colon, so the header check also
    // shows the pair is joined as user, colon, password with nothing escaped.
    FakeHttpProxy proxy("bob", "pw:1");
    open();
    // A user name without a password: no credentials at all, so the proxy's 407 fails the check.
    fill(QStringLiteral("127.0.0.1"), QString::number(proxy.port()), QStringLiteral("bob"));
    page->onDetectClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(hubs, QStringList{qtTrId("ProxyAuthFailed")});
    // No authorization reached the proxy, and the server saw nothing because the proxy stopped the
    // request.
    EXPECT_TRUE(proxy.authorizations().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    hubs.clear();
    type(page->pwdField(), QStringLiteral("pw:1"));
    page->onDetectClick();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(hubs.isEmpty());
    EXPECT_EQ(message(), qtTrId("ProxySuccess"));
    // The first authorization the proxy saw is Basic over the base64 of exactly the typed pair.
    EXPECT_EQ(proxy.authorizations().value(0), "Basic " + QByteArray("bob:pw:1").toBase64());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(server.requests()[0].headers.contains("proxy-authorization"));
}

TEST_F(ProxyPage, SaveWithTheBoxOnStoresAppliesAndClosesAfterTheWorker)
{
    server.route(QStringLiteral("/config/getConfig"), FakeReply::json(R"({"Code":0})"));
    FakeHttpProxy proxy;
    open();
    fill(QStringLiteral("127.0.0.1"), QString::number(proxy.port()));
    page->onSaveSettingClick();
    // The scheduler is not run here, so the worker's task stays pending and the checks up to
    // runPending see the state before it.
    ASSERT_TRUE(spinUntil([&] { return !page->isChecking(); }));  // the worker has not run yet
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")));
    ASSERT_TRUE(TRVProxyInfo::unarchive().has_value());
    EXPECT_EQ(TRVProxyInfo::unarchive()->port(), QString::number(proxy.port()));
    // The client's channels take it at once; the computer-wide change waits for the worker.
    EXPECT_EQ(CustomHTTPProtocol::proxyConfig().port(), proxy.port());
    EXPECT_EQ(sys->writes, 0);
    // Running the pending tasks runs the worker, which writes manual mode with the host and sets
    // the success message.
    TestSupport::scheduler().runPending();
    EXPECT_EQ(sys->settings.mode, QStringLiteral("manual"));
    EXPECT_EQ(sys->settings.httpHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(message(), qtTrId("ProxySaveSuccess"));
    EXPECT_EQ(done, 0);
    // SettingDone fires only after the dismiss delay passes in virtual time, not when the worker
    // finishes.
    TestSupport::scheduler().advance(TRVSettingViewCtroller::kDismissDelayMs);
    EXPECT_EQ(done, 1);
}

TEST_F(ProxyPage, ARefusedSystemChangeKeepsTheClientOnTheProxyAndSaysSo)
{
    server.route(QStringLiteral("/config/getConfig"), FakeReply::json(R"({"Code":0})"));
    FakeHttpProxy proxy;
    // Makes the fake's write fail, so the computer-wide change is refused after the check passes.
    sys->failWrites = true;
    open();
    fill(QStringLiteral("127.0.0.1"), QString::number(proxy.port()));
    page->onSaveSettingClick();
    ASSERT_TRUE(settle());
    // Runs the refused worker; the client keeps the proxy in proxyConfig and in UseProxy, and only
    // the message changes.
    TestSupport::scheduler().runPending();
    EXPECT_EQ(message(), qtTrId("ProxySavedClientOnly"));
    EXPECT_EQ(CustomHTTPProtocol::proxyConfig().port(), proxy.port());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")));
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(done, 0);  // the page stays open
}

TEST_F(ProxyPage, SaveWithTheBoxOffStoresTheFieldsAsTypedAndSwitchesOff)
{
    // The proxy starts on both in the flag and in the computer-wide mode, so the box-off Save has
    // something to switch off.
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    sys->settings.mode = QStringLiteral("manual");
    open();
    page->seletButton()->setSelected(false);
    page->onSelectStyleClick();
    // With the box off no check runs: the flag is cleared, the fields are archived as typed, the
    // client goes to NoProxy and SettingDone fires before the worker.
    page->onSaveSettingClick();
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")));
    ASSERT_TRUE(TRVProxyInfo::unarchive().has_value());  // even empty, unchecked fields
    EXPECT_EQ(CustomHTTPProtocol::proxyConfig().type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(done, 1);
    // Only the worker switches the computer-wide mode to none.
    TestSupport::scheduler().runPending();
    EXPECT_EQ(sys->settings.mode, QStringLiteral("none"));
    EXPECT_TRUE(server.requests().isEmpty());
}

namespace {
/// A computer-wide proxy whose changes take a while (as the settings tool does), counting how many
/// run at once and noting the modes in the order written.
class SlowSystemProxy final : public SystemProxy
{
public:
    // Guards settings and modes, which the worker thread writes and the test thread reads.
    std::mutex mutex;
    SystemProxySettings settings;
    QStringList modes;
    // inside counts writes in progress; most keeps the highest count seen, so most staying at 1
    // proves no two writes overlapped.
    std::atomic<int> inside{0}, most{0};
    bool isSupported() override { return true; }
    std::optional<SystemProxySettings> read() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return settings;
    }
    Result write(const SystemProxySettings &s) override
    {
        const int now = ++inside;
        // Raises most to now unless a value at least as large is already stored; a failed
        // compare_exchange_weak reloads m, so the loop ends once m is at least now.
        for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
        }
        // Holds each write long enough that the second Save arrives while the first is still
        // running.
        QThread::msleep(150);
        {
            std::lock_guard<std::mutex> lock(mutex);
            settings = s;
            modes << s.mode;
        }
        // The test polls for inside to reach 0 to know the last write has finished.
        --inside;
        return Result::Ok;
    }
    QStringList written()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return modes;
    }
};
}  // namespace

// A box-off Save and a box-on Save right after it: the switch-off is still under way on its
// worker when the switch-on is asked for. They run one at a time, in the order saved, so the
// computer ends up with the proxy on (real worker threads here).
TEST_F(ProxyPage, ASwitchOffAndASwitchOnSavedRightAfterItRunOneAtATimeInOrder)
{
    // Real time and real worker threads, so two writes would truly overlap unless they are run one
    // after the other.
    TestSupport::useRealTime();
    auto slow = std::make_shared<SlowSystemProxy>();
    slow->settings.mode = QStringLiteral("manual");
    slow->settings.httpHost = slow->settings.httpsHost = QStringLiteral("old.lan");
    SystemProxy::setInstance(slow);
    server.route(QStringLiteral("/config/getConfig"), FakeReply::json(R"({"Code":0})"));
    FakeHttpProxy proxy;
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    open();
    page->seletButton()->setSelected(false);
    page->onSelectStyleClick();
    page->onSaveSettingClick();
    // A box-off Save closes at once, while its write is still sleeping on the worker.
    EXPECT_EQ(done, 1);
    // The queued switch-off still runs after this page is gone, as the written list later shows.
    delete page.data();
    open();
    fill(QStringLiteral("127.0.0.1"), QString::number(proxy.port()));
    page->onSaveSettingClick();
    // Waits up to 5000 ms for two writes, none in progress and the success message; on a timeout
    // it prints the modes written so far.
    ASSERT_TRUE(spinUntil([&] { return slow->written().size() == 2 && slow->inside == 0 && message() == qtTrId("ProxySaveSuccess"); },
                          5000))
        << slow->written().join(',').toStdString();
    EXPECT_EQ(slow->most.load(), 1);
    EXPECT_EQ(slow->written(), (QStringList{QStringLiteral("none"), QStringLiteral("manual")}));
    EXPECT_EQ(slow->read()->httpHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(message(), qtTrId("ProxySaveSuccess"));
    // Puts the counting fake back before TearDown.
    SystemProxy::setInstance(sys);
}

TEST_F(ProxyPage, CancelStoresNothingAndWindowCloseForgetsAnUnusedProxy)
{
    open();
    fill(QStringLiteral("10.0.0.1"), QStringLiteral("3128"));
    // Cancel closes the page without archiving the typed fields or writing the computer-wide
    // proxy.
    page->onCancelSettingClick();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(TRVProxyInfo::unarchive().has_value());
    EXPECT_EQ(sys->writes, 0);
    delete page.data();

    TRVProxyInfo(QStringLiteral("s"), QStringLiteral("1"), {}, {}).archive();
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    open();
    EXPECT_TRUE(page->windowShouldClose());  // box on: nothing changes
    EXPECT_TRUE(TRVProxyInfo::unarchive().has_value());
    // The box is cleared without the click handler, and closing then turns the flag off and
    // removes the archive.
    page->seletButton()->setSelected(false);
    EXPECT_TRUE(page->windowShouldClose());
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")));
    EXPECT_FALSE(TRVProxyInfo::unarchive().has_value());
}

TEST_F(ProxyPage, Pictures)
{
    open();
    QImage off = TestSupport::renderAndLoad(page, QStringLiteral("proxy_page_off"));
    ASSERT_FALSE(off.isNull());
    fill(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), QStringLiteral("secret"));
    QImage on = TestSupport::renderAndLoad(page, QStringLiteral("proxy_page_on"));
    // The box is filled with the theme blue once on.
    const QPoint box = page->seletButton()->mapTo(page, page->seletButton()->rect().center());
    EXPECT_TRUE(TestSupport::pixelIs(on, box, QColor(0x03, 0x5B, 0xED), 12));
    EXPECT_FALSE(TestSupport::pixelIs(off, box, QColor(0x03, 0x5B, 0xED), 12));
    page->handelCell()->showError(qtTrId("ProxyUrlEmpty"));
    QImage err = TestSupport::renderAndLoad(page, QStringLiteral("proxy_page_error"));
    // errorText's geometry is relative to handelCell, so it is shifted by the cell's position into
    // page coordinates.
    const QRect line = page->handelCell()->errorText()->geometry().translated(page->handelCell()->pos());
    bool red = false;
    // Scans the message line for any strongly red pixel (red above 200, green and blue below 80)
    // and stops at the first one found.
    for (int x = line.left(); x < line.right() && !red; ++x)
        for (int y = line.top(); y < line.bottom() && !red; ++y) {
            const QColor c = err.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
}
