// The update's own transport over a loopback host: the package download ends as soon as the body
// passes the offer's size (announced or not), and a body of exactly that size is taken whole.

#include "settings/TRVUpdateFlow.h"

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

TEST(UpdateTransport, TheDownloadEndsAsSoonAsTheBodyPassesTheOffersSize)
{
    TestSupport::useRealTime();
    const qint64 size = 40000;
    // With the size at 40000, a body of exactly that size succeeds whether or not Content-Length
    // is sent. One byte more fails either way. So does 2,000,000 unannounced bytes (50 × 40000),
    // which must stop without taking anything past the size.
    struct Case
    {
        const char *name;
        qint64 bodyBytes;
        bool announced;  // with a Content-Length
        bool succeeds;
    } cases[] = {
        {"exactly the size, announced", size, true, true},
        {"exactly the size, not announced", size, false, true},
        {"one byte more, announced", size + 1, true, false},
        {"one byte more, not announced", size + 1, false, false},
        {"far more, not announced", 50 * size, false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        // The body is at most 50 × 40000 = 2,000,000 bytes, well within int.
        FakeReply reply = FakeReply::file(QByteArray(int(c.bodyBytes), 'p'));
        // With no Content-Length, the transport can only notice the excess as the bytes arrive.
        reply.withoutLength = !c.announced;
        server.route(QStringLiteral("/package.deb"), reply);
        // Each case gets its own file (update-1.deb, update-2.deb, …), removed first so a leftover
        // from an earlier run cannot satisfy the existence checks.
        const QString path = QDir(TestSupport::homeDir()).filePath(QStringLiteral("update-%1.deb").arg(++n));
        QFile::remove(path);
        const std::shared_ptr<TRVUpdateTransport> transport = TRVUpdateTransport::production();
        bool done = false;
        QString error;
        qint64 mostProgress = 0;
        // The progress callback keeps the largest byte count seen. The completion callback gets an
        // empty error on success.
        transport->download(
            QUrl(server.baseUrl() + QStringLiteral("/package.deb")), path, size,
            [&](qint64 got, qint64) { mostProgress = std::max(mostProgress, got); },
            [&](const QString &e) {
                done = true;
                error = e;
            });
        // A hang fails here after 15000 ms instead of blocking the test.
        ASSERT_TRUE(spinUntil([&] { return done; }, 15000));
        if (c.succeeds) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(QFileInfo(path).size(), c.bodyBytes);
        } else {
            EXPECT_FALSE(error.isEmpty());
            // A failed download must leave no file at the destination path.
            EXPECT_FALSE(QFile::exists(path)) << "no package is left where the flow looks for it";
            EXPECT_LE(mostProgress, size) << "nothing past the size is taken";
        }
        QFile::remove(path);
    }
}
