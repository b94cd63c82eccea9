/*
 * Works out the web addresses that pages and the bridge use. The page base is a VIP user's H5
 * domain when it is a valid https address with a host; otherwise it is the configured app address,
 * or API::h5() when no config is loaded. Origin checks accept only https URLs on one of these
 * known bases. The mini-app URL is built from bundle info keys, the user's IM id and a new base64
 * uuid on each call.
 */
#include "main/TRVPageAddress.h"

#include "core/WebOrigin.h"

#include "core/Configuration.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "main/TRVBridgeArguments.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QRandomGenerator>


namespace {

QString configuredApp()
{
    // Without a loaded config, the built-in API::h5() address is used.
    const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
    return config ? config->app : API::h5();
}

QString vipH5Domain()
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // Only a VIP user's domain can count. Any failed check yields an empty string, and pageBase
    // then falls back to the configured app.
    if (!user || !user->IsVip)
        return QString();
    const QUrl u(user->H5Domain);
    if (!u.isValid() || u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || u.host().isEmpty())
        return QString();
    return user->H5Domain;
}

bool httpsOrigin(const QUrl &base, const QUrl &url)
{
    // A base with an empty host never matches, so an unparsable configured address admits no URL.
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
    // For example, base B and page p give B/win/p.
    return QStringLiteral("%1/win/%2").arg(pageBase(), pageName);
}

bool TRVPageAddress::sameOrigin(const QUrl &a, const QUrl &b)
{
    return WebOrigin::same(a, b);
}

bool TRVPageAddress::isBridgeOrigin(const QUrl &url)
{
    // Non-https URLs are refused before any origin comparison.
    if (url.scheme() != QLatin1String("https"))
        return false;
    const QString vip = vipH5Domain();
    return httpsOrigin(QUrl(configuredApp()), url) || (!vip.isEmpty() && httpsOrigin(QUrl(vip), url));
}

bool TRVPageAddress::isServiceOrigin(const QUrl &url)
{
    if (url.scheme() != QLatin1String("https"))
        return false;
    // Service origins are the bridge origins plus the API base and, for a VIP user, the user's API
    // domain.
    if (isBridgeOrigin(url) || httpsOrigin(QUrl(API::base()), url))
        return true;
    const auto user = TRVLoginManager::sharedManager().userInfo();
    return user && user->IsVip && httpsOrigin(QUrl(user->ApiDomain), url);
}

// ---------------------------------------------------------------- mini-app page

const char *const TRVPageAddress::kMiniAppBaseKey = "MINI_APP_BASE_URL";
const char *const TRVPageAddress::kMiniAppIdKey = "MINI_APP_ID";
const char *const TRVPageAddress::kMiniAppKeyKey = "MINI_APP_KEY";

namespace {

QString info(const char *key) { return Bundle::mainBundle().infoValue(QString::fromLatin1(key)).toString(); }

}  // namespace

QString TRVPageAddress::miniAppUuid()
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
    // The text is the mini-app id, an underscore and the local time to the millisecond (17
    // digits), followed by three random digits; the whole is then base64-encoded.
    QString text = QStringLiteral("%1_%2").arg(info(kMiniAppIdKey), now.toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    for (int i = 0; i < 3; ++i)
        text += QString::number(QRandomGenerator::global()->bounded(10));
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString TRVPageAddress::miniAppUrl(const QString &redirectUrl)
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // Values fill the query in order. deviceId is a new uuid on each call. The title, mobile and
    // redirect pass through TRVBridgeArguments helpers, and a signed-out user gives an empty IM id
    // as mobile.
    return QStringLiteral("%1/middle/index.html#/middlePage?pageType=0&appId=%2&appKey=%3&deviceId=%4&appTitle=%5&mobile=%6&redirectUrl=%7&uuid=%8")
        .arg(info(kMiniAppBaseKey), info(kMiniAppIdKey), info(kMiniAppKeyKey), TRVUtil::uuidString(),
             TRVBridgeArguments::miniAppTitle(Bundle::mainBundle().localizedString(QStringLiteral("AppName"))),
             TRVBridgeArguments::miniAppQueryValue(user ? user->IMId : QString()), TRVBridgeArguments::miniAppQueryValue(redirectUrl), miniAppUuid());
}
