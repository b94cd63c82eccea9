// Launch links and the single-instance channel's lines: what another process or a web page hands
// the client. A link of our scheme reads into at most kMaxItems items and its log form never shows
// the one-time sign-in value; a channel line that decodes encodes back to itself.

#include "FuzzSupport.h"

#include "app/InstanceChannel.h"
#include "main/LaunchLink.h"

namespace {

const QString kScheme = QStringLiteral("talvorine");

void linkText(const QString &text)
{
    const LaunchLink::Result r = LaunchLink::parse(text, kScheme);
    FuzzSupport::check(r.items.size() <= LaunchLink::kMaxItems, "at most kMaxItems items", text.toUtf8());
    FuzzSupport::check(r.schemeMatches || r.items.isEmpty(), "no items from a foreign link", text.toUtf8());
    FuzzSupport::check(r.schemeMatches == r.error.isEmpty(), "an error exactly when not read", text.toUtf8());
    if (text.size() > LaunchLink::kMaxLength)
        FuzzSupport::check(!r.schemeMatches, "an over-long link is refused", text.left(80).toUtf8());
    const QString vak = r.items.value(QStringLiteral("vak")).toString();
    if (vak.size() >= 6) {
        const QString shown = LaunchLink::redacted(r.items);
        // The value may legitimately appear inside another item's name or value; only check
        // when it is unique to the "vak" item.
        bool elsewhere = false;
        for (auto it = r.items.cbegin(); it != r.items.cend(); ++it)
            elsewhere = elsewhere || (it.key() != QLatin1String("vak")
                                      && (it.key().contains(vak) || it.value().toString().contains(vak)));
        if (!elsewhere)
            FuzzSupport::check(!shown.contains(vak), "the vak value is hidden in the log form", text.toUtf8());
    }
    (void)LaunchLink::looksLikeLink(text, kScheme);
}

void channelLine(const QByteArray &line)
{
    InstanceChannel::Message m;
    if (!InstanceChannel::decode(line, &m))
        return;
    const QByteArray again = InstanceChannel::encode(m);
    InstanceChannel::Message back;
    FuzzSupport::check(InstanceChannel::decode(again, &back), "an encoded message decodes", again);
    FuzzSupport::check(back.kind == m.kind && back.link == m.link, "encode and decode agree", again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    linkText(QString::fromUtf8(bytes));
    channelLine(bytes);
    return 0;
}
