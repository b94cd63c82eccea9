// The update check and its package:
//   POST /api/config/newVersionCheck  records the check's fields and answers what
//                                     /__control/update set (no offer by default: Code 600)
//   GET  /update/talvorine.deb        the offered package (deterministic bytes of "bytes" size)
//   POST /__control/update            sets the offer; each field optional, unknown values refused
//                                     with 400 and nothing changed:
//       reply      offer | forced | none (Code 600) | code (Code `code`, default 500)
//       version    newer | equal | older (than the check's AppVersion) | a version text
//       md5        upper | lower | wrong | absent
//       package    good | tampered (one byte changed after hashing and signing)
//       signature  good | bad (a valid signature over other contents) | absent
//       size       right | wrong (Size one more than the package's bytes)
//       scheme     https | http (the offer's Url)
//       bytes      the package's size (1 to 64 MiB, default 64 KiB)
//   GET  /__control/update            {the settings, "checks": [fields], "downloads": n,
//                                      "publicKey": Base64 of the raw public key}
// The offer's "Signature" is the Base64 Ed25519 signature (UpdateSigner) over
// "talvorine-update-v1\n" + Version + "\n" + Size + "\n" + SHA-256 hex + "\n" of the good
// package. Both service paths honour /__control/fault ("config/newversioncheck",
// "update/talvorine.deb").

#include "Faults.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QVersionNumber>

namespace {

const char kPackagePath[] = "/update/talvorine.deb";

QByteArray packageBytes(const QString &version, qint64 size)
{
    QByteArray b;
    b.reserve(int(size));
    b += "!<arch>\n";
    const QByteArray seed = "talvorine " + version.toUtf8() + " package\n";
    while (b.size() < size)
        b += seed;
    b.truncate(int(size));
    return b;
}

/// One step above or below `running` ("1.0.0" -> "1.0.1" / "0.9999.0"-like: the last non-zero
/// part lowered, the parts after it raised to 9999).
QString relativeVersion(const QString &running, int direction)
{
    QVector<int> parts = QVersionNumber::fromString(running).segments();
    if (parts.isEmpty())
        parts = {1, 0, 0};
    if (direction > 0) {
        ++parts.last();
    } else {
        int i = parts.size() - 1;
        while (i >= 0 && parts[i] == 0)
            --i;
        if (i < 0)
            return QStringLiteral("0");  // nothing is below 0.0.0: offer the same
        --parts[i];
        for (int j = i + 1; j < parts.size(); ++j)
            parts[j] = 9999;
    }
    return QVersionNumber(parts).toString();
}

QString offeredVersion(const UpdateData &u, const QString &running)
{
    if (u.version == QLatin1String("newer"))
        return relativeVersion(running, 1);
    if (u.version == QLatin1String("older"))
        return relativeVersion(running, -1);
    if (u.version == QLatin1String("equal"))
        return running.isEmpty() ? QStringLiteral("1.0.0") : running;
    return u.version;
}

const QStringList kChoices[] = {
    {QStringLiteral("reply"), QStringLiteral("offer"), QStringLiteral("forced"), QStringLiteral("none"), QStringLiteral("code")},
    {QStringLiteral("md5"), QStringLiteral("upper"), QStringLiteral("lower"), QStringLiteral("wrong"), QStringLiteral("absent")},
    {QStringLiteral("package"), QStringLiteral("good"), QStringLiteral("tampered")},
    {QStringLiteral("signature"), QStringLiteral("good"), QStringLiteral("bad"), QStringLiteral("absent")},
    {QStringLiteral("size"), QStringLiteral("right"), QStringLiteral("wrong")},
    {QStringLiteral("scheme"), QStringLiteral("https"), QStringLiteral("http")},
};

QJsonObject settingsOf(const UpdateData &u)
{
    return {{QStringLiteral("reply"), u.reply},         {QStringLiteral("code"), u.code},
            {QStringLiteral("version"), u.version},     {QStringLiteral("md5"), u.md5},
            {QStringLiteral("package"), u.package},     {QStringLiteral("signature"), u.signature},
            {QStringLiteral("size"), u.size},           {QStringLiteral("scheme"), u.scheme},
            {QStringLiteral("bytes"), double(u.bytes)}};
}

}  // namespace

