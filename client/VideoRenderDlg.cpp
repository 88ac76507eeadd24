#include "VideoRenderDlg.h"

#include <objidl.h>
#include <gdiplus.h>

#include <ptlib.h>

#include "ClientColours.h"
#include "ClientMessages.h"
#include "ClientPaths.h"
#include "FullScreenDialog.h"
#include "KIVProtocol.h"
#include "VideoLayout.h"

BEGIN_MESSAGE_MAP(CVideoRenderDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_VIDEO_STRIP_BUTTON, &CVideoRenderDlg::OnStripButton)
END_MESSAGE_MAP()

namespace {

std::unique_ptr<Gdiplus::Image> LoadSkin(const wchar_t* name)
{
  const std::wstring path = clientpaths::ProgramFolder() + L"skin\\" + name;
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return nullptr;
  std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path.c_str()));
  if (image && image->GetLastStatus() != Gdiplus::Ok)
    image.reset();
  return image;
}

std::string Ansi(const CString& text)
{
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 1u, '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, &out[0], n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

CVideoRenderDlg::CVideoRenderDlg(CKIVProtocol* engine, CWnd* pParent)
  : CDialog(IDD, pParent), m_engine(engine), m_title(LoadSkin(L"title.bmp")), m_blank(LoadSkin(L"blank2.bmp")),
    m_loading(LoadSkin(L"loading.bmp")), m_caption(videolayout::kFreeCaption), m_captionColour(0xFFFF)
{
  m_background.CreateSolidBrush(clientcolours::kPanelBlue);
}

CVideoRenderDlg::~CVideoRenderDlg()
{
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    DestroyWindow();
}

BOOL CVideoRenderDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_initialised = true;
  ::ShowWindow(Picture(), SW_HIDE);
  LayoutChildren();
  return TRUE;
}

BOOL CVideoRenderDlg::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CVideoRenderDlg::SetMember(int memberId)
{
  m_memberId = memberId;
  ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
  if (memberId != -1) {
    ::ShowWindow(Picture(), SW_SHOW);
    m_nameOverlay = true;
    if (m_engine != nullptr)
      m_engine->RefreshVideoInfo(memberId, m_stream, false);
  } else {
    ::ShowWindow(Picture(), SW_HIDE);
  }
  Invalidate();
}

void CVideoRenderDlg::SetCaption(const CString& caption)
{
  m_caption = caption;
  if (m_hWnd != nullptr)
    Invalidate();
}

void CVideoRenderDlg::ShowCaptionStrip(bool show)
{
  m_captionStrip = show;
  LayoutChildren();
  if (m_hWnd != nullptr)
    Invalidate();
}

void CVideoRenderDlg::CloseFullScreen()
{
  if (m_fullScreen != nullptr)
    m_fullScreen->SendMessage(WM_CLOSE);
}

void CVideoRenderDlg::LayoutChildren()
{
  if (!m_initialised)
    return;
  CRect client;
  GetClientRect(&client);
  const int top = m_captionStrip ? kStripHeight : 0;
  ::MoveWindow(Picture(), 0, top, client.Width(), client.Height() - top > 0 ? client.Height() - top : 0, TRUE);
  HWND button = ::GetDlgItem(m_hWnd, IDC_VIDEO_STRIP_BUTTON);
  ::MoveWindow(button, client.Width() - 21, 2, 20, 20, TRUE);
  ::ShowWindow(button, m_captionStrip ? SW_SHOW : SW_HIDE);
}

void CVideoRenderDlg::OnSize(UINT nType, int cx, int cy)
{
  CDialog::OnSize(nType, cx, cy);
  LayoutChildren();
}

BOOL CVideoRenderDlg::OnEraseBkgnd(CDC*)
{
  return TRUE;  // everything is drawn in OnPaint
}

HBRUSH CVideoRenderDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  (void)nCtlColor;
  // The picture is black until the engine's renderer draws into it.
  if (pWnd != nullptr && pWnd->m_hWnd == Picture()) {
    pDC->SetBkColor(RGB(0, 0, 0));
    return static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  }
  pDC->SetBkColor(clientcolours::kPanelBlue);
  return static_cast<HBRUSH>(m_background.m_hObject);
}

void CVideoRenderDlg::DrawStrip(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  CRect strip(0, 0, client.Width(), kStripHeight);
  if (m_title) {
    Gdiplus::Graphics graphics(pDC->m_hDC);
    graphics.DrawImage(m_title.get(), 0, 0, client.Width(), kStripHeight);
  } else {
    pDC->FillSolidRect(&strip, clientcolours::kHoverBlue);
  }
  CFont font;
  font.CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Times New Roman");
  CFont* old = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 255));
  pDC->TextOut(5, 5, m_caption);
  pDC->SelectObject(old);
}

void CVideoRenderDlg::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CRect picture = client;
  if (m_captionStrip) {
    DrawStrip(&dc);
    picture.top = kStripHeight;
  }
  if (m_memberId != -1) {
    if (m_engine != nullptr) {
      const std::string text = m_captionStrip || !m_nameOverlay ? std::string() : Ansi(m_caption);
      m_engine->SetRemoteVideoCaption(m_memberId, m_stream, PString(text.c_str()), 0);
    }
    const bool flowing = m_engine != nullptr && m_engine->CheckRemoteVideo(m_memberId, m_stream) == 0;
    if (!flowing && m_loading) {
      Gdiplus::Graphics graphics(dc.m_hDC);
      graphics.DrawImage(m_loading.get(), picture.left, picture.top, picture.Width(), picture.Height());
    }
  } else if (m_blank) {
    Gdiplus::Graphics graphics(dc.m_hDC);
    graphics.DrawImage(m_blank.get(), picture.left, picture.top, picture.Width(), picture.Height());
  } else {
    dc.FillSolidRect(&picture, clientcolours::kPanelBlue);
  }
}

void CVideoRenderDlg::OnStripButton()
{
  if (m_memberId == -1 || m_controlPanel == nullptr)
    return;
  auto* items = new PStringArray;
  items->AppendString(PString(std::to_string(m_memberId).c_str()));
  items->AppendString(PString(std::to_string(m_stream).c_str()));
  items->AppendString("0");
  if (!::PostMessageW(m_controlPanel, WM_CLOSE_MEMBER_VIDEO, reinterpret_cast<WPARAM>(items), 0))
    delete items;
}
