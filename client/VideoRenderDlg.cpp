/*
 * Shows one remote video in a dialog: an optional caption strip with a close button, and under it
 * a picture control that the engine's renderer draws into. Member -1 marks the window as free.
 * While video is not flowing, the picture is owner-drawn with a loading skin. Mouse handlers
 * support dragging one video onto another through onSwap, a double-click full-screen view that
 * runs its own modal loop, and a right-click menu that passes commands to the engine.
 * CLocalVideoRenderDlg reuses all of this for the local camera: its strip is always drawn, and its
 * button pauses or resumes sending.
 */
#include "VideoRenderDlg.h"

#include <objidl.h>
#include <gdiplus.h>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ClientColours.h"
#include "ClientMessages.h"
#include "ClientPaths.h"
#include "FullScreenDialog.h"
#include "KIVProtocol.h"
#include "MainFrame.h"
#include "RecordInbox.h"
#include "RemoteVideoConfigDlg.h"
#include "VideoLayout.h"

BEGIN_MESSAGE_MAP(CVideoRenderDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_VIDEO_STRIP_BUTTON, &CVideoRenderDlg::OnStripButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONUP()
  ON_WM_CAPTURECHANGED()
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// Returns null when the file is missing or GDI+ cannot load it; every caller then falls back to a
// plain colour.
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

// A skin picture stretched over the rectangle; its edges are mirrored
// rather than blended with nothing, so no seam shows at the borders.
void DrawStretched(HDC dc, Gdiplus::Image* image, int x, int y, int width, int height)
{
  Gdiplus::Graphics graphics(dc);
  Gdiplus::ImageAttributes edges;
  // Tile-flip wrapping makes samples beyond the source edges read mirrored pixels instead of
  // transparent ones.
  edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  graphics.DrawImage(image, Gdiplus::Rect(x, y, width, height), 0, 0, static_cast<INT>(image->GetWidth()),
                     static_cast<INT>(image->GetHeight()), Gdiplus::UnitPixel, &edges);
}

PConfig* ClientConfiguration()
{
  // The settings accessor is a function pointer that may be unset, in which case no configuration
  // exists.
  return CMainFrame::SettingsConfiguration != nullptr ? CMainFrame::SettingsConfiguration() : nullptr;
}

// The captions' colour as the settings last left it.
COLORREF ConfiguredCaptionColour()
{
  PConfig* config = ClientConfiguration();
  // Without a configuration, the same default is used as for a missing key.
  return config != nullptr ? static_cast<COLORREF>(config->GetInteger("video_font_color", 0xFFFF)) : 0xFFFF;
}

}  // namespace

// Same conversion as the panel's: it measures, converts, then drops the terminator; a failed
// conversion yields an empty string.
std::string CVideoRenderDlg::Ansi(const CString& text)
{
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 1u, '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, &out[0], n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

// Each window loads its own skins from the program folder's skin subfolder; any that fail stay
// null.
CVideoRenderDlg::CVideoRenderDlg(CKIVProtocol* engine, CWnd* pParent)
  : CDialog(IDD, pParent), m_engine(engine), m_title(LoadSkin(L"title.bmp")), m_blank(LoadSkin(L"blank2.bmp")),
    m_loading(LoadSkin(L"loading.bmp")), m_caption(videolayout::kFreeCaption),
    m_captionColour(ConfiguredCaptionColour())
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
  // Falls back to the system size-all cursor when the resource cursor is missing.
  m_dragCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_VIDEO_DRAG));
  if (m_dragCursor == nullptr)
    m_dragCursor = ::LoadCursorW(nullptr, IDC_SIZEALL);
  m_stripButton.SubclassDlgItem(IDC_VIDEO_STRIP_BUTTON, this);
  // Set before LayoutChildren, which does nothing until the children exist.
  m_initialised = true;
  ::ShowWindow(Picture(), SW_HIDE);
  // Timer 0 fires every second; OnTimer uses it to refresh the video figures while they are turned
  // on.
  SetTimer(0, 1000, nullptr);
  LayoutChildren();
  return TRUE;
}

