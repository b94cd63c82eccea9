#pragma once
// Simple facts about the computer's network, from Linux sources (the interface list, and
// /proc/net/wireless with `iwgetid` for the Wi-Fi name). Names do not follow the Mac's interface
// names: every interface that is up counts, loopback and link-local addresses never do.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class TRVCkeckNetWork
{
public:
    struct Interface
    {
        QString name;
        bool up = false;
        bool loopback = false;
        QList<QHostAddress> addresses;
    };
    /// The interface list (tests replace it); null restores the system's.
    static void setInterfaceSource(std::function<QList<Interface>()> source);
    static QList<Interface> interfaces();

    /// True when an interface other than loopback is up with a usable address.
    static bool isAvailableNetworkType();
    /// "<interface>/ipv4" and "<interface>/ipv6" -> address text, for interfaces that are up
    /// (the last address of a family wins); nothing when empty.
    static std::optional<QVariantMap> getIPAddresses();
    /// A global IPv6 address is in use (not loopback, not link-local).
    static bool isIpv6();
    /// That address; "" when none.
    static QString getIPV6();
    /// An IPv4 address of a wired or wireless interface (the first usable one); "".
    static QString getIPAddress(bool preferIpv4 = true);
    static bool isValidatIP(const QString &text);
    /// The Wi-Fi network's name, or nothing.
    static std::optional<QString> getWiFiName();
    /// The IPv4 address of the last non-loopback interface that is up; "".
    static QString deviceIPAddress();
};
