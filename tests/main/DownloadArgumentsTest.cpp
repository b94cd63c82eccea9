// The parsers of what the file page and the download servers hand to the download manager
// (TRVDownloadArguments): one table per function, a case at each edge and one just past it.

#include "TestSupport.h"

#include "main/TRVDownloadArguments.h"

#include <gtest/gtest.h>

namespace {

// Collects each parsed file's FileId in order, so a dropped or repeated id shows in the
// comparison.
QStringList idsOf(const QList<TRVFileModel> &files)
{
    QStringList out;
    for (const TRVFileModel &f : files)
        out << f.FileId;
    return out;
}

}  // namespace

TEST(DownloadArgumentsTest, ParseFiles)
{
    // A case: the text, whether parseFiles returns a value, and the ids kept.
    struct Case
    {
        const char *text;
        bool array;
        QStringList ids;
    };
    // Per the table, ids are trimmed and kept once in the order first seen, empty ids and
    // non-object elements are dropped, and only a complete JSON array yields a value: an object,
    // cut text or empty text yields none.
    const Case cases[] = {
        {"[]", true, {}},
        {"[{\"FileId\":\"a\"}]", true, {"a"}},
        {"[{\"FileId\":\" a \"},{\"FileId\":\"a\"}]", true, {"a"}},          // trimmed, then once
        {"[{\"FileId\":\"a\"},{\"FileId\":\"b\"},{\"FileId\":\"a\"}]", true, {"a", "b"}},
        {"[{\"FileId\":\" \"},{\"FileId\":\"\"},{}]", true, {}},             // empty after trimming
        {"[1,\"x\",null,[],{\"FileId\":\"c\"}]", true, {"c"}},               // non-objects left out
        {"{\"FileId\":\"a\"}", false, {}},                                    // an object, not an array
        {"[{\"FileId\":\"a\"}", false, {}},                                   // cut short
        {"", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto files = TRVDownloadArguments::parseFiles(QString::fromUtf8(c.text));
        // ASSERT here so that the ids are compared only when a value came back.
        ASSERT_EQ(files.has_value(), c.array);
        if (files) {
            EXPECT_EQ(idsOf(*files), c.ids);
        }
    }
    // The status reads "status" before "Status".
    const auto f = TRVDownloadArguments::parseFiles(QStringLiteral(R"([{"FileId":"a","status":1,"Status":4}])"));
    ASSERT_TRUE(f && f->size() == 1);
    // With both keys in one entry, the lowercase one wins: Status is 1, not 4.
    EXPECT_EQ(f->first().Status, 1);
}

TEST(DownloadArgumentsTest, ParseListRequest)
{
    using K = TRVDownloadArguments::ListRequest;
    // A case: the text, the kind of list asked for, and for a Page the size and index expected.
    struct Case
    {
        const char *text;
        K::Kind kind;
        qint64 size;
        qint64 index;
    };
    // Per the table, only the text "0", trimmed, asks for the unfinished rows; other non-object
    // text, "00" and arrays included, asks for all; an object is a page, whose size becomes 0
    // outside 1 to 1000 or when not whole, and whose missing index is -1, while 9e15 is kept and
    // 9.1e15 becomes -1.
    const Case cases[] = {
        {"0", K::Unfinished, 0, 0},
        {" 0 ", K::Unfinished, 0, 0},
        {"00", K::All, 0, 0},
        {"1", K::All, 0, 0},
        {"not json", K::All, 0, 0},
        {"[]", K::All, 0, 0},
        {R"({"pageSize":1,"pageIndex":0})", K::Page, 1, 0},          // the smallest size, the first page
        {R"({"pageSize":0,"pageIndex":0})", K::Page, 0, 0},          // one below: an empty page
        {R"({"pageSize":1000,"pageIndex":0})", K::Page, 1000, 0},    // the largest size
        {R"({"pageSize":1001,"pageIndex":0})", K::Page, 0, 0},       // one past
        {R"({"pageSize":10,"pageIndex":-1})", K::Page, 10, -1},      // one below the first page
        {R"({"pageSize":"10","pageIndex":" 2 "})", K::Page, 10, 2},  // numeric text
        {R"({"pageSize":10.5,"pageIndex":1})", K::Page, 0, 1},       // not whole
        {R"({"pageSize":"ten","pageIndex":1})", K::Page, 0, 1},
        {R"({"pageSize":10})", K::Page, 10, -1},                     // no index
        {R"({"pageSize":10,"pageIndex":9e15})", K::Page, 10, 9000000000000000},
        {R"({"pageSize":10,"pageIndex":9.1e15})", K::Page, 10, -1},  // past the exact range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const K r = TRVDownloadArguments::parseListRequest(QString::fromUtf8(c.text));
        EXPECT_EQ(r.kind, c.kind);
        // Size and index mean something only for a Page, so the other kinds are checked by kind
        // alone.
        if (c.kind == K::Page) {
            EXPECT_EQ(r.pageSize, c.size);
            EXPECT_EQ(r.pageIndex, c.index);
        }
    }
}

TEST(DownloadArgumentsTest, ParseIdList)
{
    struct Case
    {
        const char *text;
        QStringList ids;
    };
    // Per the table, the text is split on commas, each item trimmed and stripped of single quotes,
    // empty items dropped and each id kept once; quotes inside an item go too, so 'a''b' gives
    // "ab".
    const Case cases[] = {
        {"", {}},
        {"'a'", {"a"}},
        {"'a','b'", {"a", "b"}},
        {" 'a' , 'b' ,", {"a", "b"}},
        {"a,,b", {"a", "b"}},
        {"'a','a',a", {"a"}},
        {"''", {}},
        {"'a''b'", {"ab"}},
        {",", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TRVDownloadArguments::parseIdList(QString::fromUtf8(c.text)), c.ids);
    }
}

TEST(DownloadArgumentsTest, DispositionFileName)
{
    struct Case
    {
        QByteArray header;
        QString name;
    };
    // The right-to-left override, used at the end to check that it never survives in a result.
    const QString rlo(QChar(0x202E));
    // Per the table, a filename* with a charset and two quotes wins over filename in either order,
    // one without the quotes is ignored, directories are stripped, ".." leaves an empty name,
    // bidirectional controls are removed, and a name is cut to 200 characters.
    const Case cases[] = {
        {"attachment; filename=\"a.mp4\"", "a.mp4"},
        {"attachment; filename=a.mp4", "a.mp4"},
        {"attachment; filename=\"a;b.mp4\"", "a;b.mp4"},                        // ";" inside quotes
        {"attachment; filename=\"a\\\"b.mp4\"", "a\"b.mp4"},                    // an escaped quote
        {"attachment; filename=\"x.mp4\"; filename*=UTF-8''%E5%BD%95.mp4", QStringLiteral("录.mp4")},
        {"attachment; filename*=UTF-8''%E5%BD%95.mp4; filename=\"x.mp4\"", QStringLiteral("录.mp4")},
        {"attachment; filename*=iso-8859-1''%E9t%E9.mp4", QStringLiteral("été.mp4")},
        {"attachment; filename*=UTF-8%E5.mp4; filename=\"x.mp4\"", "x.mp4"},    // no quotes: not an extended name
        {"attachment; filename=\"../../etc/passwd\"", "passwd"},
        {"attachment; filename=\"..\"", ""},
        {"attachment; filename=\"\xE2\x80\xAE" "fdp.exe.mp4\"", "fdp.exe.mp4"},  // bidirectional controls go
        {"attachment; filename*=UTF-8''%E2%80%AEfdp.exe.mp4", "fdp.exe.mp4"},
        {"attachment", ""},
        {"", ""},
        {"attachment; filename=\"" + QByteArray(200, 'n') + "\"", QString(200, QLatin1Char('n'))},   // the longest name
        {"attachment; filename=\"" + QByteArray(201, 'n') + "\"", QString(200, QLatin1Char('n'))},   // one past: cut
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        EXPECT_EQ(TRVDownloadArguments::dispositionFileName(c.header), c.name);
    }
    // The header carries the override as its UTF-8 bytes, as a server would send it, with one more
    // character after it.
    EXPECT_FALSE(TRVDownloadArguments::dispositionFileName("attachment; filename=\"" + rlo.toUtf8() + "x\"").contains(rlo));
}

TEST(DownloadArgumentsTest, DownloadFileName)
{
    // A case: the server's Content-Disposition, the page's name, the URL's path, and the name
    // expected.
    struct Case
    {
        QByteArray disposition;
        const char *page;
        const char *path;
        const char *name;
    };
    // Per the table, the server's name is taken first, then the page's, then the path's last
    // segment, percent-decoded, then "download"; a source that cleans to nothing passes to the
    // next, and a leading dot is dropped, so "../.hidden" gives "hidden".
    const Case cases[] = {
        {"attachment; filename=\"server.mp4\"", "page.mp4", "/files/url.mp4", "server.mp4"},
        {"", "page.mp4", "/files/url.mp4", "page.mp4"},
        {"attachment; filename=\"..\"", "page.mp4", "/files/url.mp4", "page.mp4"},  // nothing left: the next
        {"", "", "/files/url.mp4", "url.mp4"},
        {"", "..", "/files/url%20name.mp4", "url name.mp4"},
        {"", "", "/", "download"},
        {"", " ", "", "download"},
        {"", "\xE2\x80\xAE", "/\xE2\x80\xAE", "download"},  // only a control: nothing left
        {"", "../.hidden", "", "hidden"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.page) + " | " + c.path);
        EXPECT_EQ(TRVDownloadArguments::downloadFileName(c.disposition, QString::fromUtf8(c.page), QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.name));
    }
}
