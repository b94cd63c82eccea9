// The line merge (rows, holder, the announced row, limits) through the messaging session's two
// entries, and the stored subtitle preferences.

#include "subtitles/SubtitleLines.h"
#include "subtitles/SubtitlesStateModel.h"

#include "core/TRVMessageMeeting.h"
#include "messaging/TRVIMManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Builds one subtitle line as compact JSON, with IsSubtitleInfo true, the given Msg and IsPGS ("1"
// for a partial, "0" for a final) and SendTime 10:00. UserId is left out when user is null.
// UserName takes name, else user, else "anon".
QString line(const char *user, const QString &msg, const char *pgs, const char *name = nullptr)
{
    QJsonObject o{{"IsSubtitleInfo", true}, {"Msg", msg}, {"IsPGS", pgs}, {"SendTime", "10:00"}};
    if (user)
        o.insert(QStringLiteral("UserId"), QString::fromUtf8(user));
    o.insert(QStringLiteral("UserName"), QString::fromUtf8(name ? name : user ? user : "anon"));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

class SubtitleLinesTest : public ::testing::Test
{
protected:
    std::shared_ptr<TRVMessageMeeting> meeting = std::make_shared<TRVMessageMeeting>();
    // The meeting source hands out the record only while this is true, so a test can simulate a
    // session with no meeting record.
    bool withRecord = true;
    // Every object announced by each notification is collected, so a step can check exactly what
    // it announced.
    std::vector<SubtitlesMessageModel> subtitleObjects, summaryObjects;

    void SetUp() override
    {
        TRVIMManager::sharedManager().setMeetingSource([] { return 3u; }, [this] {
            return withRecord ? meeting : std::shared_ptr<TRVMessageMeeting>();
        });
        auto &nc = NotificationCenter::defaultCenter();
        // Each observer copies the "object" entry of the notification's userInfo, which is where
        // the manager puts the announced row.
        nc.addObserver("subtitlesReceiveHandler", [this](const Notification &n) {
            subtitleObjects.push_back(n.userInfo.value(QStringLiteral("object")).value<SubtitlesMessageModel>());
        });
        nc.addObserver("transcriptionReceiveHandler", [this](const Notification &n) {
            summaryObjects.push_back(n.userInfo.value(QStringLiteral("object")).value<SubtitlesMessageModel>());
        });
    }
    // Feeds the same line to the subtitle entry and the transcription entry. The tests expect the
    // two lists, their holders and their announcements to stay identical.
    void both(const QString &text)
    {
        TRVIMManager::sharedManager().messageIsSubtitleInfo(text);
        TRVIMManager::sharedManager().messageIsSummaryInfo(text);
    }
    // Renders each row as "UserId:Msg", so a row with no UserId shows as ":x".
    QStringList texts(const QList<SubtitlesMessageModel> &rows) const
    {
        QStringList out;
        for (const auto &r : rows)
            out << r.UserId + QLatin1Char(':') + r.Msg;
        return out;
    }
};

}  // namespace

TEST(SubtitleLines, RemovePunctuationTakesOneLeadingMark)
{
    // Only one leading mark is removed: the full-width comma, full stop, exclamation or question
    // mark, or ',', '.', ';' or '、'. A second mark stays (",,a" gives ",a"), a trailing mark
    // stays, ':' is not one of them, and an empty string stays empty.
    const struct { QString in, out; } rows[] = {
        {QStringLiteral("，好"), QStringLiteral("好")},   {QStringLiteral("。好"), QStringLiteral("好")},
        {QStringLiteral("！好"), QStringLiteral("好")},   {QStringLiteral("？好"), QStringLiteral("好")},
        {QStringLiteral(",a"), QStringLiteral("a")},      {QStringLiteral(".a"), QStringLiteral("a")},
        {QStringLiteral(";a"), QStringLiteral("a")},      {QStringLiteral("、a"), QStringLiteral("a")},
        {QStringLiteral(",,a"), QStringLiteral(",a")},    {QStringLiteral("a,"), QStringLiteral("a,")},
        {QStringLiteral(":a"), QStringLiteral(":a")},     {QString(), QString()},
    };
    for (const auto &r : rows)
        EXPECT_EQ(SubtitleLines::removePunctuation(r.in), r.out) << r.in.toStdString();
}

