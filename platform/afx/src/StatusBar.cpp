/*
 * Wraps the common status-bar control as a control bar whose panes are listed by command ID.
 * SetIndicators fills the ID and width tables, measuring each pane that has a string resource.
 * SetParts turns those widths into the control's part edges and runs again on every resize. The
 * frame asks CalcFixedLayout for the bar's height, and through OnUpdateCmdUI it lets command
 * handlers set pane text by way of CStatusCmdUI.
 */
#include <afx/ControlBar.h>

#include <afx/FrameWnd.h>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    DWORD dwWndStyle = TakeBarStyle(dwStyle);
    // The frame places the bar: the control neither sizes nor aligns itself.
    return CWnd::CreateEx(0, STATUSCLASSNAME, nullptr, dwWndStyle | WS_CHILD | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                          CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    // A width of -1 marks a pane that stretches; a pane with loaded text gets a fixed width.
    m_widths.assign(m_ids.size(), -1);
    CClientDC dc(this);
    // Text is measured in the control's own font so the widths fit the drawn text.
    CFont* pOld = dc.SelectObject(GetFont());
    for (size_t i = 0; i < m_ids.size(); ++i) {
        CString text;
        // Separators and IDs with no string resource keep -1 and stretch. Others get their text
        // width plus 8 pixels and show that text.
        if (m_ids[i] != ID_SEPARATOR && text.LoadString(m_ids[i])) {
            m_widths[i] = dc.GetTextExtent(text).cx + 8;
            SendMessage(SB_SETTEXT, i, reinterpret_cast<LPARAM>(text.GetString()));
        }
    }
    // The previous font is put back before the client DC goes away.
    if (pOld)
        dc.SelectObject(pOld);
    SetParts();
    return TRUE;
}

void CStatusBar::SetParts()
{
    if (m_ids.empty())
        return;
    CRect client;
    GetClientRect(&client);
    // Fixed panes keep their widths at the right; stretching panes share the rest.
    int fixed = 0, stretching = 0;
    for (int w : m_widths) {
        if (w < 0)
            ++stretching;
        else
            fixed += w;
    }
    // Example: client 500 wide and widths {-1, 60, 40}: fixed is 100 and one stretching pane gets
    // 400, so the edges are 400, 460 and 500, and the last becomes -1. When fixed panes are wider
    // than the client, the share is 0.
    const int share = stretching ? std::max(0, client.Width() - fixed) / stretching : 0;
    std::vector<int> edges;
    int right = 0;
    for (int w : m_widths) {
        right += w < 0 ? share : w;
        edges.push_back(right);
    }
    edges.back() = -1;  // the last pane runs to the edge
    SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

// Returns the first pane with that ID, or -1 when none has it.
int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == nIDFind)
            return static_cast<int>(i);
    return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    BOOL bResult = static_cast<BOOL>(SendMessage(SB_SETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszNewText)));
    if (bUpdate)
        UpdateWindow();
    return bResult;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    // Only the low word holds the length; the high word carries other information.
    int nLength = LOWORD(SendMessage(SB_GETTEXTLENGTH, static_cast<WPARAM>(nIndex)));
    CString text;
    // The buffer is sized to exactly the reported length before the control fills it.
    SendMessage(SB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text.GetBufferSetLength(nLength)));
    text.ReleaseBuffer();
    return text;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT, int cxWidth)
{
    // An index out of range is ignored; the style argument is not used.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_ids.size())
        return;
    m_ids[static_cast<size_t>(nIndex)] = nID;
    m_widths[static_cast<size_t>(nIndex)] = cxWidth;
    SetParts();
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    // The height the control wants for its font, with its borders.
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(GetFont());
    TEXTMETRIC tm = {};
    dc.GetTextMetrics(&tm);
    if (pOld)
        dc.SelectObject(pOld);
    int borders[3] = {};
    SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    // The width 32767 lets the frame stretch the bar. Example: tmHeight 16, no leading and a
    // vertical border of 2 give a height of 16 + 0 + 4 + 4 = 24.
    return CSize(32767, tm.tmHeight + tm.tmExternalLeading + 2 * borders[1] + 4);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    // Panes are enabled (their text shown) only when something answers for them.
    for (size_t i = 0; i < m_ids.size(); ++i) {
        // Separators get no update pass; each other pane gets one CStatusCmdUI carrying its ID and
        // index.
        if (m_ids[i] == ID_SEPARATOR)
            continue;
        CStatusCmdUI state(this);
        state.m_nID = m_ids[i];
        state.m_nIndex = static_cast<UINT>(i);
        state.DoUpdate(pTarget, FALSE);
    }
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    // The part edges depend on the client width, so they are computed again after every resize.
    SetParts();
}

void CStatusCmdUI::SetText(LPCTSTR lpszText)
{
    // The pane text changes without an immediate repaint.
    m_pBar->SetPaneText(static_cast<int>(m_nIndex), lpszText, FALSE);
}

void CStatusCmdUI::Enable(BOOL bOn)
{
    m_bEnableChanged = TRUE;
    (void)bOn;
}
