// A layout manager over plain data for the core's tests: controls are
// numbers, their sizes and texts sit in maps, and every placement is
// recorded.
#pragma once

#include "FxLayoutCore.h"

#include <map>

class FxTestManager : public CFxLayoutCore
{
public:
    LayRect client{0, 0, 400, 300};
    LaySize nonClient{0, 0};
    std::map<void*, LayRect> placed;
    std::map<void*, LaySize> sizes;
    std::map<void*, LaySize> texts;
    std::map<void*, int> lineFeeds;
    LaySize hostSize{};
    bool failBatch = false;

    // A batch of the test's own, as a program gives one to place a node
    // (without a batch nothing is placed).
    void* Batch() { return this; }

    static void* Control(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

    // Facts of a control sized by its window rectangle.
    LayControlFacts Fixed(int id, int width, int height)
    {
        LayControlFacts f;
        f.window = Control(id);
        f.windowSize = LaySize{width, height};
        sizes[f.window] = f.windowSize;
        return f;
    }
    // Facts of a button sized by its text.
    LayControlFacts Button(int id, int textWidth, int textHeight = 16)
    {
        LayControlFacts f = Fixed(id, 75, 23);
        f.textSized = true;
        f.textSize = LaySize{textWidth, textHeight};
        texts[f.window] = f.textSize;
        return f;
    }

    // What the manager knows of controls named to it: the facts a test
    // gave, else a control of its recorded size.
    std::map<void*, LayControlFacts> facts;
    LayControlFacts ControlFacts(const FxControlRef& control) override
    {
        void* window = control.ById() ? Control(static_cast<int>(control.Id())) : control.Window();
        auto it = facts.find(window);
        if (it != facts.end())
            return it->second;
        LayControlFacts f;
        f.window = window;
        f.windowSize = sizes[window];
        return f;
    }

    LayRect GetLayoutRect() override { return client; }
    LaySize GetHostWindowSize() override
    {
        return LaySize{client.Width() + nonClient.cx, client.Height() + nonClient.cy};
    }
    void ResizeHost(LaySize size) override
    {
        hostSize = size;
        client.right = client.left + size.cx - nonClient.cx;
        client.bottom = client.top + size.cy - nonClient.cy;
    }
    bool EndPlacement(void*) override { return !failBatch; }
    // Controls stand far away at their sizes, so that every placement is
    // a change; placing one records its cell.
    bool ReadPlacedControl(void* window, LayPlacedControl& control) override
    {
        const LaySize size = sizes[window];
        control.current = LayRect{-100000, -100000, -100000 + size.cx, -100000 + size.cy};
        return true;
    }
    void* DeferPosition(void* batch, void* window, const LayRect& rect) override
    {
        placed[window] = rect;
        return batch;
    }
    bool GetControlSize(void* window, LaySize& size) override
    {
        auto it = sizes.find(window);
        if (it == sizes.end())
            return false;
        size = it->second;
        return true;
    }
    bool MeasureControlText(void* window, LaySize& text, int& feeds) override
    {
        auto it = texts.find(window);
        if (it == texts.end())
            return false;
        text = it->second;
        feeds = lineFeeds[window];
        return true;
    }
};
