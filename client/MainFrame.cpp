#include "MainFrame.h"

#include "ChatDlg.h"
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
  if (m_sink != nullptr) {
    CProtocolCallback::Targets targets;
    targets.chatWindow = m_chat->m_hWnd;
    m_sink->SetTargets(targets);
  }
  m_ready = true;
  return 0;
}

void CMainFrame::OnSize(UINT, int cx, int cy)
{
  if (m_chat && m_chat->m_hWnd != nullptr)
    m_chat->MoveWindow(0, cy > kChatHeight ? cy - kChatHeight : 0, cx, cy > kChatHeight ? kChatHeight : cy);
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
  if (m_chat && m_chat->m_hWnd != nullptr)
    m_chat->DestroyWindow();
  CWnd::OnDestroy();
  if (m_quitOnDestroy)
    ::PostQuitMessage(0);
}
