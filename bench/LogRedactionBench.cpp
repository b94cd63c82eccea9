// The free-text redaction rule on 1 MB texts from outside (what a page passes to writeLogs, a
// reply's text value): each shape that once made the rule read the text to its end once per
// bracket, quote or separator, against 1 MB of plain words, in alternating rounds of one run.
// BM_RedactionShapeRatio/<shape> gives "ratio" = shape / words per text, and both times in ms
// ("shape_ms", "words_ms"); the label names the shape. The rule reads at most
// LogRedaction::kMaxTextLength characters of a text, in time linear in what it reads.

#include "InterleavedRatio.h"
#include "core/LogRedaction.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kMegabyte = 1 << 20;

/// `unit` repeated to exactly `size` characters.
QString repeated(const QString &unit, int size)
{
    QString s;
    s.reserve(size + unit.size());
    while (s.size() < size)
        s += unit;
    s.truncate(size);
    return s;
}

struct Shape
{
    const char *name;
    QString (*make)();
};

const Shape kShapes[] = {
    {"pair lists never closed", [] { return repeated(QStringLiteral(R"(["token", [)"), kMegabyte); }},
    {"name/value objects never closed", [] { return repeated(QStringLiteral(R"({"name":"token","value": )"), kMegabyte); }},
    {"secret names chained", [] { return repeated(QStringLiteral("token="), kMegabyte); }},
    {"secret names and open quotes", [] { return repeated(QStringLiteral("pwd:\"'"), kMegabyte); }},
    {"a credential header, no line end", [] { return repeated(QStringLiteral("Cookie: a "), kMegabyte); }},
    {"open brackets", [] { return repeated(QStringLiteral("[{"), kMegabyte); }},
    {"schemes", [] { return repeated(QStringLiteral("Bearer "), kMegabyte); }},
    {"closes after one open", [] { return QStringLiteral("{a:1") + repeated(QStringLiteral("}"), kMegabyte - 4); }},
    {"an object of names chained", [] {
         // Within the first 30,000 characters: {name:name:...:x, value: v} and then words.
         const QString object = QStringLiteral("{name:") + repeated(QStringLiteral("name:"), 30000) +
                                QStringLiteral("x, value: v}");
         return object + repeated(QStringLiteral(" the meeting started on time"), kMegabyte - object.size());
     }},
};

void BM_RedactionShapeRatio(benchmark::State &state)
{
    const Shape &shape = kShapes[state.range(0)];
    const QString text = shape.make();
    const QString words = repeated(QStringLiteral("the meeting started on time "), kMegabyte);
    interleavedRatio(
        state, "shape", [&] { benchmark::DoNotOptimize(LogRedaction::describeText(text)); }, "words",
        [&] { benchmark::DoNotOptimize(LogRedaction::describeText(words)); });
    state.SetLabel(shape.name);
}
BENCHMARK(BM_RedactionShapeRatio)
    ->DenseRange(0, int(sizeof(kShapes) / sizeof(kShapes[0])) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace
