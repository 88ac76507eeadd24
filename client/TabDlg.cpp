/*
 * Hosts the six data-module windows in one dialog, one visible at a time, above a row of skinned
 * tab buttons. A tab-button click reaches OnTab, which hands the tab index to
 * framerules::DataTabRules. The rules call back through the private DataTabEnvironment overrides
 * to ask the engine whether the layout may change, to read or set the conference's data layout, to
 * show the notice, to show a tab or to press a tab button. A global pointer exposes the live
 * instance. The full-screen button runs a modal full-screen dialog and swaps its own pictures
 * while that dialog is open.
 */
#include "TabDlg.h"

#include "ClientColours.h"
#include "FrameGeometry.h"
#include "FullScreenDialog.h"
#include "KIVProtocol.h"

namespace {

// Set by each constructor and cleared only by the destructor of the object it points to.
CTabDlg* g_tabs = nullptr;
const UINT kTabButtons[framerules::kDataTabCount] = {IDC_TAB_WHITEBOARD, IDC_TAB_BROWSING, IDC_TAB_DESKTOP,
                                                     IDC_TAB_FILES,      IDC_TAB_VOTE,     IDC_TAB_MEDIA};

// Normal, down, over, disabled and focus pictures of each tab button.
struct Skin
{
  UINT normal, down, over, disabled, focus;
};
const Skin kTabSkins[framerules::kDataTabCount] = {
  {IDB_TAB_WHITEBOARD_NORMAL, IDB_TAB_WHITEBOARD_DOWN, IDB_TAB_WHITEBOARD_OVER, IDB_TAB_WHITEBOARD_OVER,
   IDB_TAB_WHITEBOARD_NORMAL},
  {IDB_TAB_BROWSING_NORMAL, IDB_TAB_BROWSING_DOWN, IDB_TAB_BROWSING_OVER, IDB_TAB_BROWSING_OVER,
   IDB_TAB_BROWSING_NORMAL},
  {IDB_TAB_DESKTOP_NORMAL, IDB_TAB_DESKTOP_DOWN, IDB_TAB_DESKTOP_OVER, IDB_TAB_DESKTOP_OVER, IDB_TAB_DESKTOP_NORMAL},
  {IDB_TAB_FILES_NORMAL, IDB_TAB_FILES_DOWN, IDB_TAB_FILES_OVER, IDB_TAB_FILES_OVER, IDB_TAB_FILES_NORMAL},
  {IDB_TAB_VOTE_NORMAL, IDB_TAB_VOTE_DOWN, IDB_TAB_VOTE_OVER, IDB_TAB_VOTE_OVER, IDB_TAB_VOTE_NORMAL},
  {IDB_TAB_MEDIA_NORMAL, IDB_TAB_MEDIA_DOWN, IDB_TAB_MEDIA_OVER, IDB_TAB_MEDIA_OVER, IDB_TAB_MEDIA_NORMAL},
};
// The full-screen button, and its look while the full-screen window is open.
const Skin kEnterFullScreen = {IDB_FULL_ENTER_NORMAL, IDB_FULL_ENTER_DOWN, IDB_FULL_ENTER_OVER, IDB_FULL_ENTER_OVER,
                               IDB_FULL_ENTER_NORMAL};
const Skin kLeaveFullScreen = {IDB_FULL_LEAVE_NORMAL, IDB_FULL_LEAVE_DOWN, IDB_FULL_LEAVE_OVER, IDB_FULL_LEAVE_OVER,
                               IDB_FULL_LEAVE_NORMAL};

void ApplySkin(CxSkinButton& button, const Skin& skin)
{
  button.SetSkin(skin.normal, skin.down, skin.over, skin.disabled, skin.focus);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTabButton, CxSkinButton)
  ON_MESSAGE(BM_GETCHECK, &CTabButton::OnGetCheck)
  ON_MESSAGE(BM_SETCHECK, &CTabButton::OnSetCheck)
END_MESSAGE_MAP()

LRESULT CTabButton::OnGetCheck(WPARAM, LPARAM) { return GetCheck(); }

LRESULT CTabButton::OnSetCheck(WPARAM state, LPARAM)
{
  // Always returns 0; the state is the BST_ value that CheckDlgButton sends.
  SetCheck(static_cast<int>(state));
  return 0;
}

BEGIN_MESSAGE_MAP(CTabDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_WM_ERASEBKGND()
  ON_COMMAND_RANGE(IDC_TAB_WHITEBOARD, IDC_TAB_WHITEBOARD, &CTabDlg::OnTab)
  ON_COMMAND_RANGE(IDC_TAB_BROWSING, IDC_TAB_MEDIA, &CTabDlg::OnTab)
  ON_BN_CLICKED(IDC_TAB_FULL_SCREEN, &CTabDlg::OnFullScreen)
END_MESSAGE_MAP()

CTabDlg::CTabDlg(CKIVProtocol* engine, CWnd* pParent) : CDialog(IDD, pParent), m_engine(engine)
{
  m_background.CreateSolidBrush(clientcolours::kHoverBlue);
  g_tabs = this;
}

CTabDlg::~CTabDlg()
{
  // Clears the global only if no newer dialog has replaced it since.
  if (g_tabs == this)
    g_tabs = nullptr;
  // Destroys a still-live window before the C++ object goes away.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    DestroyWindow();
}

CTabDlg* CTabDlg::Instance() { return g_tabs; }

UINT CTabDlg::TabButton(int tab)
{
  // Returns 0 for a tab outside 0 to kDataTabCount - 1 instead of reading past the table.
  return tab >= 0 && tab < framerules::kDataTabCount ? kTabButtons[tab] : 0;
}

BOOL CTabDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  for (int tab = 0; tab < framerules::kDataTabCount; ++tab)
    if (m_buttons[static_cast<size_t>(tab)].SubclassDlgItem(kTabButtons[tab], this))
      ApplySkin(m_buttons[static_cast<size_t>(tab)], kTabSkins[tab]);
  if (m_fullScreenButton.SubclassDlgItem(IDC_TAB_FULL_SCREEN, this)) {
    m_fullScreenButton.SetWindowText(L"");  // the picture tells what it does
    ApplySkin(m_fullScreenButton, kEnterFullScreen);
  }
  // Set only after every button is subclassed and skinned; OnSize calls before this point skip
  // layout.
  m_layoutDone = true;
  CheckDlgButton(IDC_TAB_WHITEBOARD, BST_CHECKED);
  return TRUE;
}

BOOL CTabDlg::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

bool CTabDlg::AddModuleWindow(int tab, HWND window)
{
  if (window == nullptr || !::IsWindow(window) || tab < 0 || tab >= framerules::kDataTabCount)
    return false;
  HWND& place = m_modules[static_cast<size_t>(tab)];
  // Refuses a second window for the same tab rather than replacing the first.
  if (place != nullptr)
    return false;
  place = window;
  ::SetParent(window, m_hWnd);
  const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  ::SetWindowLongPtrW(window, GWL_STYLE, (style & ~static_cast<LONG_PTR>(0xC40004)) | WS_CHILD);
  CRect client;
  GetClientRect(&client);
  ::SetWindowPos(window, nullptr, 0, 0, client.Width(), client.Height() - 30, SWP_NOZORDER | SWP_FRAMECHANGED);
  ::ShowWindow(window, tab == m_rules.Shown() ? SW_SHOW : SW_HIDE);
  return true;
}

void CTabDlg::OnTab(UINT id)
{
  // Maps the command id back to its tab index; an id not in the table does nothing.
  for (int tab = 0; tab < framerules::kDataTabCount; ++tab)
    if (kTabButtons[tab] == id)
      m_rules.OnTabButton(tab, *this);
}

bool CTabDlg::LayoutChangeAllowed() { return m_engine->IsLayoutChangeAllowed(); }

int CTabDlg::DataLayout() { return m_engine->GetDataConferenceLayout(); }

void CTabDlg::SetDataLayout(int tab) { m_engine->SetDataConferenceLayout(tab); }

void CTabDlg::Notice() { MessageBox(L"主席同步模式下不允许修改会议布局!", L"提示", MB_OK | MB_ICONINFORMATION); }

void CTabDlg::Show(int tab)
{
  for (int i = 0; i < framerules::kDataTabCount; ++i) {
    if (m_modules[static_cast<size_t>(i)] != nullptr)
      ::ShowWindow(m_modules[static_cast<size_t>(i)], i == tab ? SW_SHOW : SW_HIDE);
    // Every button is checked or unchecked on each switch, so only the shown tab's button looks
    // pressed.
    CheckDlgButton(kTabButtons[i], i == tab ? BST_CHECKED : BST_UNCHECKED);
  }
}

// Sends a BN_CLICKED command as if the user clicked, so OnTab and the rules run again
// synchronously before this returns.
void CTabDlg::PressTab(int tab) { SendMessage(WM_COMMAND, MAKEWPARAM(kTabButtons[tab], BN_CLICKED), 0); }

void CTabDlg::OnFullScreen()
{
  // A second click while full screen is open posts WM_CLOSE to that window instead of opening
  // another.
  if (m_fullScreen != nullptr) {
    m_fullScreen->PostMessage(WM_CLOSE);
    return;
  }
  // The dialog lives on this stack frame; m_fullScreen points to it only during DoModal and is
  // reset before the object goes away.
  CFullScreenDialog dialog(this, nullptr, CProtocolCallback::FullScreenKind::Data);
  m_fullScreen = &dialog;
  // The skin changes are guarded because the button may not have been subclassed.
  if (m_fullScreenButton.m_hWnd != nullptr)
    ApplySkin(m_fullScreenButton, kLeaveFullScreen);
  dialog.DoModal();
  m_fullScreen = nullptr;
  if (m_fullScreenButton.m_hWnd != nullptr)
    ApplySkin(m_fullScreenButton, kEnterFullScreen);
}

void CTabDlg::OnSize(UINT nType, int cx, int cy)
{
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog finishes, so layout waits until the buttons exist.
  if (!m_layoutDone)
    return;
  const framegeometry::TabLayout l = framegeometry::LayoutTabs(cx, cy);
  for (HWND module : m_modules)
    if (module != nullptr)
      ::MoveWindow(module, l.module.x, l.module.y, l.module.width, l.module.height, TRUE);
  for (int i = 0; i < framerules::kDataTabCount; ++i)
    if (HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(kTabButtons[i])))
      ::MoveWindow(button, l.tabs[i].x, l.tabs[i].y, l.tabs[i].width, l.tabs[i].height, TRUE);
  if (HWND button = ::GetDlgItem(m_hWnd, IDC_TAB_FULL_SCREEN))
    ::MoveWindow(button, l.fullScreen.x, l.fullScreen.y, l.fullScreen.width, l.fullScreen.height, TRUE);
  // The shown module is hidden and shown again after the moves, which makes it redraw at its new
  // place.
  const HWND shown = m_modules[static_cast<size_t>(m_rules.Shown())];
  if (shown != nullptr) {
    ::ShowWindow(shown, SW_HIDE);
    ::ShowWindow(shown, SW_SHOW);
  }
  Invalidate();
}

BOOL CTabDlg::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  // Both the dialog background and the control backgrounds use kHoverBlue, so controls blend into
  // the dialog.
  pDC->FillSolidRect(&client, clientcolours::kHoverBlue);
  return TRUE;
}

HBRUSH CTabDlg::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
  pDC->SetBkColor(clientcolours::kHoverBlue);
  // The brush is owned by m_background and lives as long as the dialog.
  return static_cast<HBRUSH>(m_background.m_hObject);
}
