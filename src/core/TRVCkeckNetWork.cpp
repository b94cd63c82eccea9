/*
 * Reports network facts from an interface list that either the system or an installed function
 * supplies. Every query goes through interfaces(), which calls the installed function under its
 * lock when one is set and otherwise reads QNetworkInterface. The queries then filter the list by
 * up, loopback and usable(). Only getWiFiName leaves the list and asks the iwgetid tool instead.
 */
#include "core/TRVCkeckNetWork.h"

#include "platform/Singletons.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>

#include <mutex>

namespace {
struct Source
{
    // Guards fn both when it is set and when it is called. interfaces() holds the lock while the
    // source runs, so a source must not call setInterfaceSource.
    std::mutex mutex;
    std::function<QList<TRVCkeckNetWork::Interface>()> fn;
};
Source &source()
{
    static SingletonHolder<Source> holder;
    return holder.get();
}

bool usable(const QHostAddress &a)
{
    if (a.isLoopback() || a.isNull())
        return false;
    if (a.protocol() == QAbstractSocket::IPv6Protocol)
        return !a.isLinkLocal() && !a.toString().startsWith(QLatin1String("fe80"), Qt::CaseInsensitive);
    return a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLinkLocal();
}

QString text(const QHostAddress &a)
{
    QHostAddress copy = a;
    // Clearing the scope id turns "fe80::1%eth0" into "fe80::1".
    copy.setScopeId(QString());
    return copy.toString();
}
}  // namespace

void TRVCkeckNetWork::setInterfaceSource(std::function<QList<Interface>()> fn)
{
    std::lock_guard<std::mutex> lock(source().mutex);
    source().fn = std::move(fn);
}

QList<TRVCkeckNetWork::Interface> TRVCkeckNetWork::interfaces()
{
    {
        std::lock_guard<std::mutex> lock(source().mutex);
        if (source().fn)
            return source().fn();
    }
    QList<Interface> out;
    for (const QNetworkInterface &ni : QNetworkInterface::allInterfaces()) {
        Interface i;
        i.name = ni.name();
        // An interface counts as up only when it is flagged both up and running.
        i.up = ni.flags().testFlag(QNetworkInterface::IsUp) && ni.flags().testFlag(QNetworkInterface::IsRunning);
        i.loopback = ni.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &e : ni.addressEntries())
            i.addresses << e.ip();
        out << i;
    }
    return out;
}

bool TRVCkeckNetWork::isAvailableNetworkType()
{
    for (const Interface &i : interfaces())
        if (i.up && !i.loopback)
            for (const QHostAddress &a : i.addresses)
                if (usable(a))
                    return true;
    return false;
}

std::optional<QVariantMap> TRVCkeckNetWork::getIPAddresses()
{
    QVariantMap table;
    // This query keeps loopback interfaces and unfiltered addresses. A later address of the same
    // family replaces the earlier one under the same key, so eth0 with two IPv4 addresses reports
    // the second.
    for (const Interface &i : interfaces()) {
        if (!i.up)
            continue;
        for (const QHostAddress &a : i.addresses) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                table.insert(i.name + QStringLiteral("/ipv4"), text(a));
            else if (a.protocol() == QAbstractSocket::IPv6Protocol)
                table.insert(i.name + QStringLiteral("/ipv6"), text(a));
        }
    }
    if (table.isEmpty())
        return std::nullopt;
    return table;
}

QString TRVCkeckNetWork::getIPV6()
{
    for (const Interface &i : interfaces())
        if (i.up && !i.loopback)
            for (const QHostAddress &a : i.addresses)
                if (a.protocol() == QAbstractSocket::IPv6Protocol && usable(a))
                    return text(a);
    return QStringLiteral("");
}

bool TRVCkeckNetWork::isIpv6()
{
    return !getIPV6().isEmpty();
}

QString TRVCkeckNetWork::getIPAddress(bool)
{
    // The bool argument is ignored, and the first usable IPv4 address that also passes isValidatIP
    // is returned.
    for (const Interface &i : interfaces())
        if (i.up && !i.loopback)
            for (const QHostAddress &a : i.addresses)
                if (a.protocol() == QAbstractSocket::IPv4Protocol && usable(a) && isValidatIP(text(a)))
                    return text(a);
    return QStringLiteral("");
}

bool TRVCkeckNetWork::isValidatIP(const QString &t)
{
    if (t.isEmpty())
        return false;
    static const QRegularExpression re(QStringLiteral(
        "^([01]?[0-9][0-9]?|2[0-4][0-9]|25[0-5])\\.([01]?[0-9][0-9]?|2[0-4][0-9]|25[0-5])\\."
        "([01]?[0-9][0-9]?|2[0-4][0-9]|25[0-5])\\.([01]?[0-9][0-9]?|2[0-4][0-9]|25[0-5])$"));
    return re.match(t).hasMatch();
}

std::optional<QString> TRVCkeckNetWork::getWiFiName()
{
    QProcess p;
    p.start(QStringLiteral("iwgetid"), {QStringLiteral("-r")});
    // A missing tool, a run longer than two seconds, a non-zero exit or empty output each give
    // nothing.
    if (!p.waitForFinished(2000) || p.exitCode() != 0)
        return std::nullopt;
    const QString name = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString TRVCkeckNetWork::deviceIPAddress()
{
    QString last;
    for (const Interface &i : interfaces())
        if (i.up && !i.loopback)
            for (const QHostAddress &a : i.addresses)
                if (a.protocol() == QAbstractSocket::IPv4Protocol && usable(a))
                    last = text(a);
    // Every match overwrites last, so the final qualifying address wins.
    return last.isNull() ? QStringLiteral("") : last;
}
