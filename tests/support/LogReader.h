#pragma once
// Reads a log file written by the client, with the private key of the service's RSA pair: finds
// the "#QRK=" line, RSA-decrypts the per-launch key, then decrypts the message part of every
// "datetime|level|tags|message" line. Lines that are not log lines (the header) are skipped.

#include "core/AES.h"
#include "core/RsaManager.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct LogReader
{
    struct Line
    {
        QString datetime, level, tags, message;
    };
    QString error;
    QString key;
    QList<Line> lines;

    bool read(const QString &path, const QString &privatePem)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot open ") + path;
            return false;
        }
        const QStringList raw = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const EvpPkeyPtr priv = RsaManager::privateKeyFromPEM(privatePem);
        for (const QString &l : raw) {
            const int at = l.indexOf(QLatin1String("#QRK="));
            if (at < 0)
                continue;
            const auto wrapped = QByteArray::fromBase64Encoding(l.mid(at + 5).trimmed().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!wrapped)
                continue;
            const auto plain = RsaManager::decryptWithKey(priv.get(), *wrapped);
            if (plain) {
                key = QString::fromUtf8(*plain);
                break;
            }
        }
        if (key.isEmpty()) {
            error = QStringLiteral("no readable #QRK= line in ") + path;
            return false;
        }
        for (const QString &l : raw) {
            if (l.startsWith(QLatin1Char('#')))
                continue;
            const QStringList parts = l.split(QLatin1Char('|'));
            if (parts.size() != 4)
                continue;
            if (parts[3].contains(QLatin1String("#QRK=")))
                continue;  // the key line itself is written in clear
            const auto cipher =
                QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!cipher) {
                error = QStringLiteral("message is not Base64: ") + l;
                return false;
            }
            const auto plain = AES::decryptAESLogWithData(*cipher, key);
            if (!plain) {
                error = QStringLiteral("message does not decrypt: ") + l;
                return false;
            }
            lines.append({parts[0], parts[1], parts[2], QString::fromUtf8(*plain)});
        }
        return true;
    }

    QStringList messages() const
    {
        QStringList out;
        for (const Line &l : lines)
            out << l.message;
        return out;
    }
};

/// Adds a rolling file logger writing into `dir` whose files begin as the client's do (the fields
/// line, then the "#QRK=" key line once log encryption has started), so that every file can be
/// read on its own; information lines are switched on. Small `maxFileSize`s make a run roll over.
inline std::shared_ptr<RollingFileLogger> addClientFileLogger(const QString &dir, qint64 maxFileSize)
{
    RollingFileLogger::Options o;
    o.directory = dir;
    o.maxFileSize = maxFileSize;
    auto logger = std::make_shared<RollingFileLogger>(o);
    logger->setHeaderWriter([] {
        QStringList lines{QStringLiteral("#AppName=Talvorine#Fileds=datetime|level|tags|message")};
        if (!AES::logKeyLine().isEmpty())
            lines << AES::logKeyLine();
        return lines;
    });
    LogHub::addLogger(logger);
    TRVLogs::setLogDebug(true);
    return logger;
}
