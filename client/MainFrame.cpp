#include "MainFrame.h"

#include "ChatDlg.h"
#include "ControlPanelDlg.h"
#include "FrameGeometry.h"
#include "StatusDialog.h"
#include "VideoPanelDlg.h"
#include "ProtocolCallback.h"

BEGIN_MESSAGE_MAP(CMainFrame, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CMainFrame::CMainFrame(CKIVProtocol* engine, CProtocolCallback* sink)
  : m_engine(engine), m_sink(sink)
{
}

CMainFrame::~CMainFrame()
{
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
    m_quitOnDestroy = false;
    DestroyWindow();
  }
}

BOOL CMainFrame::Create(const RECT& rect)
{
  LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr,
                                            ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(128)));
  return CreateEx(0, windowClass, L"KIV视频会议系统", 0x100B0000, rect, nullptr, 0);
}

int CMainFrame::OnCreate(LPCREATESTRUCT)
{
  m_chat = std::make_unique<CChatDlg>(m_engine, this);
  if (!m_chat->Create(CChatDlg::IDD, this))
    return -1;
  m_chat->ShowWindow(SW_SHOW);

  const int screenWidth = CVideoPanelDlg::ScreenWidth != nullptr ? CVideoPanelDlg::ScreenWidth()
                                                                  : ::GetSystemMetrics(SM_CXSCREEN);
  m_leftWidth = framegeometry::ColumnWidth(screenWidth);
  m_rightWidth = framegeometry::ColumnWidth(screenWidth);
  m_controlPanel = std::make_unique<CControlPanelDlg>(m_engine, this);
  if (!m_controlPanel->Create(CControlPanelDlg::IDD, this))
    return -1;
  m_videoPanel = std::make_unique<CVideoPanelDlg>(m_engine, this);
  if (!m_videoPanel->Create(CVideoPanelDlg::IDD, this))
    return -1;
  m_status = std::make_unique<CStatusDialog>(this);
  if (!m_status->Create(CStatusDialog::IDD, this))
    return -1;
  m_status->ShowWindow(SW_SHOW);
  m_videoPanel->SetControlPanel(m_controlPanel->m_hWnd);
  m_controlPanel->SetVideoPanel(m_videoPanel.get());
  m_videoPanel->onSideBars = [this](const framegeometry::SideBars& bars) {
    m_rightWidth = bars.rightWidth;
    CRect client;
    GetClientRect(&client);
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
  };
  CRect client;
  GetClientRect(&client);
  OnSize(SIZE_RESTORED, client.Width(), client.Height());
  m_controlPanel->ShowWindow(SW_SHOW);
  m_videoPanel->ShowWindow(SW_SHOW);
  m_videoPanel->ArrangeVideoWindows(8, false, true);

  if (m_sink != nullptr) {
    CProtocolCallback::Targets targets;
    targets.chatWindow = m_chat->m_hWnd;
    targets.controlPanel = m_controlPanel->m_hWnd;
    targets.statusBand = m_status->m_hWnd;
    m_sink->SetTargets(targets);
  }
  m_ready = true;
  return 0;
}

HWND CMainFrame::ControlPanel() const
{
  return m_controlPanel && m_controlPanel->m_hWnd != nullptr ? m_controlPanel->m_hWnd : nullptr;
}

void CMainFrame::OnSize(UINT, int cx, int cy)
{
  if (m_status && m_status->m_hWnd != nullptr) {
    const int band = cy > CStatusDialog::kHeight ? CStatusDialog::kHeight : cy;
    m_status->MoveWindow(0, cy - band, cx, band);
    cy -= band;
  }
  const bool columns = m_controlPanel && m_controlPanel->m_hWnd != nullptr && m_videoPanel &&
                       m_videoPanel->m_hWnd != nullptr;
  int left = columns ? m_leftWidth : 0;
  int right = columns ? m_rightWidth : 0;
  // A column as wide as the screen beside the left one: what the frame has.
  if (left > cx)
    left = cx;
  if (left + right > cx)
    right = cx - left;
  if (columns) {
    m_controlPanel->MoveWindow(0, 0, left, cy);
    m_videoPanel->MoveWindow(cx - right, 0, right, cy);
  }
  const int middle = cx - left - right;
  if (m_chat && m_chat->m_hWnd != nullptr)
    m_chat->MoveWindow(left, cy > kChatHeight ? cy - kChatHeight : 0, middle, cy > kChatHeight ? kChatHeight : cy);
}

BOOL CMainFrame::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(108, 136, 211));
  return TRUE;
}

void CMainFrame::OnDestroy()
{
  // No engine event may reach a window from here on.
  if (m_sink != nullptr)
    m_sink->Detach();
  if (m_status && m_status->m_hWnd != nullptr)
    m_status->DestroyWindow();
  if (m_videoPanel && m_videoPanel->m_hWnd != nullptr)
    m_videoPanel->DestroyWindow();
  if (m_controlPanel && m_controlPanel->m_hWnd != nullptr)
    m_controlPanel->DestroyWindow();
  if (m_chat && m_chat->m_hWnd != nullptr)
    m_chat->DestroyWindow();
  CWnd::OnDestroy();
  if (m_quitOnDestroy)
    ::PostQuitMessage(0);
}
