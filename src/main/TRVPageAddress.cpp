#include "main/TRVPageAddress.h"

#include "core/WebOrigin.h"

#include "core/Configuration.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"

namespace {

QString configuredApp()
{
    const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
    return config ? config->app : API::h5();
}

QString vipH5Domain()
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    if (!user || !user->IsVip)
        return QString();
    const QUrl u(user->H5Domain);
    if (!u.isValid() || u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || u.host().isEmpty())
        return QString();
    return user->H5Domain;
}

bool httpsOrigin(const QUrl &base, const QUrl &url)
{
    return !base.host().isEmpty() && base.scheme() == QLatin1String("https") && TRVPageAddress::sameOrigin(base, url);
}

}  // namespace

QString TRVPageAddress::pageBase()
{
    const QString vip = vipH5Domain();
    return vip.isEmpty() ? configuredApp() : vip;
}

QString TRVPageAddress::pageUrl(const QString &pageName)
{
    return QStringLiteral("%1/win/%2").arg(pageBase(), pageName);
}

bool TRVPageAddress::sameOrigin(const QUrl &a, const QUrl &b)
{
    return WebOrigin::same(a, b);
}

bool TRVPageAddress::isBridgeOrigin(const QUrl &url)
{
    if (url.scheme() != QLatin1String("https"))
        return false;
    const QString vip = vipH5Domain();
    return httpsOrigin(QUrl(configuredApp()), url) || (!vip.isEmpty() && httpsOrigin(QUrl(vip), url));
}

bool TRVPageAddress::isServiceOrigin(const QUrl &url)
{
    if (url.scheme() != QLatin1String("https"))
        return false;
    if (isBridgeOrigin(url) || httpsOrigin(QUrl(API::base()), url))
        return true;
    const auto user = TRVLoginManager::sharedManager().userInfo();
    return user && user->IsVip && httpsOrigin(QUrl(user->ApiDomain), url);
}
