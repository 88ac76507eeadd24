#include "MainFrame.h"

#include <afxcontrolbars.h>
#include <delayimp.h>

#include <algorithm>
#include <string>

#include "MyTabView.h"
#include "PlaxView.h"
#include "ScreenCapture.h"
#include "VistaWin7Utility.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CMainFrame, CFrameWndEx)

namespace {

// The navigation bar's band, behind and before its controls.
constexpr COLORREF kBandColour = 0xFFEFD6;
// Looks for received records whose wake-up could not be posted.
constexpr UINT_PTR kActionTimer = 1;
constexpr UINT kActionPeriodMs = 300;

// Filtrum.dll loads on its first call, so that a folder without it, or a
// system where it cannot load, still loads the whiteboard. Its one call
// then lets no message through, as the filter's own refusal would.
int AllowNoMessages(const unsigned int*, unsigned int) { return 0; }

bool IsFiltrum(const char* dll) { return dll != nullptr && ::lstrcmpiA(dll, "Filtrum.dll") == 0; }

// Runs on the thread that made the first call, inside the loader's helper.
FARPROC WINAPI FiltrumMissing(unsigned notification, PDelayLoadInfo info)
{
  if (info == nullptr || !IsFiltrum(info->szDll))
    return nullptr;
  if (notification == dliFailLoadLib) {
    // A module that surely lacks the name: the helper then asks for the
    // procedure again, below.
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&AllowNoMessages), &self);
    return reinterpret_cast<FARPROC>(self);
  }
  if (notification == dliFailGetProc)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&AllowNoMessages));
  return nullptr;
}

} // namespace

// The loader's helper asks here before it gives up on a delay-loaded DLL.
extern "C" {
PfnDliHook __pfnDliFailureHook2 = FiltrumMissing;
}

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWndEx)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_PLAX_ACTION, &CMainFrame::OnAction)
  ON_MESSAGE(WM_PLAX_REFRESH, &CMainFrame::OnRefresh)
  ON_MESSAGE(WM_PLAX_READY, &CMainFrame::OnReady)
  ON_MESSAGE(WM_PLAX_SCROLL, &CMainFrame::OnScroll)
  ON_MESSAGE(WM_PLAX_RIGHT, &CMainFrame::OnRight)
  ON_MESSAGE(WM_PLAX_ANNOUNCE, &CMainFrame::OnAnnounce)
  ON_MESSAGE(WM_PLAX_SHARE_SCREEN, &CMainFrame::OnShareScreen)
  ON_MESSAGE(WM_PLAX_START_PRINT, &CMainFrame::OnStartPrint)
  ON_MESSAGE(WM_PLAX_PRINT_DONE, &CMainFrame::OnPrintDone)
  ON_COMMAND(ID_PLAX_SHARE_PICTURE, &CMainFrame::OnSharePicture)
  ON_COMMAND_RANGE(plax::kToolLine, plax::kToolEraser, &CMainFrame::OnTool)
  ON_CBN_SELCHANGE(ID_PLAX_COLOUR, &CMainFrame::OnColourChosen)
  ON_CBN_SELCHANGE(ID_PLAX_WIDTH, &CMainFrame::OnWidthChosen)
  ON_COMMAND(ID_PLAX_SAVE_PICTURE, &CMainFrame::OnSavePicture)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_frontEnd(PapyraFrontEnd()), m_waitDlg(this)
{
  // The printer's agent posts the progress messages from another process;
  // Windows of major version 6 filter such messages unless told not to.
  UINT ids[plax::kPrintMessageCount];
  for (int i = 0; i < plax::kPrintMessageCount; ++i)
    ids[i] = PrintMessageId(i);
  if (IsWindowsNt6())
    VistaWin7Utility::AllowMessages(ids, plax::kPrintMessageCount);
}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CFrameWndEx::OnCreate(lpCreateStruct) == -1)
    return -1;
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
  EnableDocking(CBRS_ALIGN_ANY);
  if (!m_toolBar.CreateBar(this))
    return -1;
  // The tab view makes the drawing view with the default board.
  m_tabView = new CMyTabView;
  if (!m_tabView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, CRect(0, 0, 1, 1), this,
                         AFX_IDW_PANE_FIRST)) {
    delete m_tabView;
    m_tabView = nullptr;
    return -1;
  }
  // The navigation bar under the drawing area.
  if (!m_rebar.Create(this, RBS_BANDBORDERS,
                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_BOTTOM) ||
      !m_navigation.Create(IDD_NAVIGATION, &m_rebar) ||
      !m_rebar.CReBar::AddBar(&m_navigation, kBandColour, kBandColour, nullptr, RBBS_NOGRIPPER))
    return -1;
  m_navigation.SetTabView(m_tabView);
  m_tabView->SetNavigationBar(&m_navigation);
  TakePickedWidthAndColour();
  SetActiveView(m_tabView, FALSE);
  // No edge around the frame's client: the client shows it as a tab.
  ModifyStyleEx(GetExStyle(), 0, SWP_FRAMECHANGED);
  RecalcLayout();
  SetTimer(kActionTimer, kActionPeriodMs, nullptr);
  return 0;
}

void CMainFrame::TakePickedWidthAndColour()
{
  // The pickers show their choices from the moment they are made, long
  // before the whiteboard is ready: the first shapes are drawn in them.
  CPlaxView* view = GetView();
  CColourPickerCB& width = m_toolBar.WidthPicker();
  CColourPickerCB& colour = m_toolBar.ColourPicker();
  if (!view)
    return;
  if (width.GetSafeHwnd() && width.GetCurSel() >= 0)
    view->SetLineWidth(width.GetSelectedValue());
  if (colour.GetSafeHwnd() && colour.GetCurSel() >= 0)
    view->SetColour(colour.GetSelectedValue());
}

