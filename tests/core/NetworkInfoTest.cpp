// Network facts from an injected interface list.

#include "TestSupport.h"

#include "core/TRVCkeckNetWork.h"

#include <gtest/gtest.h>

namespace {

using I = TRVCkeckNetWork::Interface;

// Installs a source returning a copy of the given list on every call; the lambda holds the list by
// value, so the list outlives this call and stays in effect until the next use.
void use(QList<I> list)
{
    TRVCkeckNetWork::setInterfaceSource([list] { return list; });
}

// Loopback addresses and the fe80:: link-local address are not counted: no IPv6, no device address
// and no usable network.
TEST(NetworkInfoTest, LoopbackAndLinkLocalNeverCount)
{
    use({I{QStringLiteral("lo"), true, true, {QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("::1"))}},
         I{QStringLiteral("eth0"), true, false, {QHostAddress(QStringLiteral("fe80::1"))}}});
    EXPECT_FALSE(TRVCkeckNetWork::isIpv6());
    EXPECT_EQ(TRVCkeckNetWork::getIPV6(), QStringLiteral(""));
    EXPECT_FALSE(TRVCkeckNetWork::isAvailableNetworkType());
    EXPECT_EQ(TRVCkeckNetWork::deviceIPAddress(), QStringLiteral(""));
}

TEST(NetworkInfoTest, BothFamiliesOfAnInterfaceAreListed)
{
    // The second field is the up flag; the interface marked down adds no entries to the table.
    use({I{QStringLiteral("enp3s0"), true, false,
           {QHostAddress(QStringLiteral("192.168.1.10")), QHostAddress(QStringLiteral("2001:db8::5"))}},
         I{QStringLiteral("wlp2s0"), false, false, {QHostAddress(QStringLiteral("10.0.0.9"))}}});
    // Table entries are keyed "name/ipv4" and "name/ipv6", so one interface can list both
    // families.
    const auto table = TRVCkeckNetWork::getIPAddresses();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->value(QStringLiteral("enp3s0/ipv4")).toString(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(table->value(QStringLiteral("enp3s0/ipv6")).toString(), QStringLiteral("2001:db8::5"));
    EXPECT_FALSE(table->contains(QStringLiteral("wlp2s0/ipv4")));  // down
    EXPECT_TRUE(TRVCkeckNetWork::isIpv6());
    EXPECT_EQ(TRVCkeckNetWork::getIPV6(), QStringLiteral("2001:db8::5"));
    EXPECT_EQ(TRVCkeckNetWork::getIPAddress(), QStringLiteral("192.168.1.10"));
    EXPECT_TRUE(TRVCkeckNetWork::isAvailableNetworkType());
}

TEST(NetworkInfoTest, NoInterfaceUp)
{
    // With no interface the table is an empty optional rather than an empty map, and getIPAddress
    // gives "".
    use({});
    EXPECT_FALSE(TRVCkeckNetWork::getIPAddresses().has_value());
    EXPECT_EQ(TRVCkeckNetWork::getIPAddress(), QStringLiteral(""));
}

TEST(NetworkInfoTest, DottedQuadCheck)
{
    EXPECT_TRUE(TRVCkeckNetWork::isValidatIP(QStringLiteral("192.168.1.10")));
    // Refused: an octet over 255, three parts, empty text, a trailing space and letters.
    for (const char *bad : {"256.1.1.1", "1.2.3", "", "1.2.3.4 ", "a.b.c.d"})
        EXPECT_FALSE(TRVCkeckNetWork::isValidatIP(QString::fromLatin1(bad))) << bad;
}

}  // namespace
