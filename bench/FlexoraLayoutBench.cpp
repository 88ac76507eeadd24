// The layout manager's full pass (Flexora), natively: a dialog of 40 rows
// of 10 controls, with and without same-size groups, beside the raw work a
// pass cannot go below (writing one rectangle per control). Minimums and
// maximums are cached, so a pass is linear in the nodes; the groups add one
// refresh of the tree per group.
#include "BenchHarness.h"

#include "FxLayoutManager.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kRows = 40, kColumns = 10;

class BenchManager : public CFxLayoutManager
{
public:
    LayRect client{0, 0, 1200, 900};
    std::vector<LayRect> cells;
    LayRect GetRect() override { return client; }
    void ResizeHost(LaySize size) override { client.right = size.cx; client.bottom = size.cy; }
    void PlaceControl(void* window, const LayRect& cell, bool, void*) override
    {
        cells[static_cast<size_t>(reinterpret_cast<intptr_t>(window)) % cells.size()] = cell;
    }
    bool GetControlSize(void*, LaySize& size) override { size = LaySize{80, 23}; return true; }
    bool MeasureControlText(void*, LaySize& text, int& feeds) override
    {
        text = LaySize{60, 16};
        feeds = 0;
        return true;
    }
};

void Build(BenchManager& m, bool groups)
{
    m.cells.assign(kRows * kColumns, LayRect{});
    CFxLayoutWrapper column = m.CreateRoot(VERTICAL, 0, 10, 0, LaySize{10, 10});
    intptr_t id = 0;
    for (int row = 0; row < kRows; ++row) {
        CFxLayoutWrapper line = m.pane(HORIZONTAL, 0, -1, EQUAL_NONE, 10, 0);
        for (int i = 0; i < kColumns; ++i) {
            LayControlFacts f;
            f.window = reinterpret_cast<void*>(id++);
            f.windowSize = LaySize{80, 23};
            f.textSized = (i % 2) == 0;
            f.textSize = LaySize{40 + i * 7, 16};
            line->addItem(f, i == kColumns - 1 ? ABSOLUTE_HORZ : 0, groups && i < 4 ? i : -1, EQUAL_HORZ);
        }
        column << line;
    }
    m.GreateGraph();
}

} // namespace

int main()
{
    std::vector<LayRect> raw(kRows * kColumns);
    const double rawSeconds = bench::SecondsPerCall(2000, [&] {
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = LayRect{static_cast<int>(i), 0, static_cast<int>(i) + 80, 23};
        bench::KeepAlive(raw);
    });
    for (bool groups : {false, true}) {
        BenchManager m;
        Build(m, groups);
        const double seconds = bench::SecondsPerCall(200, [&] {
            m.Layout();
            bench::KeepAlive(m.cells);
        });
        const char* name = groups ? "layout pass, 400 controls, 4 same-size groups (vs writing 400 rects)"
                                  : "layout pass, 400 controls, no groups (vs writing 400 rects)";
        bench::PrintLine(name, seconds * 1e6, rawSeconds * 1e6, "us");
        bench::PrintValue(std::string(groups ? "allocations per layout pass, groups"
                                             : "allocations per layout pass, no groups"),
                          bench::AllocationsPerCall(5, 100, [&] { m.Layout(); }), "");
    }
    return 0;
}