CPlaxView* CMainFrame::GetView() const
{
  return m_tabView ? m_tabView->GetView() : nullptr;
}

void CMainFrame::PostNcDestroy()
{
  delete m_tabView;
  m_tabView = nullptr;
  CFrameWndEx::PostNcDestroy();
}

void CMainFrame::OnClose()
{
  // The client owns the window's life: closing only hides it.
  ShowWindow(SW_HIDE);
}

void CMainFrame::SetLocalId(uint32_t memberId)
{
  m_localId = memberId;
  if (m_tabView)
    m_tabView->SetLocalId(memberId);
}

void CMainFrame::SetPrintFolder(const char* folder)
{
  m_printFolder = folder ? folder : "";
  if (CPlaxView* view = GetView())
    view->SetPrintFolder(folder);
}

void CMainFrame::SetMaxPrintPages(uint32_t pages)
{
  // This member's own prints only: boards of others are taken as their
  // senders' limits allowed.
  m_maxPrintPages = pages;
}

void CMainFrame::SetCallback(CPlaxCallback* callback)
{
  if (CPlaxView* view = GetView())
    view->SetCallback(callback);
}

LRESULT CMainFrame::OnAction(WPARAM, LPARAM)
{
  // One wake-up may find several records (or none, when an earlier one
  // took them): they are applied in the order they were received.
  std::vector<uint8_t> record;
  while (m_actions->Pop(&record))
    if (CPlaxView* view = GetView())
      view->ApplyAction(record.data(), record.size());
  return 0;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
  // The posted-message limit is the window thread's: a record whose
  // wake-up could not be posted waits in the queue for this tick.
  if (nIDEvent == kActionTimer)
    OnAction(0, 0);
  else
    CFrameWndEx::OnTimer(nIDEvent);
}

LRESULT CMainFrame::OnRefresh(WPARAM wParam, LPARAM)
{
  if (CPlaxView* view = GetView())
    view->Refresh(uint32_t(wParam));
  return 0;
}

LRESULT CMainFrame::OnReady(WPARAM, LPARAM)
{
  if (m_tabView)
    m_tabView->SetReady();
  if (CPlaxView* view = GetView()) {
    view->SetTool(plax::kToolPen);
    view->SetLineWidth(3);
    view->SetColour(RGB(255, 0, 0));
  }
  if (m_toolBar.WidthPicker().GetSafeHwnd()) {
    m_toolBar.WidthPicker().SetCurSel(2);
    m_toolBar.ColourPicker().SetCurSel(5);
  }
  return 0;
}

LRESULT CMainFrame::OnScroll(WPARAM wParam, LPARAM lParam)
{
  if (CPlaxView* view = GetView())
    view->SetScrollPercent(uint32_t(wParam), uint32_t(lParam));
  return 0;
}

LRESULT CMainFrame::OnRight(WPARAM wParam, LPARAM)
{
  const bool granted = wParam != 0;
  if (granted == m_operateRight)
    return 0;
  m_operateRight = granted;
  // Without the right the view takes no mouse input; records, refreshes
  // and scroll positions still arrive.
  if (CPlaxView* view = GetView())
    view->SetOperateRight(granted);
  if (m_tabView)
    m_tabView->EnableWindow(granted);
  if (m_navigation.GetSafeHwnd())
    m_navigation.EnableWindow(granted);
  return 0;
}

LRESULT CMainFrame::OnAnnounce(WPARAM, LPARAM)
{
  if (CPlaxView* view = GetView())
    view->AnnounceCurrentPage();
  return 0;
}

void CMainFrame::MarkTool(uint32_t command)
{
  m_markedTool = command;
  if (m_toolBar.GetSafeHwnd())
    m_toolBar.MarkTool(command);
}

void CMainFrame::OnTool(UINT id)
{
  if (CPlaxView* view = GetView())
    view->SetTool(id);
}

void CMainFrame::OnColourChosen()
{
  if (CPlaxView* view = GetView())
    view->SetColour(m_toolBar.ColourPicker().GetSelectedValue());
}

void CMainFrame::OnWidthChosen()
{
  if (CPlaxView* view = GetView())
    view->SetLineWidth(m_toolBar.WidthPicker().GetSelectedValue());
}

void CMainFrame::OnSavePicture()
{
  if (CPlaxView* view = GetView())
    view->SavePicture();
}

LRESULT CMainFrame::OnShareScreen(WPARAM, LPARAM)
{
  if (!m_operateRight || !m_tabView || m_printFolder.empty())
    return 0;
  const uint32_t n = m_tabView->NextBoardNumber();
  if (n == 0xFFFFFFFF) {
    AfxShowMessageBox(m_hWnd, L"系统还没有完成初始化工作,请稍后再试!", L"提示", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  // The page image goes where every member finds it: the print folder's
  // sub-folder of the creator's user id, named after its file id.
  const uint32_t userId = m_localId & 0xFFFF;
  const std::wstring folder = CreatorFolder();
  const std::wstring path = folder + L"\\" + std::to_wstring(n << 16) + L".jpg";
  if (!CreateDirectories(folder) || !SaveScreenAsJpeg(path))
    return 0;
  const uint32_t id = userId << 16 | n;
  if (m_tabView->AddBoardTab(id, L"屏幕截图", 1, 1, true))
    m_tabView->SwitchTo(id, 0, true);
  return 0;
}
