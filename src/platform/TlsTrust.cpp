#include "platform/TlsTrust.h"

#include "platform/Bundle.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QFile>
#include <QNetworkRequest>
#include <QSslSocket>

#include <mutex>

namespace {

/// Qt's default configuration as it was before the extra authorities joined it. A reset of the
/// singletons (tests) puts it back; nothing else does (at the process's exit Qt's own state may be
/// gone already).
QSslConfiguration *&qtDefaultBefore()
{
    static QSslConfiguration *before = nullptr;  // kept for the process's life
    return before;
}

void rememberQtDefault()
{
    if (qtDefaultBefore())
        return;
    qtDefaultBefore() = new QSslConfiguration(QSslConfiguration::defaultConfiguration());
    Singletons::registerReset([] {
        if (QSslConfiguration *before = qtDefaultBefore())
            QSslConfiguration::setDefaultConfiguration(*before);
    });
}

struct TlsTrustCache
{
    std::mutex mutex;
    bool built = false;
    QSslConfiguration configuration;
    QList<QSslCertificate> extra;
    QString error;

    void build()
    {
        configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);

        const QString path = Bundle::mainBundle().infoValue(QLatin1String(TlsTrust::kExtraCaFileKey)).toString().trimmed();
        if (path.isEmpty())
            return;  // System authorities only (loaded by Qt on demand).
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read the extra CA file %1: %2").arg(path, file.errorString());
        } else {
            const QList<QSslCertificate> certs = QSslCertificate::fromData(file.read(1 << 20), QSsl::Pem);
            for (const QSslCertificate &c : certs) {
                if (!c.isNull())
                    extra.append(c);
            }
            if (extra.isEmpty())
                error = QStringLiteral("the extra CA file %1 holds no PEM certificate").arg(path);
        }
        if (!error.isEmpty()) {
            TRVLogs::logLevelError(error, TRVLogs::TagError);
            return;
        }
        // Qt finds the system authorities on demand during a handshake (by their hash, in the
        // system's certificate folders) for as long as no configuration's list has been set: a
        // configuration whose list is set or added to trusts only that list, so the system's
        // would have to be parsed up front, every one of them (100-170 ms of the thread that first
        // sends a request, the main thread). Qt's process-wide default takes additions and keeps
        // the on-demand lookup, so the extra authorities join it there.
        rememberQtDefault();
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QSslSocket::addDefaultCaCertificates(extra);
        QT_WARNING_POP
        configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        TRVLogs::logLevelInfo(QStringLiteral("trusting %1 extra CA certificate(s) from %2").arg(extra.size()).arg(path),
                              TRVLogs::TagStartup);
    }
};

TlsTrustCache &cache()
{
    static SingletonHolder<TlsTrustCache> holder;
    TlsTrustCache &c = holder.get();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.built) {
        c.build();
        c.built = true;
    }
    return c;
}

}  // namespace

QSslConfiguration TlsTrust::clientConfiguration()
{
    TlsTrustCache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.configuration;
}

void TlsTrust::apply(QNetworkRequest &request) { request.setSslConfiguration(clientConfiguration()); }

QList<QSslCertificate> TlsTrust::extraCaCertificates()
{
    TlsTrustCache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.extra;
}

QString TlsTrust::extraCaError()
{
    TlsTrustCache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.error;
}
