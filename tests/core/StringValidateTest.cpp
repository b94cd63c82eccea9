/*
 * Checks input rules and text helpers: which passwords, mobile numbers and codes pass, how
 * whitespace, phone numbers and free text are cleaned, and that JSON text gives a value only when
 * it parses whole. The desktop tests judge both the return value and what reaches the desktop
 * opener, as recorded by TestSupport::DesktopOpens, and accept only existing files and web
 * addresses with a host. The downloader must keep one entry per item with its tag and callback.
 * The last test spells out the password rule in full: how characters are counted, which line
 * breaks refuse a password and which characters count as special.
 */
#include "DesktopOpens.h"
#include "TestSupport.h"

#include "core/StringValidate.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

TEST(StringValidate, PasswordNeedsThreeKindsAndEightToTwentyCharacters)
{
    // Each case sits just inside or just outside one part of the rule: the kinds counted, the 8-
    // and 20-character limits, or a refused character.
    const std::pair<const char *, bool> cases[] = {
        {"Abcdefg1", true},                 // upper, lower, digit
        {"abcdefg!", false},                // two kinds
        {"abcdef12", false},                // two kinds
        {"Abcdefg!", true},                 // upper, lower, special
        {"ABCDEF1!", true},                 // upper, digit, special
        {"abcdef1\"", true},                // lower, digit, quote is special
        {"Ab1!x", false},                   // too short
        {"Abcdef1", false},                 // 7 characters, one under the limit
        {"Abcdefghij1!Abcdefghi", false},   // 21 characters
        {"Abcdefghij1!Abcdefgh", true},     // 20 characters
        {"Abcd\nefg1", false},              // line break
        {"abcd efg1", false},               // a blank is no kind of its own
    };
    // A failure prints the password itself, since the table has no names.
    for (const auto &c : cases)
        EXPECT_EQ(StringValidate::passwordValidate(QString::fromUtf8(c.first)), c.second) << c.first;
}

TEST(StringValidate, MobileNumbers)
{
    // Only the 11-digit number starting with 1 passes; a leading 2, 10 or 12 digits, a letter, or
    // a trailing newline each fail, so the whole text must match.
    EXPECT_TRUE(StringValidate::mobileNumValidate(QStringLiteral("13800138000")));
    EXPECT_FALSE(StringValidate::mobileNumValidate(QStringLiteral("23800138000")));
    EXPECT_FALSE(StringValidate::mobileNumValidate(QStringLiteral("1380013800")));
    EXPECT_FALSE(StringValidate::mobileNumValidate(QStringLiteral("138001380001")));
    EXPECT_FALSE(StringValidate::mobileNumValidate(QStringLiteral("1380013800a")));
    EXPECT_FALSE(StringValidate::mobileNumValidate(QStringLiteral("13800138000\n")));
    // A one-character code passes and an empty one fails.
    EXPECT_TRUE(StringValidate::vcodeValidate(QStringLiteral("1")));
    EXPECT_FALSE(StringValidate::vcodeValidate(QString()));
}

TEST(StringValidate, CleaningHelpers)
{
    // Spaces and tabs are trimmed at both ends while the blank inside stays; newlines are not
    // trimmed, since "\na\n" comes back unchanged.
    EXPECT_EQ(StringValidate::removeWhitespace(QStringLiteral(" \t a b \t")), QStringLiteral("a b"));
    EXPECT_EQ(StringValidate::removeWhitespace(QStringLiteral("\na\n")), QStringLiteral("\na\n"));
    // Unbroken digits are grouped 3, 3 and the rest: 9 digits give "123 456 789" and 11 give "138
    // 001 38000", while text that already has a blank, or has only 6 digits, comes back unchanged.
    EXPECT_EQ(StringValidate::standardPhone(QStringLiteral("123456789")), QStringLiteral("123 456 789"));
    EXPECT_EQ(StringValidate::standardPhone(QStringLiteral("13800138000")), QStringLiteral("138 001 38000"));
    EXPECT_EQ(StringValidate::standardPhone(QStringLiteral("123 456789")), QStringLiteral("123 456789"));
    EXPECT_EQ(StringValidate::standardPhone(QStringLiteral("123456")), QStringLiteral("123456"));
    // limitString keeps only ASCII letters and digits, dropping the underscore, hyphen, blank,
    // Chinese characters and é.
    EXPECT_EQ(StringValidate::limitString(QStringLiteral("a_b-c 1")), QStringLiteral("abc1"));
    EXPECT_EQ(StringValidate::limitString(QStringLiteral("中文Ab9é")), QStringLiteral("Ab9"));
}

