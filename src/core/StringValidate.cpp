/*
 * Checks and cleans user-typed text, reads one JSON value, changes case, prints debugging frames
 * and hands files and addresses to the desktop. The validators and cleaners are pure functions on
 * QString. The openers first check the target with urlForTarget or a scheme test, then call
 * QDesktopServices or start a helper process and return without waiting. revealFile runs dbus-send
 * asynchronously and falls back to taskOpen on the folder, while defaultOpenerFor blocks on
 * xdg-mime. TRVFileDownloader keeps its task list behind one mutex, and each accessor copies or
 * replaces the list whole.
 */
#include "core/StringValidate.h"

#include "core/LogRedaction.h"
#include "platform/TRVLogs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>

namespace {
// The 32 special characters of the password rule: every printable ASCII character that is not a
// letter, a digit or a blank.
const QString kSpecial = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");

// The line terminators that the rule's "any character but a line break" excludes.
bool isLineBreak(uint c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}
}  // namespace

bool StringValidate::_validateWithRegExp(const QString &text, const QString &pattern)
{
    // The non-capturing group between \A and \z anchors every alternative of the pattern, so "a|b"
    // cannot match "ab" through its first branch. \z also refuses a trailing newline. A pattern
    // that does not compile gives false.
    const QRegularExpression re(QStringLiteral("\\A(?:%1)\\z").arg(pattern));
    return re.isValid() && re.match(text).hasMatch();
}

bool StringValidate::passwordValidate(const QString &text)
{
    // Counted in characters (code points), as the rule's regular expression counts them.
    const QVector<uint> chars = text.toUcs4();
    // The bounds count code points, so an emoji counts once although it takes two UTF-16 units.
    // "Abcdefg1" (8) passes this test and a 21-character text fails it.
    if (chars.size() < 8 || chars.size() > 20)
        return false;
    bool upper = false, lower = false, digit = false, special = false;
    for (const uint c : chars) {
        // One line break anywhere rejects the text, even when the length and the kinds are met.
        if (isLineBreak(c))
            return false;
        // Each character adds to at most one kind. Other letters, blanks and non-ASCII symbols are
        // allowed but count for none.
        if (c >= 'A' && c <= 'Z')
            upper = true;
        else if (c >= 'a' && c <= 'z')
            lower = true;
        else if (QChar::isDigit(c))
            digit = true;  // the digit class: any decimal digit
        else if (c < 0x80 && kSpecial.contains(QChar(c)))
            special = true;
    }
    // "abcdefg1!" has lower, digit and special and passes, while "abcdefgh12" has only two kinds
    // and fails.
    return int(upper) + int(lower) + int(digit) + int(special) >= 3;
}

bool StringValidate::mobileNumValidate(const QString &text)
{
    // Inside the \A...\z wrapper this needs exactly eleven digits starting with 1: "13812345678"
    // passes, while "+8613812345678" and "138 1234 5678" fail.
    return _validateWithRegExp(text, QStringLiteral("^1\\d{10}$"));
}

bool StringValidate::vcodeValidate(const QString &text)
{
    return !text.isEmpty();
}

QString StringValidate::removeWhitespace(const QString &text)
{
    int start = 0;
    int end = text.size();
    // Only space and tab are trimmed, so "\t ab c \n" becomes "ab c \n": the trailing newline
    // stops the trim at the end.
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool StringValidate::isBidiControl(QChar c)
{
    return LogRedaction::isBidiControl(c);
}

QString StringValidate::withoutBidiControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!isBidiControl(c))
            out += c;
    return out;
}

QString StringValidate::showingBidiControls(const QString &text)
{
    return LogRedaction::showingBidiControls(text);
}