void registerUpdateRoutes(Router &router, ServiceState &state)
{
    std::shared_ptr<const UpdateSigner> signer = state.context().updateSigner;
    if (!signer)
        signer = UpdateSigner::generate();

    router.api(QStringLiteral("config/newVersionCheck"), [&state, signer](const DevRequest &r) {
        return withFault(state, r, [&] {
            QJsonObject fields;
            for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it)
                fields.insert(it.key(), Router::isSecretKey(it.key()) ? QStringLiteral("<redacted>") : it.value().left(256));
            const UpdateData u = state.with([&](ServiceData &d) {
                d.update.checks.append(fields);
                while (d.update.checks.size() > UpdateData::kMaxChecks)
                    d.update.checks.removeFirst();
                return d.update;
            });
            if (u.reply == QLatin1String("none"))
                return DevResponse::envelope(600, QStringLiteral("no new version"));
            if (u.reply == QLatin1String("code"))
                return DevResponse::envelope(u.code, QStringLiteral("check refused"));
            const QString version = offeredVersion(u, r.field(QStringLiteral("AppVersion")));
            const QByteArray package = packageBytes(version, u.bytes);
            const QByteArray sha = QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex();
            QByteArray md5 = QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex();
            md5 = u.md5 == QLatin1String("upper") ? md5.toUpper() : md5;
            if (u.md5 == QLatin1String("wrong"))
                md5 = QByteArray(32, '0');
            const qint64 size = u.bytes + (u.size == QLatin1String("wrong") ? 1 : 0);
            QJsonObject data{
                {QStringLiteral("Version"), version},
                {QStringLiteral("Name"), QStringLiteral("Talvorine ") + version},
                {QStringLiteral("Size"), double(size)},
                {QStringLiteral("Url"), u.scheme + QStringLiteral("://") + state.context().hostPort() + QLatin1String(kPackagePath)
                                            + QStringLiteral("?v=") + version},
                {QStringLiteral("ForcedUpgrade"), u.reply == QLatin1String("forced")},
                {QStringLiteral("Descriptions"), QJsonArray{QStringLiteral("Faster sign-in."), QStringLiteral("Fixes.")}},
            };
            if (u.md5 != QLatin1String("absent"))
                data.insert(QStringLiteral("MD5"), QString::fromLatin1(md5));
            if (u.signature != QLatin1String("absent")) {
                // "bad": a valid signature, but over another package's contents.
                const QByteArray signedSha = u.signature == QLatin1String("bad") ? QByteArray(64, 'f') : sha;
                data.insert(QStringLiteral("Signature"),
                            QString::fromLatin1(signer->signBase64(UpdateSigner::offerMessage(version, size, signedSha))));
            }
            return DevResponse::success(data);
        });
    });

    router.get(QLatin1String(kPackagePath), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const UpdateData u = state.with([](ServiceData &d) {
                ++d.update.downloads;
                return d.update;
            });
            QByteArray package = packageBytes(r.field(QStringLiteral("v"), QStringLiteral("1.0.1")).left(64), u.bytes);
            if (u.package == QLatin1String("tampered") && !package.isEmpty())
                package[package.size() / 2] = char(package.at(package.size() / 2) ^ 0x20);
            return DevResponse::text(package, 200, "application/vnd.debian.binary-package");
        });
    });

    router.post(QStringLiteral("/__control/update"), [&state](const DevRequest &r) {
        UpdateData next = state.with([](ServiceData &d) { return d.update; });
        for (const QStringList &choice : kChoices) {
            const QString &name = choice.first();
            if (!r.hasField(name))
                continue;
            const QString value = r.field(name);
            if (!choice.mid(1).contains(value))
                return DevResponse::json({{QStringLiteral("error"), QStringLiteral("bad %1: %2").arg(name, value.left(64))}}, 400);
            if (name == QLatin1String("reply")) next.reply = value;
            else if (name == QLatin1String("md5")) next.md5 = value;
            else if (name == QLatin1String("package")) next.package = value;
            else if (name == QLatin1String("signature")) next.signature = value;
            else if (name == QLatin1String("size")) next.size = value;
            else next.scheme = value;
        }
        bool ok = true;
        if (r.hasField(QStringLiteral("code"))) {
            next.code = r.field(QStringLiteral("code")).toInt(&ok);
            if (!ok)
                return DevResponse::json({{QStringLiteral("error"), QStringLiteral("bad code")}}, 400);
        }
        if (r.hasField(QStringLiteral("bytes"))) {
            next.bytes = r.field(QStringLiteral("bytes")).toLongLong(&ok);
            if (!ok || next.bytes < 1 || next.bytes > (64LL << 20))
                return DevResponse::json({{QStringLiteral("error"), QStringLiteral("bad bytes")}}, 400);
        }
        if (r.hasField(QStringLiteral("version"))) {
            const QString v = r.field(QStringLiteral("version")).trimmed();
            int end = 0;
            const bool named = v == QLatin1String("newer") || v == QLatin1String("older") || v == QLatin1String("equal");
            if (!named && (QVersionNumber::fromString(v, &end).isNull() || end != v.size() || v.size() > 32))
                return DevResponse::json({{QStringLiteral("error"), QStringLiteral("bad version")}}, 400);
            next.version = v;
        }
        const QJsonObject settings = state.with([&](ServiceData &d) {
            next.checks = d.update.checks;
            next.downloads = d.update.downloads;
            d.update = next;
            return settingsOf(next);
        });
        return DevResponse::json(settings);
    });
    router.get(QStringLiteral("/__control/update"), [&state, signer](const DevRequest &) {
        return DevResponse::json(state.with([&](ServiceData &d) {
            QJsonObject o = settingsOf(d.update);
            o.insert(QStringLiteral("checks"), d.update.checks);
            o.insert(QStringLiteral("downloads"), d.update.downloads);
            o.insert(QStringLiteral("publicKey"), QString::fromLatin1(signer->publicKeyBase64()));
            return o;
        }));
    });
}
