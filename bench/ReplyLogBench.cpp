// A service reply's log line with debug logging off (the line is dropped): what every request
// made through TRVUtilHttp does on the main thread before the caller's block gets its reply.
// A 4 MB reply against a small one, in alternating rounds of one run.
// BM_ReplyLogDroppedRatio/<shape> gives "ratio" = large / small per reply, and both times in ms
// ("large_ms", "small_ms"); the label names the shape of the large reply's text. A dropped line
// costs the same whatever the reply holds (nothing is described for it).

#include "InterleavedRatio.h"
#include "core/TRVUtilHttp.h"
#include "platform/TRVLogs.h"

#include <QVariantMap>

#include <benchmark/benchmark.h>

namespace {

/// Just under TRVSessionManager::kMaxJsonReply once written as JSON.
constexpr int kReplyText = 4160 * 1000;

QVariantMap replyWith(const QVariant &data)
{
    return {{QStringLiteral("Code"), 0}, {QStringLiteral("Message"), QString()}, {QStringLiteral("Data"), data}};
}

struct ReplyShape
{
    const char *name;
    QVariant (*make)();
};

/// `value` repeated in a list, about kReplyText characters of JSON.
QVariant listOf(const QString &value)
{
    QVariantList list;
    for (int i = 0; i < kReplyText / (value.size() + 3); ++i)
        list.append(value);
    return list;
}

const ReplyShape kReplyShapes[] = {
    {"a list of \"a=b \" values", [] { return listOf(QStringLiteral("a=b ")); }},
    {"a list of plain values", [] { return listOf(QStringLiteral("the meeting started on time")); }},
    {"one text of \"a=b \" words", [] { return QVariant(QStringLiteral("a=b ").repeated(kReplyText / 4)); }},
};

void BM_ReplyLogDroppedRatio(benchmark::State &state)
{
    const ReplyShape &shape = kReplyShapes[state.range(0)];
    const QVariant large = replyWith(shape.make());
    const QVariant small = replyWith(QStringLiteral("a=b"));
    const QString address = QStringLiteral("https://api.example.com/api/meeting/getList");
    const bool debug = TRVLogs::logDebug();
    TRVLogs::setLogDebug(false);
    interleavedRatio(
        state, "large", [&] { TRVUtilHttp::logReply(address, large); }, "small",
        [&] { TRVUtilHttp::logReply(address, small); });
    TRVLogs::setLogDebug(debug);
    state.SetLabel(shape.name);
}
BENCHMARK(BM_ReplyLogDroppedRatio)
    ->DenseRange(0, int(sizeof(kReplyShapes) / sizeof(kReplyShapes[0])) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace
