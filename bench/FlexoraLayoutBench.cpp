// Benchmark of the layout manager's full pass: a dialog of 40 rows of 10
// controls each, 4 same-size groups; prints the time of one layout (the
// minimums and maximums are cached, so a pass is linear in the nodes) and
// of one pass with the group equalisation.
#include "FxLayoutManager.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

class BenchManager : public CFxLayoutManager
{
public:
    LayRect client{0, 0, 1200, 900};
    LayRect GetRect() override { return client; }
    void ResizeHost(LaySize size) override { client.right = size.cx; client.bottom = size.cy; }
    void PlaceControl(void*, const LayRect& cell, bool, void*) override { sink += cell.left + cell.top; }
    bool GetControlSize(void*, LaySize& size) override { size = LaySize{80, 23}; return true; }
    bool MeasureControlText(void*, LaySize& text, int& feeds) override { text = LaySize{60, 16}; feeds = 0; return true; }
    long long sink = 0;
};

} // namespace

int main()
{
    BenchManager m;
    CFxLayoutWrapper column = m.CreateRoot(VERTICAL, 0, 10, 0, LaySize{10, 10});
    intptr_t id = 1;
    for (int row = 0; row < 40; ++row) {
        CFxLayoutWrapper line = m.pane(HORIZONTAL, 0, -1, EQUAL_NONE, 10, 0);
        for (int i = 0; i < 10; ++i) {
            LayControlFacts f;
            f.window = reinterpret_cast<void*>(id++);
            f.windowSize = LaySize{80, 23};
            f.textSized = (i % 2) == 0;
            f.textSize = LaySize{40 + i * 7, 16};
            line->addItem(f, i == 9 ? ABSOLUTE_HORZ : 0, i < 4 ? i : -1, EQUAL_HORZ);
        }
        column << line;
    }
    m.GreateGraph();
    const int passes = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i)
        m.Layout();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("flexora layout: 440 nodes, 4 groups: %.1f us per full layout (%lld)\n",
                static_cast<double>(us) / passes, m.sink % 10);
    return 0;
}