BOOL CVideoRenderDlg::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CVideoRenderDlg::SetStripPicture(UINT normal, UINT down)
{
  m_stripPicture = normal;
  // Before subclassing, only the id is stored, which SetMember checks.
  if (m_stripButton.m_hWnd == nullptr)
    return;
  m_stripButton.SetSkin(normal, down, down, normal, normal);
  m_stripButton.Invalidate();
}

void CVideoRenderDlg::SetMember(int memberId)
{
  m_memberId = memberId;
  // SWP_FRAMECHANGED makes the removal of the border take effect at once.
  ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
  // The close pictures are set only the first time, so a subclass that chose its own picture keeps
  // it.
  if (m_stripPicture == 0)
    SetStripPicture(IDB_VIDEO_CLOSE, IDB_VIDEO_CLOSE_DOWN);
  if (memberId != -1) {
    ::ShowWindow(Picture(), SW_SHOW);
    m_nameOverlay = true;
    m_videoInformation = false;
    // A new member starts with the name overlay on and the figures off, and the engine is told the
    // figures are off.
    if (m_engine != nullptr)
      m_engine->RefreshVideoInfo(memberId, m_stream, false);
  } else {
    ::ShowWindow(Picture(), SW_HIDE);
  }
  // Any drag under way belonged to the old member and is dropped.
  m_dragArmed = false;
  m_dragging = false;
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
  StripShown(show);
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

void CVideoRenderDlg::DrawStrip(CDC* pDC, bool always)
{
  // always lets the local window draw its strip even when m_captionStrip is off.
  if (!always && !m_captionStrip)
    return;
  CRect client;
  GetClientRect(&client);
  CRect strip(0, 0, client.Width(), kStripHeight);
  if (m_title) {
    DrawStretched(pDC->m_hDC, m_title.get(), 0, 0, client.Width(), kStripHeight);
  } else {
    pDC->FillSolidRect(&strip, clientcolours::kHoverBlue);
  }
  CFont font;
  // A negative height asks for a 12-pixel character height; the font is freed when the CFont goes
  // out of scope after being deselected.
  font.CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Times New Roman");
  CFont* old = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 255));
  pDC->TextOut(5, 5, m_caption);
  pDC->SelectObject(old);
}

void CVideoRenderDlg::DrawLoading(CDC& dc, const CRect& area, int at)
{
  if (!m_loading) {
    dc.FillSolidRect(&area, RGB(0, 0, 0));
    return;
  }
  DrawStretched(dc.m_hDC, m_loading.get(), area.left, area.top, area.Width(), area.Height());
  // With no loading skin, the area stays black and no caption is drawn either.
  if (m_captionStrip)
    return;  // the strip carries the caption
  CFont font;
  font.CreateFontW(-kPlaceholderFontPx, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                   L"Times New Roman");
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(RGB(0, 0, 0));
  dc.SetTextColor(m_captionColour);
  // at is the inset of the caption from the top left of the area, in pixels.
  dc.TextOut(area.left + at, area.top + at, m_caption);
  dc.SelectObject(old);
}

void CVideoRenderDlg::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CRect picture = client;
  if (m_captionStrip)
    picture.top = kStripHeight;
  // Drawing is virtual, so the local window replaces only this step.
  PaintVideo(dc, picture);
  // The picture control draws the placeholder itself (below) while no
  // video flows; the engine's frames cover it once they come.
  if (::IsWindowVisible(Picture()) && !VideoFlowing())
    ::InvalidateRect(Picture(), nullptr, FALSE);
  if (m_stripButton.m_hWnd != nullptr)
    m_stripButton.Invalidate();
}

bool CVideoRenderDlg::VideoFlowing()
{
  // A result of 0 from the engine's check means frames are arriving; a free window never counts as
  // flowing.
  return m_engine != nullptr && m_memberId != -1 && m_engine->CheckRemoteVideo(m_memberId, m_stream) == 0;
}

