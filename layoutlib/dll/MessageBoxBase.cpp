// What the two message boxes share: measuring, the result, the icon and
// the colours of their static controls.
#include "FxMessageBox.h"

#include "FlexoraResource.h"
#include "Language.h"

#include <algorithm>
#include <string>

// Counts only '\n' characters: "a\nb\n" gives 2.
int FxLineFeeds(const CString& text)
{
    const wchar_t* s = text.GetString();
    return static_cast<int>(std::count(s, s + text.GetLength(), L'\n'));
}

// ---- measuring ---------------------------------------------------------------------------------

CFxBoxMeasure::CFxBoxMeasure(CWnd* box) : m_box(box->m_hWnd), m_dc(::GetWindowDC(box->m_hWnd))
{
    LOGFONTW font = {};
    // A copy of the language font is created and selected, so extents are measured in that font,
    // and the destructor deletes it. Without one, the box's own font is used; if the box has none,
    // the structure stays zeroed and the point size is worked out from a height of 0.
    if (CLanguage::GetLanguageLogFont(font)) {
        m_language = ::CreateFontIndirectW(&font);
        m_former = ::SelectObject(m_dc, m_language);
    } else {
        // The message and the buttons are drawn in the dialog's font, so the
        // box is measured in it: in the context's stock font it would be
        // sized for a font nobody sees, and a stock font narrower than the
        // dialog's would cut the message.
        HFONT own = reinterpret_cast<HFONT>(::SendMessageW(m_box, WM_GETFONT, 0, 0));
        if (own)
            ::GetObjectW(own, sizeof(font), &font);
        if (own)
            m_former = ::SelectObject(m_dc, own);
    }
    m_pointSize = FxPointSizeOfFont(font.lfHeight, ::GetDeviceCaps(m_dc, LOGPIXELSY));
}

CFxBoxMeasure::~CFxBoxMeasure()
{
    // The former font goes back into the context before the created one is deleted, so a font is
    // never deleted while still selected.
    if (m_former)
        ::SelectObject(m_dc, m_former);
    if (m_language)
        ::DeleteObject(m_language);
    ::ReleaseDC(m_box, m_dc);
}

SIZE CFxBoxMeasure::Extent(const CString& text) const
{
    // Measures the text as a single line; line feeds are not treated as line breaks.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(m_dc, text.GetString(), text.GetLength(), &size);
    return size;
}

// ---- CFxMessageBoxBase -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFxMessageBoxBase, CFxLayoutDialog)

BEGIN_MESSAGE_MAP(CFxMessageBoxBase, CFxLayoutDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CFxMessageBoxBase::CFxMessageBoxBase(UINT nIDTemplate, CWnd* pParent) : CFxLayoutDialog(nIDTemplate, pParent) {}

CFxMessageBoxBase::~CFxMessageBoxBase()
{
    if (m_icon)
        ::DeleteObject(m_icon);
}

void CFxMessageBoxBase::Finish(int result)
{
    // The answer reaches the caller only through m_pResult; the dialog itself always ends with
    // IDOK, through its own modal loop or through EndDialog.
    if (m_pResult)
        *m_pResult = result;
    if (m_ownModalLoop)
        EndModalLoop(IDOK);
    else
        EndDialog(IDOK);
}

void CFxMessageBoxBase::ShowIcon(CWnd* control)
{
    // The static control is switched to bitmap type. Style 0 shows the information bitmap and any
    // other style the warning bitmap, and the former bitmap is deleted before the new one is
    // loaded.
    control->ModifyStyle(SS_TYPEMASK, SS_BITMAP);
    if (m_icon)
        ::DeleteObject(m_icon);
    m_icon = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(L"Flexora.dll"),
                                               MAKEINTRESOURCEW(m_style == 0 ? IDB_FX_ICON_INFO : IDB_FX_ICON_WARNING),
                                               IMAGE_BITMAP, 0, 0, 0));
    control->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_icon));
}

HBRUSH CFxMessageBoxBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CFxLayoutDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Only static controls are recoloured: black text, transparent background and the box's own
    // background brush. Every other control keeps the base class's answer.
    if (nCtlColor != CTLCOLOR_STATIC)
        return brush;
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkColor(m_bkColor);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(m_bkBrush.m_hObject);
}

SIZE CFxMessageBoxBase::GetMessageBoxTextPixels(CString text)
{
    SIZE size = {0, 0};
    // Text is measured in the box's own font; without a window or a font the size is 0 by 0.
    HFONT font = m_hWnd ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)) : nullptr;
    if (!font)
        return size;
    CClientDC dc(this);
    HGDIOBJ former = ::SelectObject(dc.m_hDC, font);
    ::GetTextExtentPoint32W(dc.m_hDC, text.GetString(), text.GetLength(), &size);
    ::SelectObject(dc.m_hDC, former);
    return size;
}

void CFxMessageBoxBase::TextManager()
{
    // The message is broken using each piece's pixel width in the box's font, and the broken text
    // replaces m_text.
    std::wstring broken = FxBreakMessage(m_text.GetString(), [this](const std::wstring& piece) {
        return static_cast<int>(GetMessageBoxTextPixels(CString(piece.c_str())).cx);
    });
    m_text = broken.c_str();
}
