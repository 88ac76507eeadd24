#include "FxLayoutDialog.h"

#include "Language.h"
#include "LayoutHostRules.h"

IMPLEMENT_DYNAMIC(CFxLayoutDialog, CDialog)

BEGIN_MESSAGE_MAP(CFxLayoutDialog, CDialog)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_REGISTERED_MESSAGE(CLanguage::WM_LANGUAGECHANGED, &CFxLayoutDialog::OnLanguageChangedMessage)
END_MESSAGE_MAP()

CFxLayoutDialog::CFxLayoutDialog() : CFxLayoutManager(this) {}

CFxLayoutDialog::CFxLayoutDialog(UINT nIDTemplate, CWnd* pParent, const wchar_t* placementSection, bool statusBar)
    : CDialog(nIDTemplate, pParent),
      CFxLayoutManager(this),
      m_placementSection(placementSection ? placementSection : L""),
      m_bStatusBar(statusBar)
{
}

bool FxCreateHostStatusBar(CWnd* host, CStatusBar& bar)
{
    static const UINT indicator = 0;  // one separator
    // At the bottom with a border on its top (CBRS_BOTTOM): 1342210560.
    if (!bar.Create(host, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !bar.SetIndicators(&indicator, 1))
        return false;
    bar.SetPaneInfo(0, 0, 0x08000000 /* stretching */ | SBT_NOBORDERS, 0);
    bar.SetPaneText(0, L"");
    host->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    return true;
}

namespace {

// Programs on the layer keep no document templates; the icon their frames
// and documents share is the program's resource 128 (IDR_MAINFRAME), and
// a dialog shows it as its small icon as the program's own windows do.
constexpr UINT kProgramIconId = 128;

void ShowProgramIcon(HWND dialog)
{
    HINSTANCE program = ::GetModuleHandleW(nullptr);
    if (!::FindResourceW(program, MAKEINTRESOURCEW(kProgramIconId), RT_GROUP_ICON))
        return;
    // Shared: the system keeps the one copy for every dialog.
    HANDLE icon = ::LoadImageW(program, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                               ::GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    if (icon)
        ::SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

}  // namespace

BOOL CFxLayoutDialog::OnInitDialog()
{
    SaveOriginalCtrlSize();
    CDialog::OnInitDialog();
    if (!m_placementSection.IsEmpty())
        Load(m_placementSection);
    ShowProgramIcon(m_hWnd);
    if (m_bStatusBar && !FxCreateHostStatusBar(this, m_statusBar))
        ::MessageBoxW(m_hWnd, L"Error - Statusbar", nullptr, MB_OK);
    return TRUE;
}

CRect CFxLayoutDialog::GetRect()
{
    LayRect client = ToLay(CFxLayoutManager::GetRect());
    // The bar's own visibility: the first layout runs before the dialog is
    // shown, when no child of it counts as visible on the screen.
    bool visible = m_bStatusBar && m_statusBar.m_hWnd && (m_statusBar.GetStyle() & WS_VISIBLE);
    int height = 0;
    if (visible) {
        CRect bar;
        m_statusBar.GetWindowRect(&bar);
        height = bar.Height();
    }
    return ToRect(FxDialogLayoutRect(client, visible, height, GetRootBorders().cy));
}

// A layout sizes the dialog after its status bar was placed: the bar
// follows every size, or it would be left where the bottom was.
void CFxLayoutDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (m_bStatusBar && m_statusBar.m_hWnd)
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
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