LRESULT CVideoRenderDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // The picture is owner-drawn: the placeholder is drawn only while no video flows, and TRUE is
  // returned either way, so the default drawing never paints over the renderer's frames.
  if (message == WM_DRAWITEM && wParam == IDC_VIDEO_PICTURE) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!VideoFlowing()) {
      CDC dc;
      dc.Attach(item->hDC);
      DrawLoading(dc, CRect(item->rcItem), PlaceholderCaptionAt());
      dc.Detach();
    }
    return TRUE;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CVideoRenderDlg::PaintVideo(CDC& dc, const CRect& picture)
{
  DrawStrip(&dc, false);
  if (m_memberId != -1) {
    if (m_engine != nullptr) {
      // The engine draws the name itself only when there is no strip and the overlay is on;
      // otherwise an empty caption clears it.
      const std::string text = m_captionStrip || !m_nameOverlay ? std::string() : Ansi(m_caption);
      m_engine->SetRemoteVideoCaption(m_memberId, m_stream, PString(text.c_str()), 0);
    }
  } else if (m_blank) {
    DrawStretched(dc.m_hDC, m_blank.get(), picture.left, picture.top, picture.Width(), picture.Height());
  } else {
    dc.FillSolidRect(&picture, clientcolours::kPanelBlue);
  }
}

void CVideoRenderDlg::OnStripButton()
{
  if (m_memberId == -1 || m_controlPanel == nullptr)
    return;
  auto items = std::make_unique<PStringArray>();
  items->AppendString(PString(std::to_string(m_memberId).c_str()));
  items->AppendString(PString(std::to_string(m_stream).c_str()));
  // Same record as the panel's close requests: member, stream and force flag "0".
  items->AppendString("0");
  PostRecord(m_controlPanel, WM_CLOSE_MEMBER_VIDEO, std::move(items));
}

void CVideoRenderDlg::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent == 0 && m_videoInformation && m_engine != nullptr && m_memberId != -1)
    m_engine->RefreshVideoInfo(m_memberId, m_stream, true);
  CDialog::OnTimer(nIDEvent);
}

void CVideoRenderDlg::OnLButtonDown(UINT, CPoint point)
{
  if (m_engine == nullptr || !m_engine->IsLayoutChangeAllowed())
    return;
  // Only an occupied window, outside full screen, and pressed below the strip can be dragged.
  if (m_occupied && m_memberId != -1 && m_fullScreen == nullptr && BelowStrip(point))
    m_dragArmed = true;
}

void CVideoRenderDlg::OnMouseMove(UINT, CPoint point)
{
  if (!m_dragArmed || m_dragging)
    return;
  // The drag begins at the first move after the press, so m_dragStart is that point, not where the
  // button went down.
  m_dragging = true;
  m_dragStart = point;
  SetCapture();
  ::SetCursor(m_dragCursor);
}

void CVideoRenderDlg::OnLButtonUp(UINT, CPoint point)
{
  // The flag is copied first because both drag flags are cleared before anything else can return.
  const bool dragging = m_dragging;
  m_dragArmed = false;
  m_dragging = false;
  if (!dragging)
    return;
  if (::GetCapture() == m_hWnd)
    ::ReleaseCapture();
  CPoint from = m_dragStart;
  CPoint to = point;
  ClientToScreen(&from);
  ClientToScreen(&to);
  // Permission is checked again at the drop, so a drag that began while allowed can still be
  // refused.
  if (m_engine != nullptr && m_engine->IsLayoutChangeAllowed()) {
    if (onSwap)
      onSwap(from, to);
  } else {
    MessageBox(L"主席同步或主讲模式下不允许拖放操作!", L"提示", MB_OK | MB_ICONINFORMATION);
  }
}

