/*
 * One class plays three roles. The frame's view builds a static two-row splitter whose panes are
 * further CMainView objects created from the runtime class. Each pane learns its role from its
 * control ID and copies the engine from the frame view two parents up. The data pane hosts the tab
 * dialog and asks the engine for six module windows, the chat pane hosts the chat dialog, and the
 * frame view reaches both through its splitter and sizes the upper row. Module objects go back to
 * the engine in OnDestroy.
 */
#include "MainView.h"

#include "AppShare.h"
#include "ChatDlg.h"
#include "ClientColours.h"
#include "ClientMessages.h"
#include "FFplay.h"
#include "FileShare.h"
#include "FullScreenDialog.h"
#include "FrameGeometry.h"
#include "KIVProtocol.h"
#include "SplitterWndEx.h"
#include "TabDlg.h"
#include "Vote.h"
#include "WebShare.h"
#include "Whiteboard.h"

namespace {
int SystemScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }
}  // namespace

// A test seam; the upper row's height follows it, not the view's height.
int (*CMainView::ScreenHeight)() = SystemScreenHeight;

IMPLEMENT_DYNCREATE(CMainView, CView)

BEGIN_MESSAGE_MAP(CMainView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_DATA_LAYOUT, &CMainView::OnSwitchDataTab)
  ON_MESSAGE(WM_PREPARE_SYNC_LAYOUT, &CMainView::OnCloseDataFullScreen)
END_MESSAGE_MAP()

CMainView::CMainView() = default;

CMainView::~CMainView()
{
  // Destroying the window here destroys the panes with it, and their OnDestroy returns the modules
  // to the engine.
  m_ownedByFrame = false;
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    DestroyWindow();
}

void CMainView::PostNcDestroy()
{
  // The frame's view belongs to the frame; the panes go with their windows.
  if (!m_ownedByFrame && m_role != FrameView)
    delete this;
}

CMainView* CMainView::FrameViewOf() const
{
  // A pane's parent is the splitter, whose parent is the frame view; for any other window the cast
  // gives null.
  CWnd* splitter = GetParent();
  CWnd* view = splitter != nullptr ? splitter->GetParent() : nullptr;
  return dynamic_cast<CMainView*>(view);
}

int CMainView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CView::OnCreate(lpCreateStruct) == -1)
    return -1;
  // Only a window parented by a CSplitterWndEx is a pane; any other keeps its initial role.
  if (CMainView* frameView = dynamic_cast<CSplitterWndEx*>(GetParent()) != nullptr ? FrameViewOf() : nullptr) {
    m_engine = frameView->m_engine;
    // The splitter gives row 0, column 0 AFX_IDW_PANE_FIRST, so the upper pane holds the data and
    // the lower the chat.
    m_role = GetDlgCtrlID() == AFX_IDW_PANE_FIRST ? DataPane : ChatPane;
  }
  switch (m_role) {
  case FrameView: {
    m_ownedByFrame = true;
    m_splitter = std::make_unique<CSplitterWndEx>();
    if (!m_splitter->CreateStatic(this, 2, 1))
      return -1;
    const int upper = framegeometry::UpperRowHeight(ScreenHeight());
    if (!m_splitter->CreateView(0, 0, RUNTIME_CLASS(CMainView), CSize(0, upper), nullptr) ||
        !m_splitter->CreateView(1, 0, RUNTIME_CLASS(CMainView), CSize(0, 0), nullptr))
      return -1;
    // A minimum of 0 lets the row shrink freely; the lower row gets the rest.
    m_splitter->SetRowInfo(0, upper, 0);
    return 0;
  }
  case DataPane:
    m_tabs = std::make_unique<CTabDlg>(m_engine, this);
    if (!m_tabs->Create(CTabDlg::IDD, this))
      return -1;
    m_tabs->ShowWindow(SW_SHOW);
    // After the tabs exist, since each module window is added to a tab.
    CreateModules();
    return 0;
  case ChatPane:
    m_chat = std::make_unique<CChatDlg>(m_engine, this);
    if (!m_chat->Create(CChatDlg::IDD, this))
      return -1;
    m_chat->ShowWindow(SW_SHOW);
    return 0;
  }
  return 0;
}

void CMainView::CreateModules()
{
  // The null checks on each member mean a repeat call creates only the modules still missing.
  if (m_engine == nullptr)
    return;
  // Each module has its own tab, in this order; one the engine could not
  // create leaves its tab empty.
  auto add = [this](int tab, void* window) { m_tabs->AddModuleWindow(tab, static_cast<HWND>(window)); };
  if (m_whiteboard == nullptr && (m_whiteboard = m_engine->CreateWhiteboard()) != nullptr)
    add(0, m_whiteboard->GetWindowHandle());
  if (m_webShare == nullptr && (m_webShare = m_engine->CreateWebShare()) != nullptr)
    add(1, m_webShare->GetWindowHandle());
  if (m_appShare == nullptr && (m_appShare = m_engine->CreateAppShare()) != nullptr)
    add(2, m_appShare->GetWindowHandle());
  if (m_fileShare == nullptr && (m_fileShare = m_engine->CreateFileShare()) != nullptr)
    add(3, m_fileShare->GetWindowHandle());
  if (m_vote == nullptr && (m_vote = m_engine->CreateVote()) != nullptr)
    add(4, m_vote->GetWindowHandle());
  if (m_player == nullptr && (m_player = m_engine->CreateFFPlayer()) != nullptr)
    add(5, m_player->GetWindowHandle());
}

