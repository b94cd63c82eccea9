#include "platform/TlsTrust.h"

#include "platform/Bundle.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QFile>
#include <QNetworkRequest>
#include <QSslSocket>

#include <mutex>

namespace {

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
        // Setting authorities explicitly turns off Qt's on-demand loading of the system ones, so
        // the system list goes in first.
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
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