QString StringValidate::boundedText(const QString &text, int maxLength, int maxCombiningRun, int maxLines)
{
    // Only LF, U+2028 and U+2029 open a line for the maxLines bound; CR, VT, FF and NEL do not.
    const auto breaksLine = [](uint c) { return c == 0x0A || c == 0x2028 || c == 0x2029; };
    // Fast path: short enough, no marks (nothing from U+0300 on) and few enough lines.
    bool plain = text.size() <= maxLength;
    int breaks = 0;
    // The fast scan needs to count LF alone, because any unit at or above U+0300 already sends the
    // text to the slow path. That range takes in all combining marks, U+2028, U+2029 and both
    // surrogate halves. With maxLines 3, the third LF makes the text slow.
    for (int i = 0; plain && i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c >= 0x300 || (maxLines > 0 && c == 0x0A && ++breaks >= maxLines))
            plain = false;
    }
    // The common case returns without building a copy. A text within the bounds, for example
    // non-Latin text without marks, also comes out of the slow path unchanged.
    if (plain)
        return text;
    QString out;
    out.reserve(qMin(int(text.size()), qMax(0, maxLength)));
    int run = 0;
    int lines = 1;
    for (int i = 0; i < text.size();) {
        // A lone surrogate is read as a single unit with its own value, so the loop still moves
        // forward one unit at a time.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int units = pair ? 2 : 1;
        const uint cp = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        // The break that would open line maxLines+1 is itself dropped: with maxLines 2, "a\nb\nc"
        // becomes "a\nb".
        if (maxLines > 0 && breaksLine(cp) && ++lines > maxLines)
            break;
        const QChar::Category cat = QChar::category(cp);
        const bool combining = cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
                               cat == QChar::Mark_Enclosing;
        // run counts consecutive marks, dropped ones included, and goes back to 0 only on a
        // character that is not a mark. With the bound at 8, a base followed by 10 marks keeps the
        // base and 8 marks.
        run = combining ? run + 1 : 0;
        if (run <= maxCombiningRun) {
            // The test covers every unit of the character, so with one unit left a surrogate pair
            // ends the output instead of being split.
            if (out.size() + units > maxLength)
                break;
            out += text.midRef(i, units);
        }
        i += units;
    }
    return out;
}

QString StringValidate::standardPhone(const QString &text)
{
    // A text with a blank is treated as already formatted, and 6 units or fewer have no third
    // group. "13812345678" becomes "138 123 45678", while "138 1234 5678" and "123456" come back
    // unchanged.
    if (text.contains(QLatin1Char(' ')) || text.size() <= 6)
        return text;
    return text.left(3) + QLatin1Char(' ') + text.mid(3, 3) + QLatin1Char(' ') + text.mid(6);
}

std::optional<QVariant> StringValidate::dictionaryWithJsonString(const QString &text)
{
    // A null text gives nothing without a log line. An empty text is parsed as "[]" and is logged
    // as a failure.
    if (text.isNull())
        return std::nullopt;
    QJsonParseError err{};
    // Wrap so that scalars parse too, as with the Mac's fragment-allowing reader.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &err);
    // The single-element test refuses text that the brackets turn into a longer array: "1,2"
    // parses as [1,2] and is rejected.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        const QString why = err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not one JSON value");
        TRVLogs::logLevelError(QStringLiteral("json解析失败：%1").arg(why), TRVLogs::TagError);
        return std::nullopt;
    }
    return doc.array().at(0).toVariant();
}

