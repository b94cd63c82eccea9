#pragma once
// Shared by the fuzz targets: a Qt core application for the process, the fixed keys the seeds are
// made with, and a check that stops the run with a message (a finding).

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace FuzzSupport {

/// One QCoreApplication for the whole run (some Qt classes want one).
inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

/// Aborts with `what` when `ok` is false: libFuzzer then saves the input as a finding.
inline void check(bool ok, const char *what, const QByteArray &detail = QByteArray())
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.left(2000).constData());
    std::abort();
}

/// The bytes of the input as a QByteArray (a copy: libFuzzer's buffer is read-only).
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

/// What a reply's "Code" must read as, written here apart from the client's reader so that a
/// target states the promise instead of repeating the code: a JSON number without a fraction, or
/// a text of at most 18 digits with an optional sign, from -2^53 to 2^53; nothing for everything
/// else (missing, null, true/false, 0.4, "x", " 1", an object).
inline std::optional<qint64> expectedCode(const QJsonValue &v)
{
    constexpr double kLimit = 9007199254740992.0;  // 2^53
    if (v.isDouble()) {
        // Qt keeps a JSON integer that fits 64 bits exactly (its double may round into range).
        const QVariant exact = v.toVariant();
        if (exact.type() == QVariant::LongLong || exact.type() == QVariant::Int) {
            const qint64 n = exact.toLongLong();
            if (n > qint64(kLimit) || n < -qint64(kLimit))
                return std::nullopt;
            return n;
        }
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) <= kLimit)
            return qint64(d);
        return std::nullopt;
    }
    if (!v.isString())
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("\\A[+-]?[0-9]{1,18}\\z"));
    const QString s = v.toString();
    if (!digits.match(s).hasMatch())
        return std::nullopt;
    const qint64 n = s.toLongLong();
    if (n > qint64(kLimit) || n < -qint64(kLimit))
        return std::nullopt;
    return n;
}

/// The key of the log seeds (16 letters and digits, like the per-launch key).
inline QString logKey() { return QStringLiteral("Fuzz0Log0Key0abc"); }

}  // namespace FuzzSupport
