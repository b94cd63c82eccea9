// The network detection window against devservice: each fault kind on one probe address, or on
// "tools/getInternetIP", fails that row only; the other rows measure as usual. Virtual time: the
// clock moves a little on every turn of the event loop, so an answered request measures more
// than 0 ms, and a delayed answer's time-out is one explicit step once the request is out.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"

#include "platform/VirtualTime.h"
#include "settings/TRVNetworkDetectionService.h"
#include "settings/TRVNetworkDetectionWindowController.h"

#include <QPointer>

namespace {

constexpr char kPending[] = "pending";

class NetworkDetectionE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        readConfigInEnglish();
    }
    void TearDown() override
    {
        delete window.data();
        DevserviceFixture::TearDown();
    }
    TRVNetworkDetectionFinishView *rows() const { return window->finishView(); }
    /// Whether every row but `except` (a probe index, or -1 for the public address) has its value.
    bool othersDone(int except) const
    {
        for (int i = 0; i < TRVNetworkDetectionService::probes().size(); ++i) {
            if (i != except && rows()->probeView(i)->valueStr().isEmpty())
                return false;
        }
        return except == -1 || rows()->extranetIPView()->valueStr() != QLatin1String(kPending);
    }

    QPointer<TRVNetworkDetectionWindowController> window;
};

}  // namespace

TEST_F(NetworkDetectionE2E, EachFaultKindFailsItsOwnRowOnly)
{
    if (setUpStopped())
        return;
    const auto &probes = TRVNetworkDetectionService::probes();
    struct Kind
    {
        const char *name;
        QList<QPair<QString, QString>> fields;
        bool probeFails;  // a 2xx answer counts whatever its body, as designed
        bool delayed;
    };
    const QList<Kind> kinds = {
        {"error status", {{"kind", "error"}, {"status", "503"}, {"count", "10"}}, true, false},
        {"malformed reply", {{"kind", "malformed"}, {"count", "10"}}, false, false},
        {"dropped connection", {{"kind", "drop"}, {"count", "10"}}, true, false},  // Qt sends once more after a drop
        {"delay past the time-out", {{"kind", "delay"}, {"ms", "30000"}, {"count", "5"}}, true, true},
    };
    // The faulted address per row: the probes' own paths ("/" is the root alone), then the public address.
    QStringList targets;
    for (const auto &p : probes)
        targets << (QLatin1String(p.path).isEmpty() ? QStringLiteral("/") : QString::fromLatin1(p.path));
    targets << QStringLiteral("tools/getInternetIP");

    for (const Kind &kind : kinds) {
        for (int t = 0; t < targets.size(); ++t) {
            const int probe = t < probes.size() ? t : -1;
            SCOPED_TRACE(std::string(kind.name) + " on " + targets[t].toStdString());
            resetService();  // also ends an earlier delay's pause and clears what a case left
            auto fields = kind.fields;
            fields.append({QStringLiteral("path"), targets[t]});
            ASSERT_TRUE(controlJson(QStringLiteral("fault"), fields).value(QStringLiteral("ok")).toBool());
            QString key = targets[t].toLower();  // devservice's key of the fault
            while (key.size() > 1 && key.startsWith(QLatin1Char('/')))
                key.remove(0, 1);

            delete window.data();
            window = new TRVNetworkDetectionWindowController;
            rows()->setExtranetIPDelay(QLatin1String(kPending));
            window->startDetection();
            int advanced = 0;
            const bool finished = spinUntil([&] {
                TestSupport::clock().advance(5);  // an answered request measures more than 0 ms
                TestSupport::scheduler().runPending();
                // A held request times out only once every other row is in, so no other request
                // is under way when the 10 s pass.
                if (kind.delayed && othersDone(probe) && faultsServed(key) > advanced) {
                    ++advanced;
                    // Past the probes' 10 s and the public address's 30 s (the client's usual time-out).
                    TestSupport::scheduler().advance(31000);
                }
                return !window->isRunning() && rows()->extranetIPView()->valueStr() != QLatin1String(kPending);
            }, 60000);
            ASSERT_TRUE(finished);
            for (int i = 0; i < probes.size(); ++i) {
                const bool fails = i == probe && kind.probeFails;
                EXPECT_EQ(rows()->probeView(i)->valueStr() == QLatin1String("0ms"), fails)
                    << probes[i].tag << ": " << rows()->probeView(i)->valueStr().toStdString();
            }
            EXPECT_EQ(rows()->extranetIPView()->valueStr(), probe == -1 ? QString() : QStringLiteral("127.0.0.1"));
        }
    }
    resetService();
}
