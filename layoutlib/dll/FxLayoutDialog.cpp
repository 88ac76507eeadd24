#include "FxLayoutDialog.h"

#include "Language.h"
#include "LayoutHostRules.h"

IMPLEMENT_DYNAMIC(CFxLayoutDialog, CDialog)

BEGIN_MESSAGE_MAP(CFxLayoutDialog, CDialog)
    ON_WM_DESTROY()
    ON_REGISTERED_MESSAGE(CLanguage::WM_LANGUAGECHANGED, &CFxLayoutDialog::OnLanguageChangedMessage)
END_MESSAGE_MAP()

CFxLayoutDialog::CFxLayoutDialog() : CFxWindowLayout(this) {}

CFxLayoutDialog::CFxLayoutDialog(UINT nIDTemplate, CWnd* pParent, const wchar_t* placementSection, bool statusBar)
    : CDialog(nIDTemplate, pParent),
      CFxWindowLayout(this),
      m_placementSection(placementSection ? placementSection : L""),
      m_bStatusBar(statusBar)
{
}

bool FxCreateHostStatusBar(CWnd* host, CStatusBar& bar)
{
    static const UINT indicator = 0;  // one separator
    if (!bar.Create(host, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | 0x0400 /* top border */, AFX_IDW_STATUS_BAR) ||
        !bar.SetIndicators(&indicator, 1))
        return false;
    bar.SetPaneInfo(0, 0, 0x08000000 /* stretching */ | SBT_NOBORDERS, 0);
    bar.SetPaneText(0, L"");
    host->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    return true;
}

BOOL CFxLayoutDialog::OnInitDialog()
{
    SaveOriginalCtrlSize();
    CDialog::OnInitDialog();
    if (!m_placementSection.IsEmpty())
        Load(m_placementSection);
    if (m_bStatusBar && !FxCreateHostStatusBar(this, m_statusBar))
        ::MessageBoxW(m_hWnd, L"Error - Statusbar", nullptr, MB_OK);
    return TRUE;
}

LayRect CFxLayoutDialog::GetRect()
{
    LayRect client = CFxWindowLayout::GetRect();
    bool visible = m_bStatusBar && m_statusBar.m_hWnd && m_statusBar.IsWindowVisible();
    int height = 0;
    if (visible) {
        CRect bar;
        m_statusBar.GetWindowRect(&bar);
        height = bar.Height();
    }
    return FxDialogLayoutRect(client, visible, height, GetRootBorders().cy);
}

void CFxLayoutDialog::OnDestroy()
{
    if (!m_placementSection.IsEmpty())
        Save(m_placementSection);
    DropRoot();
    CDialog::OnDestroy();
}

LRESULT CFxLayoutDialog::OnLanguageChanged(WPARAM wParam, LPARAM lParam)
{
    CLanguage::SendChangedMsgToChild(m_hWnd, wParam, lParam);
    return 0;
}

LRESULT CFxLayoutDialog::OnLanguageChangedMessage(WPARAM wParam, LPARAM lParam)
{
    return OnLanguageChanged(wParam, lParam);
}

BOOL CFxLayoutDialog::OnEraseBkgnd(CDC* pDC)
{
    EraseBkgnd(pDC);
    return TRUE;
}
