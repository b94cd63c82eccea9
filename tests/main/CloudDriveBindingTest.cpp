// The cloud-drive binding operations of the bridge as a page calls them: RegistrationMerrow asks
// the main view for the window; updateUserInfoHandler takes only the binding state from the page
// (never Token, UserId or ApiDomain), names ignored fields in the log without their values, and
// reports every call, JSON or not.

#include "BridgeFixture.h"
#include "LogCapture.h"

#include "core/TRVProxy.h"
#include "platform/TRVLogs.h"
#include "web/ScriptText.h"

namespace {

class MainViewStandIn : public QObject
{
    Q_OBJECT
public:
    int shows = 0;
    // Holds the argument of each hide request in order, so a test can check there was exactly one
    // per call and read the newest one as a map.
    QList<QVariant> hides;
    Q_INVOKABLE void mrwRegistrationWindowShow() { ++shows; }
    Q_INVOKABLE void mrwRegistrationWindowHide(const QVariant &info = QVariant()) { hides << info; }
};

}  // namespace

class CloudDriveBindingTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        // Builds the bridge before the page is shown with no extra script, so app exists when the
        // tests call it.
        make();
        show(QString());
    }
};

TEST_F(CloudDriveBindingTest, RegistrationAsksTheMainViewOnlyWhenOneAnswers)
{
    js(QStringLiteral("app.RegistrationMerrow()"));  // nobody answers: nothing happens
    MainViewStandIn view;
    TRVProxy::proxyWithTarget(&view);
    js(QStringLiteral("app.RegistrationMerrow('ignored')"));
    EXPECT_EQ(view.shows, 1);
}

TEST_F(CloudDriveBindingTest, OnlyTheBindingStateComesFromThePage)
{
    // Debug logging is turned on before the catcher is installed, so the lines written during the
    // calls are captured.
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    MainViewStandIn view;
    TRVProxy::proxyWithTarget(&view);
    // Given a known value so the test can check that the page's attempt to overwrite it has no
    // effect.
    m_user->ApiDomain = QStringLiteral("https://api.example");
    struct Case { const char *text; bool binding; };
    // The cases run in order, and an unreadable entry keeps the state left by the case before it:
    // "not json" and "maybe" both stay true from the third case, while 1 reads as true and the
    // text "0" as false.
    const Case cases[] = {
        {R"({"BindingMerrow": true})", true},
        {R"({"BindingMerrow": false})", false},
        {R"({"BindingMerrow": 1, "Token": "evil-token", "UserId": "999", "ApiDomain": "https://evil.example", "IsVip": true})", true},
        {"not json", true},  // unchanged, still reported
        {R"({"BindingMerrow": "maybe"})", true},
        {R"({"BindingMerrow": "0"})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const int before = view.hides.size();
        // ScriptText::literal makes the text a JavaScript string literal, so the handler gets the
        // raw text rather than a parsed object.
        js(QStringLiteral("app.updateUserInfoHandler(%1)").arg(ScriptText::literal(QString::fromUtf8(c.text))));
        const auto u = TRVLoginManager::sharedManager().userInfo();
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->BindingMerrow, c.binding);
        // Token "tok-1" and UserId "100001" come from the fixture's logged-in user and must
        // survive every case.
        EXPECT_EQ(u->Token(), QStringLiteral("tok-1"));
        EXPECT_EQ(u->UserId, QStringLiteral("100001"));
        EXPECT_EQ(u->ApiDomain, QStringLiteral("https://api.example"));
        EXPECT_FALSE(u->IsVip);
        ASSERT_EQ(view.hides.size(), before + 1);
        EXPECT_EQ(view.hides.last().toMap().value(QStringLiteral("BindingMerrow")).toBool(), c.binding);
    }
    const QString all = log->lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("ignored: Token,UserId,ApiDomain,IsVip")) || all.contains(QStringLiteral("ApiDomain")));
    // No value of an ignored field, such as the rejected token or domain, may appear in any log
    // line.
    EXPECT_FALSE(all.contains(QStringLiteral("evil")));
    js(QStringLiteral("app.updateUserInfoHandler()"));  // bare
    // Six cases plus the bare call give seven hide requests.
    EXPECT_EQ(view.hides.size(), int(std::size(cases)) + 1);
}

TEST(UserInfoUpdateTest, ReadsOnlyTheBindingState)
{
    // Returns whether the text was a JSON object, the binding state as an optional and the names
    // of every other key.
    auto u = TRVBridgeArguments::userInfoUpdate(QStringLiteral(R"({"BindingMerrow":true,"Token":"x"})"));
    EXPECT_TRUE(u.isObject);
    EXPECT_EQ(u.BindingMerrow, std::optional<bool>(true));
    EXPECT_EQ(u.ignored, QStringList{QStringLiteral("Token")});
    EXPECT_FALSE(TRVBridgeArguments::userInfoUpdate(QStringLiteral("[true]")).isObject);
    // A null binding value leaves the optional empty, unlike false.
    EXPECT_FALSE(TRVBridgeArguments::userInfoUpdate(QStringLiteral(R"({"BindingMerrow":null})")).BindingMerrow.has_value());
}

#include "CloudDriveBindingTest.moc"
