// Link-only stand-ins for the services that the parser sources name but the fuzz targets leave
// out (logging, the settings bundle, session state). Logging does nothing; everything a target
// must never reach aborts, so a target that reaches one fails loudly instead of fuzzing a fake.

#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void unreachable(const char *what)
{
    std::fprintf(stderr, "fuzz build: %s is not part of the fuzz targets\n", what);
    std::abort();
}
}  // namespace

// ---- logging: nothing is written ----
void TRVLogs::logLevelInfo(const QString &, quint64) {}
void TRVLogs::logLevelError(const QString &, quint64) {}
void TRVLogs::setAddPwdClassName(const QString &) {}
void TRVLogs::setAddPwdClasmethod(const QString &) {}
void TRVLogs::registerEncryptor(const QString &, const QString &, Encryptor) {}

// ---- process-wide state: the fuzz process never resets ----
void Singletons::registerReset(std::function<void()>) {}

// ---- the settings bundle: the shipped Info settings, read from the source tree ----
Bundle::Bundle() = default;
Bundle::~Bundle() = default;
Bundle &Bundle::mainBundle()
{
    static Bundle bundle;
    return bundle;
}
QVariant Bundle::infoValue(const QString &key) const
{
    static const QJsonObject info = [] {
        QFile f(QStringLiteral(TRV_INFO_JSON));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }();
    return info.value(key).toVariant();
}

// ---- client utilities the user record names ----
QString TRVUtil::md5HexDigest(const QString &text)
{
    if (text.isNull())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
QString TRVUtil::uuidString()
{
    return QStringLiteral("00000000-0000-4000-8000-00000000f022");  // the fuzz device
}

// ---- session state: never reached by the targets ----
TRVLoginManager &TRVLoginManager::sharedManager() { unreachable("TRVLoginManager::sharedManager"); }
