/*
 * Wraps the common-controls toolbar and rebar windows as control bars. A CToolBar window is
 * created first, because LoadToolBar sends its image size, bitmap and buttons to that window;
 * LoadToolBar reads the TOOLBAR resource, sets the sizes, then adds the bitmap and the buttons.
 * OnUpdateCmdUI runs a CToolCmdUI over each button that is not a separator, and its Enable and
 * SetCheck become toolbar messages. CReBar puts bars into bands sized from their CalcFixedLayout,
 * and passes command-UI updates on to the control bars among its child windows.
 */
#include <afx/ToolBar.h>

#include <afx/FrameWnd.h>
#include <afx/WinApp.h>

namespace {

// A TOOLBAR resource as the resource compiler writes it: the picture width
// and height, the count, then the ids, all 32-bit (the other compilers' form,
// version 1 and 16-bit fields, is read too). Size checked against the count.
bool ReadToolBarResource(const BYTE* pData, DWORD cbData, CSize& size, std::vector<UINT>& ids)
{
    // The data is read as WORD or DWORD arrays; the size checks below bound each index within
    // cbData.
    auto word = [pData](size_t i) { return static_cast<UINT>(reinterpret_cast<const WORD*>(pData)[i]); };
    auto dword = [pData](size_t i) { return static_cast<UINT>(reinterpret_cast<const DWORD*>(pData)[i]); };
    // 32-bit form: the size must equal 12 header bytes plus 4 per id, so 3 ids need exactly 24
    // bytes.
    if (cbData >= 12 && cbData == 12 + 4 * static_cast<DWORD>(dword(2))) {
        size = CSize(static_cast<int>(dword(0)), static_cast<int>(dword(1)));
        for (UINT i = 0; i < dword(2); ++i)
            ids.push_back(dword(3 + i));
        return true;
    }
    // 16-bit form: first word 1, count in word 3, ids from word 4; at least 8 bytes plus 2 per id,
    // so 3 ids need 14.
    if (cbData >= 8 && word(0) == 1 && cbData >= 8 + 2 * static_cast<DWORD>(word(3))) {
        size = CSize(static_cast<int>(word(1)), static_cast<int>(word(2)));
        for (UINT i = 0; i < word(3); ++i)
            ids.push_back(word(4 + i));
        return true;
    }
    return false;
}

// The CCmdUI of a tool-bar button.
class CToolCmdUI : public CCmdUI {
public:
    explicit CToolCmdUI(CToolBar* pBar) : m_pBar(pBar) {}
    void Enable(BOOL bOn) override
    {
        // Records that a handler set the state, which CCmdUI::DoUpdate reads.
        m_bEnableChanged = TRUE;
        m_pBar->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(bOn ? TRUE : FALSE, 0));
    }
    void SetCheck(int nCheck) override { m_pBar->SendMessage(TB_CHECKBUTTON, m_nID, MAKELPARAM(nCheck ? TRUE : FALSE, 0)); }
    // The buttons show no text, so SetText does nothing.
    void SetText(LPCTSTR) override {}

private:
    CToolBar* m_pBar;
};

}  // namespace

// ---- CToolBar ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
END_MESSAGE_MAP()

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // A flat toolbar; the rectangle is unused since the frame places the bar.
    return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID)
{
    DWORD dwWndStyle = TakeBarStyle(dwStyle);
    // The bar style's tooltips flag turns on the control's tooltips.
    if (m_dwStyle & CBRS_TOOLTIPS)
        dwCtrlStyle |= TBSTYLE_TOOLTIPS;
    // The frame places the bar: the control neither sizes nor aligns itself.
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, nullptr,
                        dwWndStyle | dwCtrlStyle | WS_CHILD | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                        CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // Must precede adding buttons, so the control reads TBBUTTON at the right size.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    LPCTSTR lpszName = MAKEINTRESOURCE(nIDResource);
    HINSTANCE hInstance = AfxFindResourceHandle(lpszName, MAKEINTRESOURCE(241), AFX_CALLER_MODULE());
    HRSRC hResource = hInstance ? ::FindResource(hInstance, lpszName, MAKEINTRESOURCE(241)) : nullptr;
    HGLOBAL hGlobal = hResource ? ::LoadResource(hInstance, hResource) : nullptr;
    const BYTE* pData = hGlobal ? static_cast<const BYTE*>(::LockResource(hGlobal)) : nullptr;
    std::vector<UINT> ids;
    CSize size;
    if (!pData || !ReadToolBarResource(pData, ::SizeofResource(hInstance, hResource), size, ids))
        return FALSE;
    // Set before LoadBitmap, which divides the bitmap width by it.
    m_sizeImage = size;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy));
    // Buttons are 7 pixels larger than the images each way: 16 x 15 images give 23 x 22 buttons.
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx + 7, size.cy + 7));
    // The bitmap is loaded under the same resource id as the toolbar.
    return LoadBitmap(nIDResource) && SetButtons(ids.data(), static_cast<int>(ids.size()));
}