// Each step: a line into both twins, then the rows of both lists and the announced row.
TEST_F(SubtitleLinesTest, SequencesBuildRowsPerTurn)
{
    // A partial (IsPGS "1") from the speaker of the last row replaces that row's unfinished tail.
    // A final settles the text into the holder, and the next partial is appended after the settled
    // part. A new speaker opens a row with its leading full-width comma removed. Lines without a
    // UserId never merge, even with each other.
    const struct Step
    {
        const char *what;
        QString text;
        QStringList rows;
        QString announced;  // UserId:Msg of the notification's object
        QString holder;
    } steps[] = {
        {"A partial", line("A", "hel", "1"), {"A:hel"}, "A:hel", "hel"},
        {"A longer partial replaces it", line("A", "hello wor", "1"), {"A:hello wor"}, "A:hello wor", ""},
        {"A final fixes the sentence", line("A", "hello world.", "0"), {"A:hello world."}, "A:hello world.", "hello world."},
        {"A partial of the next sentence is appended", line("A", " how", "1"), {"A:hello world. how"}, "A:hello world. how",
         "hello world."},
        {"A final of it", line("A", " how are you", "0"), {"A:hello world. how are you"}, "A:hello world. how are you",
         "hello world. how are you"},
        {"B starts with a full-width comma", line("B", QStringLiteral("，好的"), "1"),
         {"A:hello world. how are you", QStringLiteral("B:好的")}, QStringLiteral("B:好的"), QStringLiteral("好的")},
        {"an empty line changes nothing but announces the last row", line("B", "", "0"),
         {"A:hello world. how are you", QStringLiteral("B:好的")}, QStringLiteral("B:好的"), QStringLiteral("好的")},
        {"a line without UserId never continues the turn", line(nullptr, "x", "1"),
         {"A:hello world. how are you", QStringLiteral("B:好的"), ":x"}, ":x", "x"},
        {"nor does a second one", line(nullptr, "y", "1"),
         {"A:hello world. how are you", QStringLiteral("B:好的"), ":x", ":y"}, ":y", "y"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // Clears the collected objects and isZhuanxie so each step's checks see only this step.
        subtitleObjects.clear();
        summaryObjects.clear();
        meeting->isZhuanxie = false;
        both(s.text);
        EXPECT_EQ(texts(meeting->subTitlesArr), s.rows);
        EXPECT_EQ(texts(meeting->summaryArr), s.rows);
        // Each entry announces exactly once per line, even for the empty line, which changes no
        // row.
        ASSERT_EQ(subtitleObjects.size(), 1u);
        ASSERT_EQ(summaryObjects.size(), 1u);
        EXPECT_EQ(subtitleObjects[0].UserId + QLatin1Char(':') + subtitleObjects[0].Msg, s.announced);
        // The transcription entry announces the same text as the subtitle entry.
        EXPECT_EQ(summaryObjects[0].Msg, subtitleObjects[0].Msg);
        EXPECT_TRUE(meeting->isZhuanxie);  // every transcription call, the empty line too
        EXPECT_EQ(meeting->subtitleFinalModel.Msg, s.holder);
        EXPECT_EQ(meeting->summaryFinalModel.Msg, s.holder);
        // Whenever rows exist the holder is set (it belongs to the last row's speaker).
        EXPECT_EQ(meeting->subtitleFinalModel.UserId, meeting->subTitlesArr.last().UserId);
    }
    // A row keeps the fields of its first line; the name follows the newest piece.
    EXPECT_EQ(meeting->subTitlesArr[0].SendTime, QStringLiteral("10:00"));
}

TEST_F(SubtitleLinesTest, LongFinishedRowsAndTheRowBound)
{
    const QString long301(301, QLatin1Char('a'));
    const QString exactly300(300, QLatin1Char('b'));
    // 300 UTF-16 units are still extended; 301 open a new row (the long row stays as it is).
    both(line("A", exactly300, "0"));
    both(line("A", "c", "0"));
    EXPECT_EQ(meeting->subTitlesArr.size(), 1);
    EXPECT_EQ(meeting->subTitlesArr[0].Msg, exactly300 + QLatin1Char('c'));
    both(line("A", QStringLiteral("，next"), "1"));
    ASSERT_EQ(meeting->subTitlesArr.size(), 2);
    EXPECT_EQ(meeting->subTitlesArr[0].Msg, exactly300 + QLatin1Char('c'));
    EXPECT_EQ(meeting->subTitlesArr[1].Msg, QStringLiteral("next"));
    // A partial row is not cut, whatever its length.
    both(line("A", long301, "1"));
    EXPECT_EQ(meeting->subTitlesArr.size(), 2);
    // Counted in UTF-16 units: 151 characters outside the basic plane are 302 units.
    QString astral;
    // 151 emoji at two UTF-16 units each make 302 units, over the 300 limit. So C's next final "z"
    // opens a fourth row.
    for (int i = 0; i < 151; ++i)
        astral += QString::fromUcs4(U"\U0001F600", 1);
    both(line("C", astral, "0"));
    both(line("C", "z", "0"));
    EXPECT_EQ(meeting->subTitlesArr.size(), 4);

    // New speakers: the list never holds more than 300 rows, and the oldest go first.
    for (int i = 0; i < 400; ++i)
        both(line(i % 2 ? "X" : "Y", QStringLiteral("n%1").arg(i), "0"));
    // 404 rows were written (the four above and 400 new ones). Capping at kMaxRows (300) drops the
    // 104 oldest, leaving n100 to n399.
    EXPECT_EQ(meeting->subTitlesArr.size(), SubtitleLines::kMaxRows);
    EXPECT_EQ(meeting->subTitlesArr.first().Msg, QStringLiteral("n100"));
    EXPECT_EQ(meeting->subTitlesArr.last().Msg, QStringLiteral("n399"));
    // One speaker talking on: the same-speaker path is bounded too.
    const QString finished(301, QLatin1Char('s'));
    // Each 301-unit final leaves its row over the limit, so every line from S opens a row. The cap
    // must hold on this path too, in both lists.
    for (int i = 0; i < 400; ++i)
        both(line("S", finished, "0"));
    EXPECT_EQ(meeting->subTitlesArr.size(), SubtitleLines::kMaxRows);
    EXPECT_EQ(meeting->summaryArr.size(), SubtitleLines::kMaxRows);
    EXPECT_EQ(meeting->subTitlesArr.last().UserId, QStringLiteral("S"));
}

TEST_F(SubtitleLinesTest, WithoutARecordNothingIsStoredAndTheLineIsAnnounced)
{
    // With no record, nothing is stored and isZhuanxie is not touched, yet each entry still
    // announces the line.
    withRecord = false;
    both(line("A", QStringLiteral("，hi"), "1"));
    both(QStringLiteral("not json"));
    ASSERT_EQ(subtitleObjects.size(), 2u);
    // The line is announced as it arrived, without the leading mark removed. Text that is not JSON
    // announces an empty Msg.
    EXPECT_EQ(subtitleObjects[0].Msg, QStringLiteral("，hi"));  // the mapped line, as it came
    EXPECT_EQ(subtitleObjects[1].Msg, QString());
    EXPECT_EQ(summaryObjects.size(), 2u);
    EXPECT_TRUE(meeting->subTitlesArr.isEmpty());
    EXPECT_FALSE(meeting->isZhuanxie);
    // An empty line with an empty list announces the line itself.
    withRecord = true;
    subtitleObjects.clear();
    // With the record back but the list empty, an empty line announces itself, so its UserId Q
    // comes through while no row is made.
    TRVIMManager::sharedManager().messageIsSubtitleInfo(line("Q", "", "1"));
    ASSERT_EQ(subtitleObjects.size(), 1u);
    EXPECT_EQ(subtitleObjects[0].UserId, QStringLiteral("Q"));
    EXPECT_TRUE(meeting->subTitlesArr.isEmpty());
}

// ---- preferences ----------------------------------------------------------------------------------

TEST(SubtitlesStateModelTest, StoredValuesDecodeAllOrNothing)
{
    // These are the values get() returns whenever the stored value is missing or does not decode.
    const SubtitlesStateModel defaults;
    EXPECT_FALSE(defaults.isOpenSubtitles);
    EXPECT_TRUE(defaults.isShowSubtitles);
    EXPECT_EQ(defaults.fontSize, 14.0);
    EXPECT_EQ(defaults.textColor, QStringLiteral("#ffffff"));
    EXPECT_EQ(defaults.position, 101);
    EXPECT_FALSE(defaults.isOpenSummary);
    EXPECT_FALSE(defaults.isPop);

    // The seven keys without the closing brace, so each row can append "}" or another member, or
    // swap one value.
    const QByteArray full = R"({"isOpenSubtitles":true,"isShowSubtitles":false,"fontSize":16,"textColor":"#3992FF","position":102,"isOpenSummary":true,"isPop":true)";
    // Decoding is all or nothing. A missing key, a value of the wrong type (text colour as a
    // number, position as text or 101.5, a boolean as 1), bad JSON, an array, or the JSON stored
    // as text rather than bytes all give the defaults. Extra keys are ignored.
    const struct
    {
        const char *what;
        QVariant stored;
        bool decodes;
    } rows[] = {
        {"nothing stored", QVariant(), false},
        {"all seven keys", QByteArray(full + "}"), true},
        {"an extra key", QByteArray(full + R"(,"extra":[1]})"), true},
        {"isPop missing", QByteArray(R"({"isOpenSubtitles":true,"isShowSubtitles":false,"fontSize":16,"textColor":"#3992FF","position":102,"isOpenSummary":true})"), false},
        {"colour as a number", QByteArray(full).replace("\"#3992FF\"", "5") + "}", false},
        {"position as text", QByteArray(full).replace("102", "\"102\"") + "}", false},
        {"position not integral", QByteArray(full).replace("102", "101.5") + "}", false},
        {"boolean as a number", QByteArray(full).replace("\"isPop\":true", "\"isPop\":1") + "}", false},
        {"not JSON", QByteArray("{oops"), false},
        {"a JSON array", QByteArray("[1,2]"), false},
        {"text rather than data", QString::fromUtf8(full + "}"), false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // An invalid QVariant in the table stands for removing the key.
        if (r.stored.isValid())
            UserDefaults::standard().setObject(QStringLiteral("SubtitlesStateModel"), r.stored);
        else
            UserDefaults::standard().removeObject(QStringLiteral("SubtitlesStateModel"));
        const SubtitlesStateModel m = SubtitlesStateModel::get();
        if (!r.decodes) {
            // A value that does not decode gives the full defaults, with nothing partly applied.
            EXPECT_TRUE(m == defaults);
            continue;
        }
        EXPECT_TRUE(m.isOpenSubtitles);
        EXPECT_FALSE(m.isShowSubtitles);
        EXPECT_EQ(m.fontSize, 16.0);  // an integer reads as points
        EXPECT_EQ(m.textColor, QStringLiteral("#3992FF"));
        EXPECT_EQ(m.position, 102);
        EXPECT_TRUE(m.isOpenSummary);
        EXPECT_TRUE(m.isPop);
    }
}

TEST(SubtitlesStateModelTest, SaveWritesAllKeysAndAFailedEncodingRemovesTheKey)
{
    SubtitlesStateModel m;
    m.fontSize = 12;
    m.textColor = QStringLiteral("#FF5234");
    m.position = 102;
    m.isPop = true;
    // The value is stored as UTF-8 JSON bytes holding all seven keys, and get() reads back an
    // equal model.
    m.save();
    const QVariant stored = UserDefaults::standard().objectForKey(QStringLiteral("SubtitlesStateModel"));
    ASSERT_EQ(stored.type(), QVariant::ByteArray);
    EXPECT_EQ(QJsonDocument::fromJson(stored.toByteArray()).object().size(), 7);
    EXPECT_TRUE(SubtitlesStateModel::get() == m);

    SubtitlesStateModel broken = m;
    // A font size that cannot be encoded as JSON makes save() remove the stored key rather than
    // leave the earlier value. get() then returns the defaults.
    broken.fontSize = std::numeric_limits<double>::infinity();
    broken.save();
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("SubtitlesStateModel")));
    EXPECT_TRUE(SubtitlesStateModel::get() == SubtitlesStateModel());
}

TEST(SubtitlesStateModelTest, ThePageObjectReadsLeniently)
{
    // The page object is read member by member. Position "102" as text and isOpenSubtitles as 1
    // are accepted, while textColor as a number falls back to the default.
    const SubtitlesStateModel m = SubtitlesStateModel::fromJSONObject(
        QJsonObject{{"position", "102"}, {"fontSize", 16}, {"isOpenSubtitles", 1}, {"textColor", 7}});
    EXPECT_EQ(m.position, 102);
    EXPECT_EQ(m.fontSize, 16.0);
    EXPECT_TRUE(m.isOpenSubtitles);
    EXPECT_EQ(m.textColor, QStringLiteral("#ffffff"));  // of another kind: the default
    EXPECT_TRUE(m.isShowSubtitles);                     // missing: the default
}

// A piece's layout cost is bounded at intake: its length and its runs of combining marks. Real
// text (marks of written languages, emoji sequences, long sentences) passes unchanged.
TEST(SubtitleLines, BoundedTextTable)
{
    // U+0301, a combining acute accent.
    const QString combining(1, QChar(0x0301));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x91\x8D");  // one character, two UTF-16 units
    // A run of combining marks is cut to eight, and each run is counted on its own, so three runs
    // of twenty give three runs of eight. Length is cut to kMaxPieceLength UTF-16 units, but never
    // through a surrogate pair. When the limit falls inside the emoji, the piece ends one unit
    // short.
    const struct Row
    {
        const char *name;
        QString in;
        QString out;
    } rows[] = {
        {"plain", QStringLiteral("hello world."), QStringLiteral("hello world.")},
        {"written marks", QString::fromUtf8("Vi\xE1\xBB\x87t ti\xE1\xBA\xBFng, \xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80"),
         QString::fromUtf8("Vi\xE1\xBB\x87t ti\xE1\xBA\xBFng, \xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80")},
        {"8 marks on a base", QStringLiteral("a") + combining.repeated(8) + QStringLiteral("b"),
         QStringLiteral("a") + combining.repeated(8) + QStringLiteral("b")},
        {"9 marks on a base", QStringLiteral("a") + combining.repeated(9) + QStringLiteral("b"),
         QStringLiteral("a") + combining.repeated(8) + QStringLiteral("b")},
        {"30,000 marks on a base", QStringLiteral("a") + combining.repeated(30000), QStringLiteral("a") + combining.repeated(8)},
        {"runs count apart", (QStringLiteral("a") + combining.repeated(20)).repeated(3),
         (QStringLiteral("a") + combining.repeated(8)).repeated(3)},
        {"the longest piece", QString(SubtitleLines::kMaxPieceLength, QLatin1Char('x')),
         QString(SubtitleLines::kMaxPieceLength, QLatin1Char('x'))},
        {"one past it", QString(SubtitleLines::kMaxPieceLength + 1, QLatin1Char('x')),
         QString(SubtitleLines::kMaxPieceLength, QLatin1Char('x'))},
        {"60,000 characters", QString(60000, QLatin1Char('y')), QString(SubtitleLines::kMaxPieceLength, QLatin1Char('y'))},
        {"never half a character", QString(SubtitleLines::kMaxPieceLength - 1, QLatin1Char('x')) + emoji,
         QString(SubtitleLines::kMaxPieceLength - 1, QLatin1Char('x'))},
        {"a whole one at the end", QString(SubtitleLines::kMaxPieceLength - 2, QLatin1Char('x')) + emoji + emoji,
         QString(SubtitleLines::kMaxPieceLength - 2, QLatin1Char('x')) + emoji},
        {"empty", QString(), QString()},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QString out = SubtitleLines::boundedText(r.in);
        // Sizes are compared first, so a failure reports the length before the content.
        EXPECT_EQ(out.size(), r.out.size());
        EXPECT_TRUE(out == r.out);
    }
}

// The pathological pieces through the messaging session's entries: one line of "a" and 30,000
// marks, and 500 final lines of 60,000 characters, end as bounded rows (the list as well).
TEST_F(SubtitleLinesTest, PathologicalPiecesEndBounded)
{
    // A single final of one base letter and 30,000 marks.
    const QString marks = QStringLiteral("a") + QString(30000, QChar(0x0301));
    both(line("A", marks, "0"));
    ASSERT_EQ(meeting->subTitlesArr.size(), 1);
    // The marks are cut to kMaxCombiningRun. The table above expects eight for the same input, so
    // the two tests together require that value.
    EXPECT_EQ(meeting->subTitlesArr.last().Msg, QStringLiteral("a") + QString(SubtitleLines::kMaxCombiningRun, QChar(0x0301)));
    const QString longName = QString(60000, QLatin1Char('n'));
    // 500 finals of 60,000 letters from alternating speakers, each named "speaker", push the row
    // cap and the piece length at once.
    for (int i = 0; i < 500; ++i)
        both(line(i % 2 ? "A" : "B", QString(60000, QLatin1Char('a' + i % 26)), "0", "speaker"));
    // A 60,000-character name must be cut to kMaxPieceLength like the text.
    both(line("C", QStringLiteral("x"), "0", longName.toUtf8().constData()));
    EXPECT_LE(meeting->subTitlesArr.size(), SubtitleLines::kMaxRows);
    // Both the subtitle list and the transcription list are checked.
    for (const auto *rows : {&meeting->subTitlesArr, &meeting->summaryArr})
        for (const SubtitlesMessageModel &row : *rows) {
            EXPECT_LE(row.Msg.size(), SubtitleLines::kMaxPieceLength);
            EXPECT_LE(row.UserName.size(), SubtitleLines::kMaxPieceLength);
        }
    EXPECT_EQ(meeting->subTitlesArr.last().UserName.size(), SubtitleLines::kMaxPieceLength);
}
