#pragma once
// The user's proxy on the client's own channels besides its HTTP requests (which read the stored
// record for every request): the web views' shared network (CustomHTTPProtocol) and the meeting
// SDK's network service.
//
// Applied whenever the user's proxy is applied (TRVNetworkService::setwebproxyWith) and cleared
// when it is switched off (offWebproxy), whether or not the computer-wide proxy can be changed:
// the client's own traffic follows the user's choice on every desktop. At start-up, applyStored()
// applies the stored record when "UseProxy" is on.
//
// The SDK learns only "host:port"; when its proxy asks for credentials, the stored record is read
// again and its user and password answer that request alone (a request with nothing to answer
// is cancelled, never left waiting).

#include "core/TRVProxyInfo.h"

#include <optional>

class TRVClientProxy
{
public:
    /// Web views and SDK through `info` (nothing happens for a record without a usable proxy).
    static void apply(const TRVProxyInfo &info);
    /// Web views and SDK direct again.
    static void clear();
    /// "UseProxy" on and a usable stored record: apply it; otherwise clear.
    static void applyStored();

    /// The SDK part: a record with an empty server changes nothing; otherwise the SDK's network
    /// service gets "server:port" with automatic detection off, and its credential requests are
    /// answered from the stored record. False when the SDK refused the settings.
    static bool setVexoProxy(const TRVProxyInfo &info);
    /// The web part: no record only logs "setWebViewProxy is nill".
    static void setWebViewProxy(const std::optional<TRVProxyInfo> &info);
};
