// The constraint layout re-solving a long list when only its container is resized: the case of a
// participants list, subtitle lines, transcription rows or downloads built with constraints.
// Each child carries three constraints (N children, 3N constraints); its height is left open and
// filled by the fallback. Rows alternate between two shapes so both sibling chains (left, top to the
// row above) and ties to the container (right) are exercised.

#include "BenchApplication.h"
#include "uikit/ConstraintMaker.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct ListView
{
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    std::vector<QWidget *> rows;

    explicit ListView(int count)
    {
        root->setAttribute(Qt::WA_DontShowOnScreen);
        root->resize(400, 30 * count + 8);
        std::vector<LayoutConstraintPtr> all;
        for (int i = 0; i < count; ++i) {
            auto *row = new QWidget(root.get());
            row->setGeometry(0, 0, 100, 24);
            QWidget *above = rows.empty() ? nullptr : rows.back();
            const auto cs = snp(row).prepareConstraints([&](ConstraintMaker &make) {
                if (!above) {
                    make.left().top().equalToSuperview().offset(8);
                } else if (i % 2) {
                    make.left().equalTo(above, LayoutAttribute::Left).offset(16);
                    make.top().equalTo(above, LayoutAttribute::Bottom).offset(4);
                } else {
                    make.left().equalTo(above, LayoutAttribute::Left).offset(-16);
                    make.top().equalTo(above, LayoutAttribute::Bottom).offset(6);
                }
                make.right().equalToSuperview().offset(-8 - 4 * (i % 3));
            });
            all.insert(all.end(), cs.begin(), cs.end());
            rows.push_back(row);
        }
        ConstraintLayout::installAll(all);
        root->show();  // rows shown, as in a real list: their moves and resizes are part of the cost
    }
};

void BM_ConstraintLayoutResize(benchmark::State &state)
{
    ensureApplication();
    const int count = int(state.range(0));
    ListView list(count);
    const int height = list.root->height();
    int width = 400;
    for (auto _ : state) {
        width = width == 400 ? 401 : 400;
        list.root->resize(width, height);  // a shown container re-solves on its resize event
    }
    if (list.rows.back()->width() != width - 16 - 4 * ((count - 1) % 3) - 16 * ((count - 1) % 2))
        state.SkipWithError("unexpected layout");
    state.counters["constraints"] = double(3 * count);
}

// A constraint removed and put back: the structure changes, so both solves eliminate from scratch.
void BM_ConstraintLayoutRestructure(benchmark::State &state)
{
    ensureApplication();
    const int count = int(state.range(0));
    ListView list(count);
    const LayoutConstraintPtr c = ConstraintLayout::constraintsOf(list.rows.back()).back();
    for (auto _ : state) {
        ConstraintLayout::uninstall(c);
        ConstraintLayout::install(c);
    }
    state.counters["constraints"] = double(3 * count);
}

}  // namespace

BENCHMARK(BM_ConstraintLayoutResize)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstraintLayoutRestructure)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
