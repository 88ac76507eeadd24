// CFxLayoutItem: a leaf of the layout tree, standing for one control or,
// without a control, for an empty spacer.
//
// A control sized by its text (buttons, statics, links, combo boxes) takes
// its width from the measured text and, when a requested width is too
// narrow, as many lines as the text needs; UpdateTextItemSize measures
// again after the width changed (same-size groups, translations).
#pragma once

#include "FxLayoutBase.h"

#include <cstddef>

// What the windowed side knows about a control when an item is made for
// it; a null window makes a spacer.
struct LayControlFacts {
    void* window = nullptr;
    LaySize windowSize;          // its window rectangle's size
    std::wstring text;           // its window text
    LaySize textSize;            // the text's extent (TW, TH)
    bool textSized = false;      // the manager sizes it by its text
    bool hasSavedSize = false;   // the manager recorded its first size
    LaySize savedSize;
    bool isCombo = false;        // class "ComboBox" or "ComboBoxEx32"
    bool isStatic = false;       // class "Static"
};

// A control of the manager's window as a program names it: by its control
// identifier, or as a window object of the windowed side, whose handle the
// side's FxControlHandle (found by argument-dependent lookup) gives. The
// manager finds the rest (CFxLayoutCore::ControlFacts, ControlRect).
class FxControlRef
{
public:
    FxControlRef(unsigned int id) : m_id(id), m_byId(true) {}
    FxControlRef(std::nullptr_t) {}
    template <class Window>
    FxControlRef(Window* window) : m_window(window ? FxControlHandle(window) : nullptr)
    {
    }

    // A control named by its window handle.
    static FxControlRef OfHandle(void* window)
    {
        FxControlRef control(nullptr);
        control.m_window = window;
        return control;
    }

    bool ById() const { return m_byId; }
    unsigned int Id() const { return m_id; }
    void* Window() const { return m_window; }

private:
    void* m_window = nullptr;
    unsigned int m_id = 0;
    bool m_byId = false;
};

class CFxLayoutItem : public CFxLayoutBase
{
public:
    CFxLayoutItem(CFxLayoutCore* manager, const LayControlFacts& control, LAYRESIZEMODE mode, int group,
                  int equality, int sizeX, int sizeY, int minX, int minY);

    FX_LAYOUT_NODE_QUERIES
    void setSizeX(int x) override;
    void setSizeY(int y) override;
    void setupSizeMinMax() override;
    virtual void UpdateTextItemSize();

    bool isDummy() const { return m_window == nullptr; }
    void* GetWindow() const { return m_window; }
    bool IsComboBox() const { return m_isCombo; }
    // A static control made without a requested width shows its text
    // centred vertically (the windowed side sets SS_CENTERIMAGE).
    bool WantsCentredText() const { return m_centreText; }

    // Lines a text of width textWidth needs in width: the integer part of
    // (textWidth / width + 1.5); a width of 0 or less counts as one line.
    static int LinesFor(int textWidth, int width);

private:
    bool KeepsSize() const { return (m_modeResize & KEEP_SIZE) && m_window; }
    LaySize CurrentSize() const;

    void* m_window;
    bool m_isCombo;
    bool m_textSized;
    bool m_centreText = false;
};