void CVideoRenderDlg::OnCaptureChanged(CWnd* pWnd)
{
  // Whoever took the mouse away ended the drag.
  if (pWnd == nullptr || pWnd->m_hWnd != m_hWnd) {
    // Losing the capture to another window or to none ends the drag without a swap.
    m_dragArmed = false;
    m_dragging = false;
  }
}

void CVideoRenderDlg::ToggleFullScreen()
{
  if (m_fullScreen != nullptr) {
    CloseFullScreen();
    return;
  }
  // The panel can overwrite m_stripAfterFullScreen while the view runs, so the window returns with
  // the strip its new place wants.
  m_stripAfterFullScreen = m_captionStrip;
  ShowCaptionStrip(false);
  CFullScreenDialog dialog(this);
  m_fullScreen = &dialog;
  // Blocks until the view closes; m_fullScreen points at the stack object only during this call.
  dialog.DoModal();
  m_fullScreen = nullptr;
  ShowCaptionStrip(m_stripAfterFullScreen);
}

void CVideoRenderDlg::OnLButtonDblClk(UINT, CPoint point)
{
  if (m_engine == nullptr || !m_engine->IsLayoutChangeAllowed())
    return;
  // A second double-click inside the full-screen view closes it even when not below the strip.
  if (m_fullScreen != nullptr) {
    CloseFullScreen();
    return;
  }
  if (MayGoFullScreen() && BelowStrip(point))
    ToggleFullScreen();
}

bool CVideoRenderDlg::BuildVideoMenu(CMenu& menu)
{
  if (m_memberId == -1 || m_engine == nullptr || !menu.CreatePopupMenu())
    return false;
  // A value of 0 from CheckRemoteVideo means video is flowing; most items need that and are grayed
  // without it.
  const bool flowing = m_engine->CheckRemoteVideo(m_memberId, m_stream) == 0;
  const bool layoutAllowed = m_engine->IsLayoutChangeAllowed();
  const UINT off = MF_GRAYED;
  auto add = [&](UINT id, const wchar_t* text, bool enabled, bool checked) {
    menu.AppendMenu(MF_STRING | (enabled ? 0u : off) | (checked ? MF_CHECKED : 0u), id, text);
  };
  add(32898, L"关闭视频", layoutAllowed, false);
  // Offered only without a strip, because the strip already carries the name.
  add(32904, L"显示用户名", !m_captionStrip && flowing, !m_captionStrip && m_nameOverlay);
  add(32899, L"显示视频信息", flowing, m_videoInformation);
  add(32900, L"原始比例", flowing, m_originalRatio);
  add(32901, L"铺满窗口", flowing, !m_originalRatio);
  add(32921, L"图像降噪", flowing, m_engine->GetVideoDenoise(m_memberId, m_stream));
  add(32924, L"颜色增强", flowing, m_engine->GetVideoColorEnhancement(m_memberId, m_stream));
  add(32926, L"亮度 +", flowing, false);
  add(32928, L"亮度 --", flowing, false);
  // Only the chairman, or the member viewing its own video, may open the remote settings;
  // RunRemoteVideoSettings checks the same rule.
  add(32902, L"远程视频设置", m_engine->IsChairman() || m_memberId == m_engine->GetLocalMemberId(), false);
  add(32909, L"窗口全屏", layoutAllowed, m_fullScreen != nullptr);
  return true;
}

