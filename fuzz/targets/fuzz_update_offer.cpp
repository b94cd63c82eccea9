// The "config/newVersionCheck" reply into the update offer (TRVUpdateOffer::read).
// Input: the first line is the running version, the rest the reply JSON.

#include "FuzzSupport.h"

#include "settings/TRVSettingReplies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

// Splits the input at its first newline: "2.1\n{...}" gives the running version "2.1" and the
// reply "{...}". With no newline the whole input is the reply and the running version is empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const int newline = input.indexOf('\n');
    const QString running = QString::fromUtf8(newline < 0 ? QByteArray() : input.left(newline));
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);
    // A body that is not a JSON object yields an empty object, so malformed replies still reach
    // read.
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    const TRVUpdateOffer r = TRVUpdateOffer::read(reply, running);

    // expectedCode is the harness's own reading of Code, and each branch below compares read's
    // result against it.
    const std::optional<qint64> code = FuzzSupport::expectedCode(reply.value(QStringLiteral("Code")));
    if (!code) {
        FuzzSupport::check(r.code == -1, "a Code that is not a whole number reads as -1", body);
        return 0;
    }
    // Any whole-number code other than 0 must come back unchanged, with no version, address or
    // refusal attached.
    if (*code != 0) {
        FuzzSupport::check(r.code == *code, "another code as given", body);
        FuzzSupport::check(r.offer.Version.isEmpty() && r.offer.Url.isEmpty() && r.refusal.isEmpty(), "no offer without Code 0", body);
        return 0;
    }
    // Code 0: an offer, or 600 with the reason it is none.
    FuzzSupport::check(r.code == 0 || r.code == 600, "Code 0 is an offer or no offer", body);
    FuzzSupport::check((r.code == 600) == !r.refusal.isEmpty(), "a refused offer says why", body);
    // A refused offer ends here, so the checks below only see accepted offers.
    if (r.code == 600) {
        FuzzSupport::check(r.offer.Url.isEmpty() && r.signature.isEmpty(), "a refused offer keeps nothing", body);
        return 0;
    }
    const QJsonObject d = reply.value(QStringLiteral("Data")).toObject();
    FuzzSupport::check(TRVUpdateOffer::isNewer(r.offer.Version, running), "an offer is above the running version", body);
    // The reverse order check is waived when the running version is blank or only whitespace.
    FuzzSupport::check(!TRVUpdateOffer::isNewer(running, r.offer.Version) || running.trimmed().isEmpty(),
                       "the running version is not above the offer", body);
    const QUrl url(r.offer.Url);
    FuzzSupport::check(url.scheme() == QLatin1String("https") && !url.host().isEmpty(), "an offer's address is https", body);
    FuzzSupport::check(r.offer.Url == d.value(QStringLiteral("Url")).toString() && r.offer.MD5 == d.value(QStringLiteral("MD5")).toString()
                           && r.signature == d.value(QStringLiteral("Signature")).toString(),
                       "the offer's texts as given", body);
    // A non-negative size must equal the JSON number exactly. For example, 1024 must come from a
    // Data.Size of the number 1024, not from the string "1024".
    FuzzSupport::check(r.offer.Size >= -1, "a size is a size or none", body);
    const QJsonValue s = d.value(QStringLiteral("Size"));
    if (r.offer.Size >= 0)
        FuzzSupport::check(s.isDouble() && s.toDouble() == double(r.offer.Size), "the size as given", body);
    return 0;
}