void CMainView::OnDestroy()
{
  // Only the data pane ever holds modules; in the other roles the members are null and nothing is
  // returned.
  if (m_engine != nullptr) {
    if (m_whiteboard != nullptr)
      m_engine->DestroyWhiteboard(m_whiteboard);
    if (m_webShare != nullptr)
      m_engine->DestroyWebShare(m_webShare);
    if (m_appShare != nullptr)
      m_engine->DestroyAppShare(m_appShare);
    if (m_fileShare != nullptr)
      m_engine->DestroyFileShare(m_fileShare);
    if (m_vote != nullptr)
      m_engine->DestroyVote(m_vote);
    if (m_player != nullptr)
      m_engine->DestroyFFPlayer(m_player);
  }
  // Cleared so a later pass can return nothing twice.
  m_whiteboard = nullptr;
  m_webShare = nullptr;
  m_appShare = nullptr;
  m_fileShare = nullptr;
  m_vote = nullptr;
  m_player = nullptr;
  if (m_chat && m_chat->m_hWnd != nullptr)
    m_chat->DestroyWindow();
  if (m_tabs && m_tabs->m_hWnd != nullptr)
    m_tabs->DestroyWindow();
  CView::OnDestroy();
}

void CMainView::OnDraw(CDC*) {}

BOOL CMainView::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, clientcolours::kPanelBlue);
  return TRUE;
}

int CMainView::UpperRowHeight(int clientHeight) const
{
  // Two thirds of the screen whatever the view's height: the data area is
  // what the members work in, the chat takes what is left.
  if (m_chatCollapsed)
    return framegeometry::CollapsedUpperRowHeight(clientHeight);
  return framegeometry::UpperRowHeight(ScreenHeight());
}

void CMainView::OnSize(UINT nType, int cx, int cy)
{
  CView::OnSize(nType, cx, cy);
  // Every resize reapplies the row height, so the data area keeps its screen-derived height.
  if (m_splitter && m_splitter->m_hWnd != nullptr)
    m_splitter->SetRowInfo(0, UpperRowHeight(cy), 0);
  // The data tabs shown full screen keep the screen: the view's new size is
  // where their view gives them back to.
  if (m_role == DataPane && m_tabs != nullptr && m_tabs->FullScreen() != nullptr &&
      m_tabs->FullScreen()->MoveHome(CRect(0, 0, cx, cy), true))
    return;
  // The first child covers the view.
  if (HWND child = ::GetWindow(m_hWnd, GW_CHILD))
    ::MoveWindow(child, 0, 0, cx, cy, TRUE);
}

CTabDlg* CMainView::Tabs() const
{
  if (m_role == DataPane)
    return m_tabs.get();
  // The chat pane has no splitter and gets null.
  auto* pane = m_splitter ? dynamic_cast<CMainView*>(m_splitter->GetPane(0, 0)) : nullptr;
  return pane != nullptr ? pane->m_tabs.get() : nullptr;
}

CChatDlg* CMainView::Chat() const
{
  if (m_role == ChatPane)
    return m_chat.get();
  auto* pane = m_splitter ? dynamic_cast<CMainView*>(m_splitter->GetPane(1, 0)) : nullptr;
  return pane != nullptr ? pane->m_chat.get() : nullptr;
}

void CMainView::SetChatCollapsed(bool collapsed)
{
  // Only the frame view has a splitter; panes ignore the call.
  if (!m_splitter)
    return;
  m_chatCollapsed = collapsed;
  CRect client;
  GetClientRect(&client);
  m_splitter->SetRowInfo(0, UpperRowHeight(client.Height()), 0);
  m_splitter->RecalcLayout();
}

// Used after a screen change to recompute the row from the current flag.
void CMainView::ResetSplit() { SetChatCollapsed(m_chatCollapsed); }

BOOL CMainView::PreTranslateMessage(MSG* pMsg)
{
  // Enter and Escape are swallowed before any child dialog can act on them.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CView::PreTranslateMessage(pMsg);
}

LRESULT CMainView::OnSwitchDataTab(WPARAM wParam, LPARAM lParam)
{
  if (CTabDlg* tabs = Tabs())
    tabs->OnSwitchMessage(static_cast<int>(wParam), lParam != 0);
  return 0;
}

LRESULT CMainView::OnCloseDataFullScreen(WPARAM, LPARAM)
{
  CTabDlg* tabs = Tabs();
  if (tabs != nullptr && tabs->FullScreen() != nullptr)
    tabs->FullScreen()->PostMessage(WM_CLOSE);
  return 0;
}
