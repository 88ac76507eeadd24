// Panes bound to a control of their own:
//   CFxLayoutCtrl  a frame such as a group box; its children lie inside it,
//                  below its caption (the title border), and it is never
//                  narrower than its caption;
//   CFxLayoutTab   a tab control; its children lie in its display area.
// The windowed side measures the frame (caption text, the tab's frame from
// TCM_ADJUSTRECT) and hands the numbers in; placing the frame control and
// converting to the display area go through the manager.
#pragma once

#include "FxLayout.h"

class CFxLayoutCtrl : public CFxLayout
{
public:
    CFxLayoutCtrl(CFxLayoutCore* manager, void* frame, LAYORIENTATION orientation, LAYRESIZEMODE mode,
                  int group, int equality, int spacing, int extraBorder, int titleBorder, int captionWidth,
                  int sizeX = 0, int sizeY = 0, int minX = -1, int minY = -1, int maxX = -1, int maxY = -1);

    // Title border and caption width for a caption of extent text: the
    // border becomes the text height when it is 0; the width is
    // TW + (TH / 10) * 2 + 22. For a frame found by identifier whose
    // caption is empty ("TextPadding" measured instead), the border is only
    // raised to half the text height and there is no caption width.
    static void MeasureCaption(LaySize text, bool byIdentifier, bool captionEmpty, int& titleBorder,
                               int& captionWidth);

    FX_LAYOUT_NODE_QUERIES
    void setSizeX(int x) override;
    void setSizeY(int y) override;
    FX_LAYOUT_NODE_LIMITS

    int GetFrameTitleBorder() const { return m_frameTitle; }
    int GetCaptionWidth() const { return m_captionWidth; }

private:
    void* m_frame;
    int m_frameTitle;
    int m_captionWidth;
};

class CFxLayoutTab : public CFxLayout
{
public:
    // frame: the tab control's window rectangle for an empty display area
    // at (0, 0, 0, 0), as TCM_ADJUSTRECT gives it.
    CFxLayoutTab(CFxLayoutCore* manager, void* tab, const LayRect& frame, LAYORIENTATION orientation,
                 LAYRESIZEMODE mode, int group, int equality, int spacing, int extraBorder, int sizeX = 0,
                 int sizeY = 0, int minX = -1, int minY = -1, int maxX = -1, int maxY = -1);

    FX_LAYOUT_NODE_QUERIES

private:
    void* m_tab;
    LayRect m_frame;
};
