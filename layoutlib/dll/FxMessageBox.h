// Flexora's message boxes: the skinned box CFxMessageBox (a borderless
// popup that paints its frame and title band from pictures, with a close
// button and picture buttons, translucent on request, above other windows,
// moved by dragging its title band) and the plain box CSystemMessageBox
// (an ordinary captioned dialog that paints its message itself). Both lay
// out an icon, the message and one to three buttons with their layout
// tree and take the tree's smallest size; FxMessageBox shows either.
//
// Results written to the caller's integer: 1 OK or Yes, 2 Cancel (also
// the close button and Escape), 7 No; it stays 0 when the box ended
// without a button.
#pragma once

#include "FxLayoutDialog.h"
#include "MessageBoxRules.h"

#include <xSkinButton.h>

enum MessageBoxType : int { FX_MB_OK = 0, FX_MB_CANCEL = 1, FX_MB_OKCANCEL = 2, FX_MB_OKNOCANCEL = 3,
                            FX_MB_YES = 4, FX_MB_YESCANCEL = 5 };
enum MessageBoxStyle : int { FX_MB_INFO = 0, FX_MB_WARNING = 1 };

// Shows a box with text (nothing and -1 for an empty text): the plain box
// when useSystem is 1, else the skinned one with the given alpha. Returns
// the button that ended it.
int FxMessageBox(CString text, CString title, MessageBoxType type, MessageBoxStyle style, int useSystem,
                 unsigned long bkColor, int alpha);

// What both boxes share: their settings, the result they write, their
// background, the icon picture and the measuring of the message.
class CFxMessageBoxBase : public CFxLayoutDialog
{
    DECLARE_DYNAMIC(CFxMessageBoxBase)

public:
    ~CFxMessageBoxBase() override;

    void SetMessageBoxText(CString text) { m_text = text; }
    void SetMessageBoxTitle(CString title) { m_title = title; }
    void SetMessageBoxType(MessageBoxType type) { m_type = type; }
    void SetMessageStyle(MessageBoxStyle style) { m_style = style; }
    void SetDialogBkColor(unsigned long colour) { m_bkColor = colour; }
    void SetValuePt(int* result) { m_pResult = result; }
    const CString& GetMessageBoxText() const { return m_text; }

    // The text's extent in the dialog's font; (0, 0) without a font.
    SIZE GetMessageBoxTextPixels(CString text);
    // Breaks a long message with spaces so that word breaking can wrap it.
    void TextManager();

protected:
    CFxMessageBoxBase(UINT nIDTemplate, CWnd* pParent);
    // Writes the result through the caller's pointer and ends the box.
    void Finish(int result);
    // Gives the icon control the picture of the box's style.
    void ShowIcon(CWnd* control);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    MessageBoxType m_type = FX_MB_OK;
    MessageBoxStyle m_style = FX_MB_INFO;
    CString m_text;
    CString m_title;
    int* m_pResult = nullptr;
    COLORREF m_bkColor = 0xE7E7E7;
    CBrush m_bkBrush;
    CSize m_messageArea;
    // The box runs a modal loop of its own: a button ends that loop.
    bool m_ownModalLoop = false;

private:
    HBITMAP m_icon = nullptr;
};

class CFxMessageBox : public CFxMessageBoxBase
{
    DECLARE_DYNAMIC(CFxMessageBox)

public:
    explicit CFxMessageBox(CWnd* pParent = nullptr);

    void SetTransparence(int alpha) { m_alpha = alpha; }

    // The box's own modal loop: created modeless above other windows, with
    // its owner disabled meanwhile (never the desktop window).
    INT_PTR DoModal() override;
    int GetTitleHeight() const { return m_titleSize.cy; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void SelfhoodLayout() override;
    // The primary screen's width, which chooses the picture set.
    virtual int ScreenWidth() const { return ::GetSystemMetrics(SM_CXSCREEN); }
    afx_msg void OnFxMessageBoxOk();
    afx_msg void OnFxMessageBoxCancel();
    afx_msg void OnFxMessageBoxNo();
    afx_msg void OnBtnClickedExit();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    void SetMessageBoxTransparnece();

    int m_alpha = 255;
    CxSkinButton m_close;
    CxSkinButton m_ok, m_no, m_cancel;
    // close, title middle, title left, title right, border left, border
    // right, bottom left, bottom middle, bottom right
    CBitmap m_images[9];
    CSize m_titleSize;
};

class CSystemMessageBox : public CFxMessageBoxBase
{
    DECLARE_DYNAMIC(CSystemMessageBox)

public:
    explicit CSystemMessageBox(CWnd* pParent = nullptr);


    // Where the message is drawn: (60, 47) to the box's BW, BH.
    CRect GetMessageRect() const;

protected:
    BOOL OnInitDialog() override;
    void SelfhoodLayout() override;
    afx_msg void OnSystemMessageBoxOk();
    afx_msg void OnSystemMessageBoxCancel();
    afx_msg void OnSystemMessageBoxNo();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    FxBoxSize m_boxSize;  // the title is kept, not shown: the box shows its template caption
};

// What both boxes measure on their window: the point size of the font
// they measure with, the extent of a text, and the selection of the
// language's font for the measuring (undone by the destructor).
class CFxBoxMeasure
{
public:
    explicit CFxBoxMeasure(CWnd* box);
    ~CFxBoxMeasure();
    CFxBoxMeasure(const CFxBoxMeasure&) = delete;
    CFxBoxMeasure& operator=(const CFxBoxMeasure&) = delete;
    int PointSize() const { return m_pointSize; }
    SIZE Extent(const CString& text) const;
    HDC Dc() const { return m_dc; }

private:
    HWND m_box;
    HDC m_dc;
    HFONT m_language = nullptr;
    HGDIOBJ m_former = nullptr;
    int m_pointSize = 9;
};

int FxLineFeeds(const CString& text);
