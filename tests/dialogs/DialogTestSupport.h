#pragma once
// Shared fixture of the meeting dialog tests: the SDK bridge on the SDK stand-in in virtual time
// (as host or participant of a running meeting), the service calls of the request catalogue
// answered by a loopback server, and the interface language.

#include "../sdkbridge/BridgeTestSupport.h"

#include "FakeHttpServer.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include "core/HttpSessionFacts.h"
#include "core/ToastSink.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

namespace DialogTest {

class Fixture : public BridgeTest::BridgeFixture
{
public:
    FakeHttpServer api;

    void SetUp() override
    {
        BridgeFixture::SetUp();
        HttpSessionFacts::setApiBaseOverride(api.baseUrl());
        setLanguage(QStringLiteral("en-US"));
    }

    /// The interface language ("en-US", "zh-CN", "zh-TW") of both the texts and System::language.
    static void setLanguage(const QString &tag)
    {
        UserDefaults::standard().setObject(QStringLiteral("AppleLanguages"), QStringList{tag});
        Bundle::mainBundle().setLanguage(tag);
    }

    /// Joins meeting `number` (topic and password as given) as a participant.
    void joinMeeting(const QString &topic, const QString &password, long long number = 555000111)
    {
        if (!sdk.getAuthService()->isAuthorized())
            authorize();
        VexoSDKSimMeeting sim;
        sim.hostName = QStringLiteral("Host");
        sim.topic = topic;
        sim.password = password;
        driver.registerMeeting(number, sim);
        TRVMessageMeeting m = record(0, QStringLiteral("m-%1").arg(number), QString::number(number));
        m.Password = password;
        helper.startMeetingWithInfo(m);
        run();
        ASSERT_EQ(status(), 3u);
    }

    /// The requests the service got on `path` ("meeting/end"), as form fields.
    QList<QMap<QString, QString>> requestsTo(const QString &path) const
    {
        QList<QMap<QString, QString>> out;
        for (const FakeRequest &r : api.requests())
            if (r.path == QLatin1Char('/') + path)
                out << r.form();
        return out;
    }

    /// The requests on `path` as "k=v&k=v" lines, for failure messages.
    std::string describe(const QString &path) const
    {
        QStringList lines;
        for (const auto &form : requestsTo(path)) {
            QStringList kv;
            for (auto it = form.begin(); it != form.end(); ++it)
                if (it.key() != QLatin1String("Token") && it.key() != QLatin1String("RID"))
                    kv << it.key() + QLatin1Char('=') + it.value();
            lines << kv.join(QLatin1Char('&'));
        }
        return lines.join(QLatin1String(" | ")).toStdString();
    }

    /// Runs events and due tasks until `n` requests reached the service (a real-time guard).
    bool waitForRequests(int n)
    {
        return spinUntil([&] {
            TestSupport::scheduler().runPending();
            return api.requests().size() >= n;
        });
    }
    /// Lets the answers of sent requests arrive.
    void settle(int ms = 300)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            TestSupport::scheduler().runPending();
        }
    }
};

/// Clicks a button in its window through the window system.
inline void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QCoreApplication::processEvents();
}

/// The view in a new KQWindow shown with `run`; the window deletes itself once closed.
template <typename View>
KQWindow *inWindow(View *view, void (KQWindow::*run)() = &KQWindow::runNormal)
{
    auto *w = new KQWindow(view);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    (w->*run)();
    QCoreApplication::processEvents();
    return w;
}

}  // namespace DialogTest
