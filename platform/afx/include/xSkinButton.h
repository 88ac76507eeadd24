// CxSkinButton: a push button drawn from bitmaps. It takes over a button of
// a dialog (DDX_Control or SubclassDlgItem), makes it owner-drawn and draws
// one of five skins stretched over the button, chosen by its state:
// disabled, pressed (or checked), hover (tracked with WM_MOUSELEAVE),
// focused, normal. The button's text is drawn centred over the skin.
#pragma once
#include <afxwin.h>

class CxSkinButton : public CButton {
public:
    CxSkinButton() = default;

    // Bitmap resource ids of the five states; 0 draws that state with the normal skin.
    void SetSkin(UINT normal, UINT down, UINT over = 0, UINT disabled = 0, UINT focus = 0);
    // Gives the button the size of its normal skin and the shape of that
    // skin's pixels that differ from the transparent colour (a window
    // region), as image buttons of irregular outline want.
    void SetSkinShape(COLORREF transparent);
    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    // The check state of a skinned button is its own: a checked button shows
    // the pressed skin. A button made from a check box toggles it on a click.
    void SetCheck(int nCheck);
    int GetCheck() const { return m_nCheck; }
    bool IsHovering() const { return m_bHover; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    CBitmap* SkinFor(UINT nState);
    void ApplySkinShape();

    CBitmap m_bmNormal, m_bmDown, m_bmOver, m_bmDisabled, m_bmFocus;
    COLORREF m_textColor = ::GetSysColor(COLOR_BTNTEXT);
    UINT m_nOriginalType = BS_PUSHBUTTON;  // the button type before it became owner-drawn
    int m_nCheck = BST_UNCHECKED;
    bool m_bHover = false;
    bool m_bShaped = false;
    COLORREF m_transparent = RGB(255, 0, 255);
};