void CVideoRenderDlg::OnVideoCommand(UINT id)
{
  if (m_memberId == -1 || m_engine == nullptr)
    return;
  switch (id) {
  case 32898:
    OnStripButton();
    break;
  case 32904:
    if (!m_captionStrip) {
      m_nameOverlay = !m_nameOverlay;
      m_engine->SetRemoteVideoCaption(m_memberId, m_stream, PString(m_nameOverlay ? Ansi(m_caption).c_str() : ""), 0);
      m_engine->CheckRemoteVideo(m_memberId, m_stream);
    }
    break;
  case 32899:
    m_videoInformation = !m_videoInformation;
    m_engine->RefreshVideoInfo(m_memberId, m_stream, m_videoInformation);
    break;
  case 32900:
  case 32901:
    // The two ratio items share one flag: 32900 sets original ratio and 32901 clears it.
    m_originalRatio = id == 32900;
    m_engine->SetVideoOriginalRatio(m_memberId, m_stream, m_originalRatio);
    break;
  case 32921:
    // Toggles by reading the engine's current state instead of a local flag.
    m_engine->SetVideoDenoise(m_memberId, m_stream, !m_engine->GetVideoDenoise(m_memberId, m_stream));
    break;
  case 32924:
    m_engine->SetVideoColorEnhancement(m_memberId, m_stream,
                                       !m_engine->GetVideoColorEnhancement(m_memberId, m_stream));
    break;
  case 32926:
  case 32928:
    // true for the brightness-up item, false for brightness-down.
    m_engine->AdjustVideoBrightness(m_memberId, m_stream, id == 32926);
    break;
  case 32902:
    RunRemoteVideoSettings();
    break;
  case 32909:
    ToggleFullScreen();
    break;
  default:
    break;
  }
}

void CVideoRenderDlg::RunRemoteVideoSettings()
{
  // The chairman steers every terminal's encoder and camera; a member only
  // the own.
  if (!m_engine->IsChairman() && m_memberId != m_engine->GetLocalMemberId())
    return;
  CRemoteVideoConfigDlg dialog(this, m_caption, m_memberId, m_stream, m_engine, ClientConfiguration());
  dialog.DoModal();
}

void CVideoRenderDlg::OnRButtonUp(UINT, CPoint point)
{
  // Clicks on the strip get no menu.
  if (!BelowStrip(point))
    return;
  CMenu menu;
  if (!BuildVideoMenu(menu))
    return;
  CPoint screen = point;
  ClientToScreen(&screen);
  // TPM_RETURNCMD returns the chosen id directly, or 0 when the menu is dismissed, so no
  // WM_COMMAND is routed.
  const UINT id = static_cast<UINT>(::TrackPopupMenu(menu.m_hMenu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x,
                                                     screen.y, 0, m_hWnd, nullptr));
  if (id != 0)
    OnVideoCommand(id);
}

CLocalVideoRenderDlg::CLocalVideoRenderDlg(CKIVProtocol* engine, CWnd* pParent) : CVideoRenderDlg(engine, pParent)
{
  m_caption = L"\u672C\u5730\u89C6\u9891";  // "本地视频"
}

BOOL CLocalVideoRenderDlg::OnInitDialog()
{
  CVideoRenderDlg::OnInitDialog();
  // The local window also starts with its picture shown and the running pictures on its strip
  // button.
  KillTimer(0);  // the own video has no figures line
  SetStripPicture(IDB_LOCAL_RUNNING, IDB_LOCAL_RUNNING);
  ::ShowWindow(Picture(), SW_SHOW);
  return TRUE;
}

void CLocalVideoRenderDlg::OnStripButton()
{
  // The engine is told the new state before the flag flips, and the button picture then follows
  // the flag.
  if (m_engine != nullptr)
    m_engine->EnableLocalVideo(!m_running);
  m_running = !m_running;
  SetStripPicture(m_running ? IDB_LOCAL_RUNNING : IDB_LOCAL_PAUSED, m_running ? IDB_LOCAL_RUNNING : IDB_LOCAL_PAUSED);
}

void CLocalVideoRenderDlg::PaintVideo(CDC& dc, const CRect&)
{
  // The strip is always drawn; the caption overlay goes to the engine's local renderer instead of
  // a remote one.
  DrawStrip(&dc, true);
  if (m_engine != nullptr)
    m_engine->SetLocalVideoCaption(PString(m_nameOverlay ? Ansi(m_caption).c_str() : ""), 0);
}

bool CLocalVideoRenderDlg::VideoFlowing()
{
  // Flowing here means the engine's local check returns 0; member and stream play no part.
  return m_engine != nullptr && m_engine->CheckLocalVideo() == 0;
}
