// The plain message box: a captioned dialog that paints its message.
#include "FxMessageBox.h"

#include "FlexoraResource.h"
#include "Language.h"
#include "MessageBoxLayout.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNAMIC(CSystemMessageBox, CFxMessageBoxBase)

BEGIN_MESSAGE_MAP(CSystemMessageBox, CFxMessageBoxBase)
    ON_COMMAND(IDOK, &CSystemMessageBox::OnSystemMessageBoxOk)
    ON_COMMAND(IDCANCEL, &CSystemMessageBox::OnSystemMessageBoxCancel)
    ON_COMMAND(IDC_FX_NO, &CSystemMessageBox::OnSystemMessageBoxNo)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

HINSTANCE LibraryModule()
{
    return ::GetModuleHandleW(L"Flexora.dll");
}

CString LibraryString(UINT id)
{
    const wchar_t* text = nullptr;
    // Passing a buffer size of 0 makes LoadStringW store a read-only pointer to the resource text
    // in `text` and return its length. That text is not null-terminated, so exactly `n` characters
    // are copied.
    int n = ::LoadStringW(LibraryModule(), id, reinterpret_cast<wchar_t*>(&text), 0);
    // A missing string resource, or a null pointer, yields an empty CString instead of reading
    // past the resource.
    return n > 0 && text ? CString(std::wstring(text, static_cast<size_t>(n)).c_str()) : CString();
}

}  // namespace

CSystemMessageBox::CSystemMessageBox(CWnd* pParent) : CFxMessageBoxBase(IDD_FX_SYSTEMBOX, pParent) {}

BOOL CSystemMessageBox::OnInitDialog()
{
    // The base dialog is initialised first so that the controls exist before they are translated,
    // laid out and shown or hidden.
    CFxMessageBoxBase::OnInitDialog();
    CLanguage::TranslateDialog(m_hWnd, MAKEINTRESOURCEW(IDD_FX_SYSTEMBOX));
    CreateLayout();
    // The brush keeps the same `m_bkColor` that OnEraseBkgnd fills the client area with.
    m_bkBrush.CreateSolidBrush(m_bkColor);
    // Which of the three buttons appear depends only on `m_type`. Hidden buttons keep their place
    // in the dialog's controls.
    FxBoxButtons buttons = FxPlainBoxButtons(m_type);
    GetDlgItem(IDOK)->ShowWindow(buttons.shown1 ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDCANCEL)->ShowWindow(buttons.shown2 ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_FX_NO)->ShowWindow(buttons.shown7 ? SW_SHOW : SW_HIDE);
    return TRUE;
}

void CSystemMessageBox::SelfhoodLayout()
{
    CFxBoxMeasure measure(this);
    SIZE text = measure.Extent(m_text);
    // The library's own texts, not translated.
    CString ok = LibraryString(kFxStrOk), cancel = LibraryString(kFxStrCancel), no = LibraryString(kFxStrNo);
    SetDlgItemText(IDOK, ok);
    SetDlgItemText(IDCANCEL, cancel);
    SetDlgItemText(IDC_FX_NO, no);
    // The widest of the three button captions is passed to the layout.
    const int widest = std::max({measure.Extent(ok).cx, measure.Extent(cancel).cx, measure.Extent(no).cx});

    CWnd* icon = GetDlgItem(IDC_FX_SYSTEM_ICON);
    // The icon is shown before its window handle is handed to the layout.
    ShowIcon(icon);

    FxBoxLayoutInput in;
    in.skinned = false;
    in.type = m_type;
    in.pointSize = measure.PointSize();
    in.text = LaySize{text.cx, text.cy};
    in.lineFeeds = FxLineFeeds(m_text);
    in.widestButtonText = widest;
    in.iconControl = icon->m_hWnd;
    in.messageControl = GetDlgItem(IDC_FX_PLACEHOLDER)->m_hWnd;
    in.button1 = GetDlgItem(IDOK)->m_hWnd;
    in.button2 = GetDlgItem(IDCANCEL)->m_hWnd;
    in.button7 = GetDlgItem(IDC_FX_NO)->m_hWnd;
    FxBoxLayout layout = FxBuildBoxLayout(*this, in);
    // `m_boxSize` must be set here before GetMessageRect or OnPaint use it.
    m_boxSize = layout.size;
    m_messageArea = CSize(layout.size.messageArea.cx, layout.size.messageArea.cy);
}

CRect CSystemMessageBox::GetMessageRect() const
{
    // Left and top are fixed at 60, 47, while right and bottom are the box width and height, not
    // offsets. With a box of 300 by 150, the text is drawn in 60, 47 to 300, 150.
    return CRect(60, 47, m_boxSize.width, m_boxSize.height);
}

void CSystemMessageBox::OnPaint()
{
    // The message over the background, then the controls paint themselves.
    CPaintDC dc(this);
    LOGFONTW font = {};
    // The language font is created only when CLanguage supplies a LOGFONT. Otherwise the dialog's
    // own font from WM_GETFONT is used.
    HFONT language = CLanguage::GetLanguageLogFont(font) ? ::CreateFontIndirectW(&font) : nullptr;
    HFONT own = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    // The previous font is kept so that it can be selected again before the created font is
    // deleted.
    HGDIOBJ former = ::SelectObject(dc.m_hDC, language ? language : own);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CRect area = GetMessageRect();
    ::DrawTextW(dc.m_hDC, m_text.GetString(), m_text.GetLength(), &area, DT_WORDBREAK);
    ::SelectObject(dc.m_hDC, former);
    // Only the font created here is deleted. The dialog's own font is left to its owner.
    if (language)
        ::DeleteObject(language);
}

BOOL CSystemMessageBox::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // Returning TRUE marks the background as erased, and the transparent text mode in OnPaint
    // draws over this fill.
    pDC->FillSolidRect(&client, m_bkColor);
    return TRUE;
}

// Each button ends the box with its own result code through Finish.
void CSystemMessageBox::OnSystemMessageBoxOk() { Finish(kFxResultOk); }
void CSystemMessageBox::OnSystemMessageBoxCancel() { Finish(kFxResultCancel); }
void CSystemMessageBox::OnSystemMessageBoxNo() { Finish(kFxResultNo); }
