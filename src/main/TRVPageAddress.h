#pragma once
// The one rule for the service's page addresses, and which origins may see the script bridge.
//
// Page address: "<base>/win/<name>". The base is the signed-in user's H5Domain when the user is a
// VIP and that address is https; otherwise (no user, not a VIP, an empty or non-https H5Domain)
// the configuration's `app` page address. Bridge origins: the https origins (scheme, host, port)
// of those two bases; nothing else ever gets `app`.

#include <QString>
#include <QUrl>

class TRVPageAddress
{
public:
    static QString pageBase();
    static QString pageUrl(const QString &pageName);
    /// True when `url` is https on the configured page origin or on a VIP's https H5Domain.
    static bool isBridgeOrigin(const QUrl &url);
    /// True when `url` is https on the origin of the page base or the API base (the hosts that may
    /// receive the session token).
    static bool isServiceOrigin(const QUrl &url);
    /// Same scheme, host (any case) and port (default ports filled in): WebOrigin::same.
    static bool sameOrigin(const QUrl &a, const QUrl &b);

    // ---- the operator's mini-app page (cloud-drive binding) ----
    /// Info settings: the mini-app page's base address, the platform's application id and its
    /// application key (a secret: never logged).
    static const char *const kMiniAppBaseKey;  // "MINI_APP_BASE_URL"
    static const char *const kMiniAppIdKey;    // "MINI_APP_ID"
    static const char *const kMiniAppKeyKey;   // "MINI_APP_KEY"
    /// The mini-app page that binds a cloud-drive account and returns to `redirectUrl`:
    /// "<base>/middle/index.html#/middlePage?pageType=0&appId=&appKey=&deviceId=&appTitle=
    /// &mobile=&redirectUrl=&uuid=" with the settings, the device id, the product name
    /// (TRVBridgeArguments::miniAppTitle), the user's IMId, the address (miniAppQueryValue) and a
    /// fresh uuid.
    static QString miniAppUrl(const QString &redirectUrl);
    /// A fresh request id: Base64 of "<appId>_<local time yyyyMMddHHmmssSSS><three random digits>".
    static QString miniAppUuid();
};
