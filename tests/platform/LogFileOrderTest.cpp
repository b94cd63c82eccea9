// The rolling file logger lists its files oldest first, also when several share one time stamp.

#include "TestSupport.h"

#include "platform/FileLogger.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(LogFileOrderTest, CounterFilesFollowTheirBaseNameInNumericOrder)
{
    QTemporaryDir dir;
    // The files are created out of order: one file from an earlier stamp, then the bare name and
    // the counters 1, 2 and 10 for a later stamp. A plain text sort would put 10 before 2 and the
    // counter files before the bare name.
    const QStringList names{QStringLiteral("T 2024-01-01--00-00-00-000 10.log"), QStringLiteral("T 2024-01-01--00-00-00-000.log"),
                            QStringLiteral("T 2024-01-01--00-00-00-000 2.log"), QStringLiteral("T 2023-12-31--00-00-00-000 1.log"),
                            QStringLiteral("T 2024-01-01--00-00-00-000 1.log")};
    for (const QString &n : names) {
        QFile f(dir.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Only the directory and base name are set; the logger lists files that were already in the
    // directory.
    RollingFileLogger::Options o;
    o.directory = dir.path();
    o.baseName = QStringLiteral("T");
    RollingFileLogger logger(o);
    QStringList got;
    for (const QString &p : logger.logFiles())
        got << QFileInfo(p).fileName();
    // Expected order: stamps ascending, and within one stamp the bare name first, then the
    // counters compared as numbers (1, 2, 10).
    EXPECT_EQ(got, (QStringList{QStringLiteral("T 2023-12-31--00-00-00-000 1.log"), QStringLiteral("T 2024-01-01--00-00-00-000.log"),
                                QStringLiteral("T 2024-01-01--00-00-00-000 1.log"), QStringLiteral("T 2024-01-01--00-00-00-000 2.log"),
                                QStringLiteral("T 2024-01-01--00-00-00-000 10.log")}));
}
