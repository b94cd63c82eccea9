// The tools' endpoints: the network detection tool's public-address request and latency probes,
// and the real-name authentication code of the sign-in pages' dialog.
//
//   POST /api/tools/getInternetIP    Data = the public address (default "127.0.0.1")
//   GET  /access/rest/v200/token     latency probes: 200 "ok" (not JSON), counted per path
//   GET  /checkhealth
//   GET  /app/h5-api/delay
//   GET  /                           (the messaging cloud's root)
//   POST /v20/config/getConfig
//   POST /api/user/GetIdVerifyQrCode Data = "data:image/bmp;base64,..." a new QR-like picture
//                                    (a new code per request; not scannable)
//   POST /__control/tools            internetIp: what "tools/getInternetIP" answers
//   GET  /__control/tools            {"internetIp", "probeHits": {path: n}, "verifyCodes": n}
// Every endpoint honours /__control/fault (probes by their address path, e.g. "checkhealth").

#include "Faults.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QCryptographicHash>
#include <QJsonObject>

namespace {

void putLe(QByteArray &b, quint32 v, int n)
{
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

/// A 29 x 29-module picture in the look of a QR code (three finder squares, modules from the
/// SHA-256 of `seed`), 6 pixels a module with a 4-module quiet zone, as a 24-bit BMP.
QByteArray verifyPicture(const QByteArray &seed)
{
    constexpr int kModules = 29, kQuiet = 4, kScale = 6;
    constexpr int kSide = (kModules + 2 * kQuiet) * kScale;
    QByteArray bits;
    for (int i = 0; bits.size() * 8 < kModules * kModules; ++i)
        bits += QCryptographicHash::hash(seed + QByteArray::number(i), QCryptographicHash::Sha256);
    auto finder = [](int x, int y, int ox, int oy) -> int {
        const int dx = x - ox, dy = y - oy;
        if (dx < 0 || dy < 0 || dx > 6 || dy > 6)
            return -1;
        const int ring = std::min(std::min(dx, dy), std::min(6 - dx, 6 - dy));
        return ring == 1 ? 0 : 1;
    };
    auto dark = [&](int x, int y) {
        for (const auto &o : {std::pair<int, int>{0, 0}, {kModules - 7, 0}, {0, kModules - 7}}) {
            const int f = finder(x, y, o.first, o.second);
            if (f >= 0)
                return f == 1;
        }
        const int n = y * kModules + x;
        return (bits[n / 8] >> (n % 8) & 1) != 0;
    };
    const int rowBytes = (kSide * 3 + 3) & ~3;
    QByteArray b;
    b.append("BM");
    putLe(b, 54 + rowBytes * kSide, 4);
    putLe(b, 0, 4);
    putLe(b, 54, 4);
    putLe(b, 40, 4);
    putLe(b, kSide, 4);
    putLe(b, kSide, 4);
    putLe(b, 1, 2);
    putLe(b, 24, 2);
    for (int v : {0, rowBytes * kSide, 2835, 2835, 0, 0})
        putLe(b, quint32(v), 4);
    for (int py = kSide - 1; py >= 0; --py) {  // bottom-up rows
        for (int px = 0; px < kSide; ++px) {
            const int mx = px / kScale - kQuiet, my = py / kScale - kQuiet;
            const bool on = mx >= 0 && my >= 0 && mx < kModules && my < kModules && dark(mx, my);
            putLe(b, on ? 0x000000 : 0xFFFFFF, 3);
        }
        b.append(QByteArray(rowBytes - kSide * 3, '\0'));
    }
    return b;
}

}  // namespace

void registerToolRoutes(Router &router, ServiceState &state)
{
    router.api(QStringLiteral("tools/getInternetIP"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            return DevResponse::success(state.with([](ServiceData &d) { return d.tools.internetIp; }));
        });
    });

    auto probe = [&state](const QString &path) {
        return [&state, path](const DevRequest &r) {
            return withFault(state, r, [&] {
                state.with([&](ServiceData &d) {
                    d.tools.probeHits.insert(path, d.tools.probeHits.value(path).toInt() + 1);
                    return 0;
                });
                return DevResponse::text("ok", 200);
            });
        };
    };
    for (const char *path : {"/access/rest/v200/token", "/checkhealth", "/app/h5-api/delay", "/"})
        router.get(QString::fromLatin1(path), probe(QString::fromLatin1(path)));
    router.post(QStringLiteral("/v20/config/getConfig"), probe(QStringLiteral("/v20/config/getConfig")));

    router.api(QStringLiteral("user/GetIdVerifyQrCode"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const int n = state.with([](ServiceData &d) { return ++d.tools.verifyCodes; });
            const QByteArray seed = "verify-" + QByteArray::number(n);
            return DevResponse::success(QStringLiteral("data:image/bmp;base64,") +
                                        QString::fromLatin1(verifyPicture(seed).toBase64()));
        });
    });

    router.post(QStringLiteral("/__control/tools"), [&state](const DevRequest &r) {
        const QString ip = r.field(QStringLiteral("internetIp")).trimmed().left(64);
        if (r.hasField(QStringLiteral("internetIp")))
            state.with([&](ServiceData &d) { d.tools.internetIp = ip; return 0; });
        return DevResponse::json(QJsonObject{{QStringLiteral("internetIp"), ip}});
    });
    router.get(QStringLiteral("/__control/tools"), [&state](const DevRequest &) {
        return DevResponse::json(state.with([](ServiceData &d) {
            return QJsonObject{{QStringLiteral("internetIp"), d.tools.internetIp},
                               {QStringLiteral("probeHits"), d.tools.probeHits},
                               {QStringLiteral("verifyCodes"), d.tools.verifyCodes}};
        }));
    });
}
