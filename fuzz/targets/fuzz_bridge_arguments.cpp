// What pages pass to the script bridge: any text as a downloadPars argument gives an address and
// a file name that stays one plain name ending in ".xls", and the export's target path always
// lies directly inside the export folder (also when the text is taken as the name itself); any text put into a page script as a
// literal is one token that reads back as the same text; identifiers are what they claim; the
// argument readers never fail on text or numbers; JoinMeeting's record and recent-meeting list and
// page user ids keep their bounds; the AI assistant's file names are plain; mini-app values stay
// one value.

#include "FuzzSupport.h"

#include "main/TRVBridgeArguments.h"
#include "web/ScriptText.h"

#include <QUrl>

#include <cstring>

namespace {

/// Reads a literal made by ScriptText::literal back; nothing when it is not one well-formed token.
bool readLiteral(const QString &lit, QString *out)
{
    if (lit.size() < 2 || lit.front() != QLatin1Char('"') || lit.back() != QLatin1Char('"'))
        return false;
    QString s;
    for (int i = 1; i < lit.size() - 1; ++i) {
        const QChar c = lit.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0x2028
            || c.unicode() == 0x2029 || c == QLatin1Char('<'))
            return false;  // would end the literal, the line or a script element
        if (c != QLatin1Char('\\')) {
            s += c;
            continue;
        }
        if (++i >= lit.size() - 1)
            return false;
        const QChar e = lit.at(i);
        switch (e.unicode()) {
        case '\\': s += QLatin1Char('\\'); break;
        case '"': s += QLatin1Char('"'); break;
        case '\'': s += QLatin1Char('\''); break;
        case 'n': s += QLatin1Char('\n'); break;
        case 'r': s += QLatin1Char('\r'); break;
        case 't': s += QLatin1Char('\t'); break;
        case 'u': {
            if (i + 4 > lit.size() - 2)
                return false;
            bool ok = false;
            const ushort u = lit.mid(i + 1, 4).toUShort(&ok, 16);
            if (!ok)
                return false;
            s += QChar(u);
            i += 4;
            break;
        }
        default: return false;
        }
    }
    *out = s;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QString text = QString::fromUtf8(bytes);

    const TRVBridgeArguments::DownloadRequest r = TRVBridgeArguments::parseDownloadPars(text);
    const QString &name = r.fileName;
    FuzzSupport::check(name.endsWith(QLatin1String(".xls")) && name.size() > 4, "file name ends in .xls", name.toUtf8());
    FuzzSupport::check(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.startsWith(QLatin1Char('.')),
                       "file name is one plain component", name.toUtf8());
    for (const QChar c : name)
        FuzzSupport::check(c.unicode() >= 0x20, "no control characters in the file name", name.toUtf8());
    FuzzSupport::check(text.startsWith(r.url), "the address is the text's beginning", r.url.toUtf8());
    FuzzSupport::check(TRVBridgeArguments::isPlainFileName(name) && !name.startsWith(QLatin1Char(':')),
                       "the file name is plain (never a resource path)", name.toUtf8());

    // The export's target: the folder, "/", one component; whatever the name.
    static const QString folder = QStringLiteral("/nonexistent-fuzz-folder/Downloads");
    for (const QString &candidate : {name, text}) {
        const QString target = TRVBridgeArguments::freeFileName(folder, candidate);
        if (target.isEmpty())
            continue;
        const QString component = target.mid(folder.size() + 1);
        FuzzSupport::check(target.startsWith(folder + QLatin1Char('/')) && TRVBridgeArguments::isPlainFileName(component)
                               && component != QLatin1String("..") && !component.contains(QLatin1Char('/')),
                           "the export target lies directly inside its folder", target.toUtf8());
    }

    QString back;
    const QString lit = ScriptText::literal(text);
    FuzzSupport::check(readLiteral(lit, &back) && back == text, "the literal reads back as the text", lit.toUtf8());

    if (ScriptText::isIdentifier(text)) {
        FuzzSupport::check(!text.front().isDigit(), "identifiers do not begin with a digit", bytes);
        for (const QChar c : text)
            FuzzSupport::check(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'), "identifier characters", bytes);
    }

    bool ok = false;
    TRVBridgeArguments::integerOf(QVariant(text), &ok);
    (void)TRVBridgeArguments::textOf(QVariant(text));
    if (size >= sizeof(double)) {
        double d = 0;
        std::memcpy(&d, data, sizeof d);
        (void)TRVBridgeArguments::integerOf(QVariant(d), &ok);
        (void)TRVBridgeArguments::textOf(QVariant(d));
    }
    (void)TRVBridgeArguments::trackedAction(TRVBridgeArguments::integerOf(QVariant(text)));

    // JoinMeeting: a record only from a JSON object; the recent list stays within ten, ends with
    // the new entry and holds it once.
    if (const auto m = TRVBridgeArguments::meetingRecord(text)) {
        QVariantList stored;
        for (int i = 0; i < 12; ++i)
            stored << QVariantMap{{QStringLiteral("Topic"), m->meetingTopicKey}, {QStringLiteral("MeetingNo"), QString::number(i % 4)}};
        const QVariantList after = TRVBridgeArguments::updatedRecentMeetings(stored, *m);
        FuzzSupport::check(!after.isEmpty() && after.size() <= TRVBridgeArguments::kMaxRecentMeetings, "at most ten", bytes);
        FuzzSupport::check(after.count(after.last()) == 1, "the new entry once, at the end", bytes);
    }
    // updateUserInfoHandler: only the binding state is taken; nothing else ever is.
    const auto update = TRVBridgeArguments::userInfoUpdate(text);
    FuzzSupport::check(update.isObject || (!update.BindingMerrow && update.ignored.isEmpty()), "nothing from a non-object", bytes);
    FuzzSupport::check(!(update.BindingMerrow && update.ignored.contains(QStringLiteral("BindingMerrow"))), "taken or ignored, not both", bytes);
    // The AI assistant's file links: no name without "filename=", and a name is one plain
    // component (or "": nothing happens).
    if (const auto ai = TRVBridgeArguments::aiFileName(text)) {
        FuzzSupport::check(QUrl::fromPercentEncoding(text.toUtf8()).contains(QLatin1String("filename=")), "a file link names a file", bytes);
        FuzzSupport::check(ai->isEmpty() || TRVBridgeArguments::isPlainFileName(*ai), "the AI file name is plain", ai->toUtf8());
    }
    // The mini-app address: no value adds a query field or ends the address.
    for (const QString &v : {TRVBridgeArguments::miniAppTitle(text), TRVBridgeArguments::miniAppQueryValue(text)})
        FuzzSupport::check(!v.contains(QLatin1Char('&')) && !v.contains(QLatin1Char('=')) && !v.contains(QLatin1Char('#'))
                               && !v.contains(QLatin1Char('?')),
                           "a mini-app value is one value", v.toUtf8());
    FuzzSupport::check(QUrl::fromPercentEncoding(TRVBridgeArguments::miniAppQueryValue(text).toUtf8()) == QString::fromUtf8(text.toUtf8()),
                       "a mini-app value decodes to the text", bytes);
    // User ids: 0 or the id itself, never a wrapped value.
    const unsigned int id = TRVBridgeArguments::userIdOf(QVariant(text));
    FuzzSupport::check(id == 0 || QString::number(id) == text.trimmed() || text.trimmed().startsWith(QLatin1Char('+'))
                           || text.trimmed().startsWith(QLatin1Char('0')),
                       "a user id is the number the text names", bytes);
    return 0;
}