TEST(StringValidate, JsonTextGivesAnyValueOrNothing)
{
    // Despite the name, any JSON value comes back, here a list reported as QVariant::List.
    const auto arr = StringValidate::dictionaryWithJsonString(QStringLiteral("[1,\"a\"]"));
    ASSERT_TRUE(arr.has_value());
    EXPECT_EQ(arr->type(), QVariant::List);
    const auto obj = StringValidate::dictionaryWithJsonString(QStringLiteral("{\"MeetingNo\":\"123\"}"));
    ASSERT_TRUE(obj.has_value());
    EXPECT_EQ(obj->toMap().value(QStringLiteral("MeetingNo")).toString(), QStringLiteral("123"));
    EXPECT_FALSE(StringValidate::dictionaryWithJsonString(QString()).has_value());
    // An unfinished object, empty text, two top-level values, a key without a value and a bare
    // comma list all give no value.
    for (const char *bad : {"{", "", "[1] [2]", "{\"a\":}", "1,2"})
        EXPECT_FALSE(StringValidate::dictionaryWithJsonString(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(TRVTask, OpensOnlyExistingFilesAndWebAddresses)
{
    const QString file = TestSupport::homeDir() + QStringLiteral("/report.txt");
    // An empty file is created so that the path names an existing file.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(TRVTask::urlForTarget(file), QUrl::fromLocalFile(file));
    EXPECT_EQ(TRVTask::urlForTarget(QUrl::fromLocalFile(file).toString()), QUrl::fromLocalFile(file));
    EXPECT_EQ(TRVTask::urlForTarget(QStringLiteral("https://example.test/a?b=1")), QUrl(QStringLiteral("https://example.test/a?b=1")));
    // Refused targets give an invalid QUrl: empty text, missing files in either form, the
    // javascript and smb schemes, a text shaped like a command option, and an http address without
    // a host.
    for (const char *refused : {"", "/no/such/file", "javascript:alert(1)", "smb://host/share", "file:///no/such",
                                "-rf", "http://"})
        EXPECT_FALSE(TRVTask::urlForTarget(QString::fromLatin1(refused)).isValid()) << refused;
}

TEST(TRVTask, OpenWebAddressHandsOnlyHttpAndHttpsWithAHostToTheDesktop)
{
    // What reaches the desktop's opener counts, not only the answer: a desktop without an "smb:"
    // handler also answers false.
    TestSupport::DesktopOpens opens;
    const struct
    {
        const char *address;
        bool opened;
    } cases[] = {
        {"https://example.test/a?b=1", true},
        {"http://example.test/", true},
        {"HTTPS://example.test/upper", true},
        {"smb://host/share", false},
        {"ftp://host/file", false},
        {"sftp://host/file", false},
        {"ssh://host", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.test", false},
        {"tel:+100", false},
        {"javascript:alert(1)", false},
        {"data:text/html,x", false},
        {"https://", false},
        {"https:///no-host", false},
        {"example.test/no-scheme", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        // urls is cleared for each case, so the size check counts only this case's opens.
        opens.urls.clear();
        EXPECT_EQ(TRVTask::openWebAddress(QString::fromLatin1(c.address), QStringLiteral("test")), c.opened);
        // A refused address must never reach the opener, and an accepted one reaches it exactly
        // once, as the same URL.
        ASSERT_EQ(opens.urls.size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(opens.urls[0], QUrl(QString::fromLatin1(c.address)));
        }
    }
}

TEST(StringCategory, CaseAndText)
{
    // Each word gets an upper-case first letter and the rest in lower case, so "wORLD" becomes
    // "World".
    EXPECT_EQ(StringCategory::toCapitalizedString(QStringLiteral("hello wORLD")), QStringLiteral("Hello World"));
    // toString() returns a callable, applied here to a QVariant holding 5.
    EXPECT_EQ(StringCategory::toString()(QVariant(5)), QStringLiteral("5"));
    EXPECT_EQ(StringCategory::print(QStringLiteral("x")), QStringLiteral("x"));
}

TEST(TRVFileDownloader, KeepsOneEntryPerItem)
{
    TRVFileDownloader d;
    QObject target;
    int done = 0;
    // Two items with one target and one callback give two entries in item order, each tagged with
    // the target.
    d.addDownTasks({1, 2}, &target, [&] { ++done; });
    const auto tasks = d.arrTask();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[1].item.toInt(), 2);
    EXPECT_EQ(tasks[0].tag, &target);
    // Running the first entry's block calls the callback given to addDownTasks once.
    tasks[0].block();
    EXPECT_EQ(done, 1);
}

// The rule as stated: 8-20 characters, none a line break, at least three of upper case, lower case,
// digit and the 32 special characters (every printable ASCII character that is no letter, digit
// or blank).
TEST(StringValidate, PasswordRuleCountsEveryPrintableSpecialAndNoLineBreak)
{
    // These are the 32 printable ASCII characters that are neither letter, digit nor blank, and
    // the size check catches one dropped from the literal.
    const QString special = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    ASSERT_EQ(special.size(), 32);
    for (const QChar c : special) {
        // "abcdefg" plus c has only lower case and special, while "abcdef1" plus c adds a digit as
        // the third kind; both texts are 8 characters long.
        const QString text = QStringLiteral("abcdefg1").left(7) + c;  // lower case, special
        EXPECT_TRUE(StringValidate::passwordValidate(QStringLiteral("abcdef1") + c)) << QString(c).toStdString();
        EXPECT_FALSE(StringValidate::passwordValidate(text)) << "two kinds: " << QString(c).toStdString();
    }
    // The named cases refuse CR anywhere, LF, U+2028, U+2029, U+0085, vertical tab and form feed,
    // but allow a tab. § counts as no special and an Arabic-Indic digit counts as a digit. Length
    // is counted in code points: "Abcdefghij1!Abcdefg" is 19 characters, and one emoji of two
    // UTF-16 units makes 20, which is still valid.
    const struct
    {
        const char *name;
        QString text;
        bool valid;
    } cases[] = {
        {"tilde", QStringLiteral("abcdefg~1"), true},
        {"backquote", QStringLiteral("Abcdefg`"), true},
        {"CR inside", QStringLiteral("Abcd\refg1"), false},
        {"CR at the end", QStringLiteral("Abcdefg1\r"), false},
        {"LF at the end", QStringLiteral("Abcdefg1\n"), false},
        {"U+2028", QStringLiteral("Abcdefg1") + QChar(0x2028), false},
        {"U+2029", QStringLiteral("Abcdefg1") + QChar(0x2029), false},
        {"U+0085", QStringLiteral("Abcdefg1") + QChar(0x85), false},
        {"vertical tab", QStringLiteral("Abcdefg1\v"), false},
        {"form feed", QStringLiteral("Abcdefg1\f"), false},
        {"tab is no line break", QStringLiteral("Abcdefg1\t"), true},
        {"non-ASCII punctuation is no special", QStringLiteral("abcdefg") + QChar(0x00A7), false},
        {"Arabic-Indic digit is a digit", QStringLiteral("Abcdefg") + QChar(0x0663), true},
        {"twenty characters with one outside the BMP",
         QStringLiteral("Abcdefghij1!Abcdefg") + QString::fromUcs4(U"\U0001F600", 1), true},
        {"seven letters and one emoji are eight characters", QStringLiteral("Abcdef1") + QString::fromUcs4(U"\U0001F600", 1), true},
    };
    // The case name identifies the failing row.
    for (const auto &c : cases)
        EXPECT_EQ(StringValidate::passwordValidate(c.text), c.valid) << c.name;
}