QString StringValidate::limitString(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Each UTF-16 unit is compared with ASCII ranges alone, so "Ab-12 é" gives "Ab12".
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

QString StringCategory::toCapitalizedString(const QString &s)
{
    // Lower-casing the whole text first makes the result independent of the input's case. The loop
    // then upper-cases the first letter or digit after any other character, so "hELLO wORLD"
    // becomes "Hello World" and "o'neil" becomes "O'Neil".
    QString out = s.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (c.isLetterOrNumber()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    return out;
}

std::function<QString(const QVariant &)> StringCategory::toString()
{
    return [](const QVariant &v) {
        // Maps and lists are written as compact JSON so their contents show. Every other type goes
        // through QVariant::toString.
        if (v.type() == QVariant::Map || v.type() == QVariant::List)
            return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
        return v.toString();
    };
}

QString StringCategory::print(const QString &s, const char *function, int line)
{
    // qPrintable converts through the local 8-bit encoding. The text is returned so that a call
    // can wrap an expression.
    std::fprintf(stderr, "\nfunction:%s line:%d content:%s\n", function, line, qPrintable(s));
    return s;
}

void StringCategory::prints(const QVariantList &values, const char *function, int line)
{
    if (values.isEmpty())
        return;
    const auto text = toString();
    // Each value, the first included, goes on a new line followed by a comma, and the whole body
    // prints as one frame: [1, "a"] gives "\n1,\na,".
    QString body = QStringLiteral("\n%1,").arg(text(values.first()));
    for (int i = 1; i < values.size(); ++i)
        body += QStringLiteral("\n%1,").arg(text(values.at(i)));
    print(body, function, line);
}

// ---------------------------------------------------------------------------------------------

QUrl TRVTask::urlForTarget(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return {};
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Web addresses skip the file check but need a host, so "http:foo" is refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? QUrl() : url;
    QString path;
    // Only a file: URL or a path starting with "/" is looked up. A relative path or another scheme
    // leaves path empty and is refused.
    if (scheme == QLatin1String("file"))
        path = url.toLocalFile();
    else if (t.startsWith(QLatin1Char('/')))
        path = t;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

bool TRVTask::taskOpen(const QString &target)
{
    const QUrl url = urlForTarget(target);
    // urlForTarget signals refusal with an empty, invalid URL, so this one test covers every
    // refused case.
    if (!url.isValid()) {
        TRVLogs::logLevelError(QStringLiteral("taskOpen refused: %1").arg(target), TRVLogs::TagError);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool TRVTask::openWebAddress(const QString &address, const QString &what)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        TRVLogs::logLevelError(QStringLiteral("%1 link refused (only http and https open)").arg(what), TRVLogs::TagPage);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

namespace {
// A function-local static, empty until setRevealProgramForTesting sets it. Empty means dbus-send.
QString &revealProgram()
{
    static QString program;
    return program;
}
}  // namespace

QString TRVTask::defaultOpenerFor(const QString &path, int timeoutMs)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    // A missing xdg-mime fails here and gives "".
    if (!p.waitForStarted(timeoutMs))
        return QString();
    if (!p.waitForFinished(timeoutMs)) {
        // A timed-out query is killed and given up to a second to end before p is destroyed.
        p.kill();
        p.waitForFinished(1000);
        return QString();
    }
    // A crash or a non-zero exit gives "" even when something was printed.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().left(200);
}

void TRVTask::setRevealProgramForTesting(const QString &program)
{
    revealProgram() = program;
}

bool TRVTask::revealFile(const QString &path)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) {
        TRVLogs::logLevelError(QStringLiteral("reveal refused: no such file"), TRVLogs::TagError);
        return false;
    }
    const QString file = fi.absoluteFilePath(), folder = fi.absolutePath();
    // dbus-send splits array items at ",": the address carries it percent-encoded.
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded()).replace(QLatin1Char(','), QLatin1String("%2C"));
    // Heap-allocated with no owner: the failed-to-start handler or the finished handler deletes it
    // with deleteLater.
    auto *proc = new QProcess;
    const QString program = revealProgram().isEmpty() ? QStringLiteral("dbus-send") : revealProgram();
    auto fallback = [folder](const QString &why) {
        TRVLogs::logLevelInfo(QStringLiteral("reveal: %1; opening the folder").arg(why), TRVLogs::TagPage);
        taskOpen(folder);
    };
    QObject::connect(proc, &QProcess::errorOccurred, proc, [proc, fallback](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;  // the other errors end in finished()
        fallback(QStringLiteral("no file manager call"));
        proc->deleteLater();
    });
    QObject::connect(proc, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), proc,
                     [proc, fallback](int code, QProcess::ExitStatus status) {
                         // --print-reply makes dbus-send wait for the file manager's reply. A
                         // missing file manager or a refused call therefore shows up here as a
                         // non-zero exit, and the folder opens instead.
                         if (status != QProcess::NormalExit || code != 0)
                             fallback(QStringLiteral("the file manager did not answer"));
                         proc->deleteLater();
                     });
    proc->setStandardErrorFile(QProcess::nullDevice());
    proc->setStandardOutputFile(QProcess::nullDevice());
    // The trailing "string:" is the empty startup id that ShowItems takes after its list of URIs.
    proc->start(program, {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--type=method_call"),
                          QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                          QStringLiteral("org.freedesktop.FileManager1.ShowItems"), QStringLiteral("array:string:") + uri,
                          QStringLiteral("string:")});
    // True means only that the call was started; its outcome reaches the handlers above later.
    return true;
}

// ---------------------------------------------------------------------------------------------

void TRVFileDownloader::addDownTasks(const QVariantList &items, QObject *target, std::function<void()> completed)
{
    // Each item becomes its own Task, sharing the same target and callback and appended in order.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QVariant &item : items)
        m_arrTask.push_back({target, completed, item});
}

std::vector<TRVFileDownloader::Task> TRVFileDownloader::arrTask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy is made under the lock, so callers can iterate it without holding the lock.
    return m_arrTask;
}

void TRVFileDownloader::setArrTask(std::vector<Task> tasks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrTask = std::move(tasks);
}