BOOL CToolBar::LoadBitmap(UINT nIDResource)
{
    m_bitmap.DeleteObject();
    if (!m_bitmap.LoadBitmap(nIDResource))
        return FALSE;
    BITMAP bm = {};
    m_bitmap.GetBitmap(&bm);
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(static_cast<HBITMAP>(m_bitmap))};
    // The image count is the bitmap width over the image width, e.g. 160 / 16 = 10; max(1, ...)
    // stops a division by zero. TB_ADDBITMAP gives -1 on failure.
    return SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(bm.bmWidth / std::max(1L, m_sizeImage.cx)),
                       reinterpret_cast<LPARAM>(&add)) != -1;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // Deleting index 0 until the message fails empties the toolbar.
    while (SendMessage(TB_DELETEBUTTON, 0))
        ;
    std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
    int iImage = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON& button = buttons[static_cast<size_t>(i)];
        // A null array makes every entry a separator.
        button.idCommand = static_cast<int>(lpIDArray ? lpIDArray[i] : ID_SEPARATOR);
        button.fsState = TBSTATE_ENABLED;
        if (button.idCommand == ID_SEPARATOR) {
            button.fsStyle = TBSTYLE_SEP;
        } else {
            button.fsStyle = TBSTYLE_BUTTON;
            // Images are numbered in order, skipping separators: {A, ID_SEPARATOR, B} gives A
            // image 0 and B image 1.
            button.iBitmap = iImage++;
        }
    }
    return static_cast<BOOL>(SendMessage(TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())));
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeImage = sizeImage;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON button = {};
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&button));
    return static_cast<UINT>(button.idCommand);
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    TBBUTTON button = {};
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&button));
    return button.fsStyle;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    TBBUTTONINFO info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_STYLE | TBIF_BYINDEX;
    info.fsStyle = static_cast<BYTE>(nStyle);
    SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    TBBUTTONINFO info = {};
    info.cbSize = sizeof(info);
    // For a separator iImage is its width, sent as cx; for a button it is the image index.
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | ((nStyle & TBBS_SEPARATOR) ? TBIF_SIZE : TBIF_IMAGE);
    info.idCommand = static_cast<int>(nID);
    info.fsStyle = static_cast<BYTE>(nStyle);
    info.cx = static_cast<WORD>(iImage);
    info.iImage = iImage;
    SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    SIZE size = {};
    SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    DWORD buttons = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
    // The height is at least the button height from the high word of TB_GETBUTTONSIZE, so an empty
    // toolbar keeps one button's height.
    CSize result(size.cx, std::max<LONG>(size.cy, HIWORD(buttons)));
    // Stretching sets the dimension along the dock to 32767.
    if (bStretch) {
        if (bHorz)
            result.cx = 32767;
        else
            result.cy = 32767;
    }
    return result;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state(this);
    const int count = GetCount();
    state.m_nIndexMax = static_cast<UINT>(count);
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        if (button.fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = static_cast<UINT>(button.idCommand);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// ---- CReBar ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    DWORD dwWndStyle = TakeBarStyle(dwStyle);
    // Unlike the toolbar, CCS_NORESIZE is left off, so the control sets its own height from its
    // bands.
    if (!CWnd::CreateEx(0, REBARCLASSNAME, nullptr,
                        dwWndStyle | dwCtrlStyle | WS_CHILD | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                        CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    REBARINFO info = {};
    info.cbSize = sizeof(info);
    // An empty REBARINFO: the bands get no image list.
    SendMessage(RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}

BOOL CReBar::InsertBand(CWnd* pBar, REBARBANDINFO& band)
{
    CRect rect;
    pBar->GetWindowRect(&rect);
    CSize size = rect.Size();
    // Control bars report their unstretched horizontal size; other windows use their current
    // window size.
    if (CControlBar* pControlBar = dynamic_cast<CControlBar*>(pBar))
        size = pControlBar->CalcFixedLayout(FALSE, TRUE);
    band.cbSize = sizeof(band);
    // Masks are ORed, so the text, background or colour flags set by AddBar are kept.
    band.fMask |= RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_ID;
    band.hwndChild = pBar->m_hWnd;
    band.cxMinChild = static_cast<UINT>(std::max<LONG>(0, size.cx));
    // The band is at least 1 pixel high.
    band.cyMinChild = static_cast<UINT>(std::max<LONG>(1, size.cy));
    band.wID = static_cast<UINT>(pBar->GetDlgCtrlID());
    // Index -1 appends the band after the others.
    return static_cast<BOOL>(SendMessage(RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)));
}

BOOL CReBar::AddBar(CWnd* pBar, LPCTSTR pszText, CBitmap* pbmp, DWORD dwStyle)
{
    REBARBANDINFO band = {};
    band.fStyle = dwStyle;
    if (pszText) {
        band.fMask |= RBBIM_TEXT;
        band.lpText = const_cast<LPTSTR>(pszText);
    }
    if (pbmp) {
        band.fMask |= RBBIM_BACKGROUND;
        band.hbmBack = static_cast<HBITMAP>(pbmp->m_hObject);
    }
    return InsertBand(pBar, band);
}

BOOL CReBar::AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCTSTR pszText, DWORD dwStyle)
{
    REBARBANDINFO band = {};
    band.fStyle = dwStyle;
    band.fMask = RBBIM_COLORS;
    band.clrFore = clrFore;
    band.clrBack = clrBack;
    if (pszText) {
        band.fMask |= RBBIM_TEXT;
        band.lpText = const_cast<LPTSTR>(pszText);
    }
    return InsertBand(pBar, band);
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The height of the rebar over all its rows of bands.
    const int height = static_cast<int>(SendMessage(RB_GETBARHEIGHT));
    if (bHorz)
        return CSize(bStretch ? 32767 : 0, height);
    return CSize(height, bStretch ? 32767 : 0);
}

void CReBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // The bars in the bands update their own items.
    for (HWND hWnd = ::GetTopWindow(m_hWnd); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
        if (CControlBar* pBar = dynamic_cast<CControlBar*>(FromHandlePermanent(hWnd)))
            pBar->OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
}

void CReBar::OnSize(UINT, int, int)
{
    // The control lays its bands out over its new width itself.
    Default();
}

// Registers CMFCReBar's runtime class with CReBar as its base, so IsKindOf on it also matches
// CReBar.
IMPLEMENT_DYNAMIC(CMFCReBar, CReBar)
