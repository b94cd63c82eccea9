// What the file page and download servers hand to the download manager: any text gives file
// records with unique, non-empty, trimmed ids; a list request within its bounds; an id list
// without empty ids, commas or quotes; and a local file name that is one plain component (no
// path separator, no control character, no bidirectional control, never hidden, at most 200
// characters, never empty for a download).

#include "FuzzSupport.h"

#include "core/StringValidate.h"
#include "main/TRVDownloadArguments.h"

#include <QSet>

namespace {

void checkPlainName(const QString &name, bool mayBeEmpty)
{
    FuzzSupport::check(mayBeEmpty || !name.isEmpty(), "a download has a name", name.toUtf8());
    FuzzSupport::check(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')), "one component", name.toUtf8());
    FuzzSupport::check(!name.startsWith(QLatin1Char('.')), "never hidden, never ..", name.toUtf8());
    FuzzSupport::check(name.size() <= 200, "at most 200 characters", name.toUtf8());
    for (const QChar c : name) {
        FuzzSupport::check(c.unicode() >= 0x20 && c.unicode() != 0x7f, "no control characters", name.toUtf8());
        FuzzSupport::check(!StringValidate::isBidiControl(c), "no bidirectional controls", name.toUtf8());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QString text = QString::fromUtf8(bytes);

    if (const auto files = TRVDownloadArguments::parseFiles(text)) {
        QSet<QString> ids;
        for (const TRVFileModel &f : *files) {
            FuzzSupport::check(!f.FileId.isEmpty() && f.FileId == f.FileId.trimmed(), "ids are trimmed and not empty", bytes);
            FuzzSupport::check(!ids.contains(f.FileId), "each id once", bytes);
            ids.insert(f.FileId);
        }
    }

    const auto list = TRVDownloadArguments::parseListRequest(text);
    if (list.kind == TRVDownloadArguments::ListRequest::Page)
        FuzzSupport::check(list.pageSize >= 0 && list.pageSize <= TRVDownloadArguments::kMaxPageSize && list.pageIndex >= -1,
                           "page bounds", bytes);

    const QStringList ids = TRVDownloadArguments::parseIdList(text);
    for (const QString &id : ids)
        FuzzSupport::check(!id.isEmpty() && !id.contains(QLatin1Char(',')) && !id.contains(QLatin1Char('\''))
                               && id == id.trimmed(),
                           "plain ids", id.toUtf8());

    // The header as raw bytes, the page's name and the address's path from the same input.
    checkPlainName(TRVDownloadArguments::dispositionFileName(bytes), true);
    const int third = text.size() / 3;
    checkPlainName(TRVDownloadArguments::downloadFileName(bytes.left(bytes.size() / 2), text.mid(third, third), text.mid(2 * third)),
                   false);
    return 0;
}
