/*
 * Hosts the whiteboard model in an MFC scroll view. Mouse and cursor messages reach the model in
 * logical (scrolled) coordinates, and the model calls back through the plax::CBoardWindow
 * overrides for repaints, the text editor, cursors, drag images, tab changes and page-image files.
 * Painting draws into a memory DC: a cached background bitmap holding the page image, then the
 * model's objects, the grey margins and a shadow. A timer sends the scroll position as percentages
 * when it has moved or when a page announcement forces it. SavePictureTo runs OnDraw with
 * m_savingPicture set to render the bare page at zoom 1 into a bitmap file, then restores the
 * zoom.
 */
#include "PlaxView.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <vector>

#include "GdiCanvas.h"
#include "PlaxCallback.h"
#include "MainFrame.h"
#include "MyTabView.h"
#include "ScreenCapture.h"
#include "TextEditor.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CPlaxView, CScrollView)

BEGIN_MESSAGE_MAP(CPlaxView, CScrollView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_MBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_PRINTCLIENT, &CPlaxView::OnPrintClient)
END_MESSAGE_MAP()

namespace {

// Timer id 0; OnTimer ignores every other id.
constexpr UINT_PTR kScrollTimer = 0;
// The scroll position is polled every 300 ms, so at most about three positions a second go out,
// however fast the user scrolls.
constexpr UINT kScrollPeriodMs = 300;
constexpr COLORREF kMarginColour = RGB(128, 128, 128);

// GDI+ for page images, started once for the module.
void StartGdiplus()
{
  // The token lives as long as the module, so every view after the first finds it non-zero and
  // skips startup.
  static ULONG_PTR token = 0;
  if (!token) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  }
}

// The pen's and the eraser's own cursors, from the module's resources.
HCURSOR ToolCursor(UINT id, LPCTSTR fallback)
{
  // Looks through the MFC resource modules for the one that holds the cursor. If none has it, or
  // loading fails, the system cursor given as fallback is used.
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_GROUP_CURSOR);
  HCURSOR cursor = module ? ::LoadCursor(module, MAKEINTRESOURCE(id)) : nullptr;
  return cursor ? cursor : ::LoadCursor(nullptr, fallback);
}

} // namespace

CPlaxView::CPlaxView()
{
  // GDI+ must be running before LoadPageImage calls Gdiplus::Image::FromFile.
  StartGdiplus();
}

CPlaxView::~CPlaxView()
{
  // The cached background bitmap belongs to the view; RenderBackground replaces it and the
  // destructor frees the last one.
  if (m_background)
    ::DeleteObject(m_background);
}

int CPlaxView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CScrollView::OnCreate(lpCreateStruct) == -1)
    return -1;
  // No edge of any kind around the page's grey margins.
  ModifyStyleEx(GetExStyle(), 0);
  // Started once the window exists and killed in OnDestroy; it drives the scroll-position sends in
  // OnTimer.
  SetTimer(kScrollTimer, kScrollPeriodMs, nullptr);
  return 0;
}

void CPlaxView::OnDestroy()
{
  KillTimer(kScrollTimer);
  CScrollView::OnDestroy();
}

void CPlaxView::OnSize(UINT nType, int cx, int cy)
{
  // Re-applying the same zoom makes the model recompute the page origin for the new client size.
  CScrollView::OnSize(nType, cx, cy);
  // The page stays centred in the new client area.
  if (!m_savingPicture)
    SetZoom(m_model.GetZoom());
}

void CPlaxView::SetZoom(float zoom)
{
  CRect client;
  GetClientRect(&client);
  // When the model refuses the zoom, scroll sizes and the cached background stay as they are.
  if (!m_model.SetZoom(zoom, client.Width(), client.Height()))
    return;
  SetScrollSizes(MM_TEXT, CSize(m_model.TotalWidth(), m_model.TotalHeight()));
  // The total size has changed, so the background must be rendered again at the new zoom.
  m_redraw = true;
  // RDW_UPDATENOW paints at once instead of waiting for the next WM_PAINT.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CPlaxView::SetTool(UINT command)
{
  // Tool changes are ignored until a frame is attached, because MarkTool reports the tool back
  // through the frame.
  if (!m_frame)
    return;
  m_model.SetTool(command);
}

void CPlaxView::SetOperateRight(bool granted)
{
  m_model.SetOperateRight(granted);
  Invalidate();
}

void CPlaxView::SetColour(COLORREF colour)
{
  m_model.SetColour(colour);
}

void CPlaxView::SetLineWidth(UINT width)
{
  m_model.SetLineWidth(width);
}

bool CPlaxView::AddBoard(uint32_t id, const wchar_t* name, uint32_t kind, uint32_t pages, bool announce)
{
  // A null name becomes an empty one. Each 16-bit wchar_t is widened to a char16_t unchanged, then
  // converted to the ANSI code page the model stores.
  const std::wstring wide = name ? name : L"";
  return m_model.AddBoard(id, ToAnsi(std::u16string(wide.begin(), wide.end())), kind, pages, announce);
}

bool CPlaxView::DeleteBoard(uint32_t id, bool announce)
{
  return m_model.DeleteBoard(id, announce);
}

bool CPlaxView::SwitchPage(uint32_t board, uint32_t page, bool announce)
{
  // A failed switch keeps the current page and does not repaint.
  if (!m_model.SwitchPage(board, page, announce))
    return false;
  m_redraw = true;
  Invalidate();
  return true;
}

void CPlaxView::ApplyAction(const uint8_t* record, size_t length)
{
  m_model.ApplyAction(record, length);
  Invalidate();
}

void CPlaxView::AnnounceCurrentPage()
{
  // Forces the next timer tick to send the scroll position even when it has not moved, so members
  // who receive the page announcement also learn where it is scrolled.
  m_forceScrollSend = true;
  m_model.AnnounceCurrentPage();
}

void CPlaxView::SetScrollPercent(uint32_t xPercent, uint32_t yPercent)
{
  CRect client;
  GetClientRect(&client);
  CPoint pos = GetScrollPosition();
  // An axis is moved only when the page is larger than the client area on it; otherwise that axis
  // has no scrolling and keeps its position.
  if (client.Width() < m_model.TotalWidth())
    pos.x = int(m_model.ScrollFromPercent(xPercent, true));
  if (client.Height() < m_model.TotalHeight())
    pos.y = int(m_model.ScrollFromPercent(yPercent, false));
  ScrollToPosition(pos);
  Invalidate();
}

void CPlaxView::Refresh(uint32_t fileId)
{
  m_model.PageImageArrived(fileId);
  m_redraw = true;
  Invalidate();
}

void CPlaxView::SavePicture()
{
  // With OFN_OVERWRITEPROMPT the user confirms before an existing file is replaced; "bmp" is
  // appended when no extension is typed.
  CFileDialog dialog(FALSE, L"bmp", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, L"位图文件(*.bmp) | *.bmp||", this);
  if (dialog.DoModal() == IDOK)
    SavePictureTo(dialog.GetPathName());
}

bool CPlaxView::SavePictureTo(const wchar_t* path)
{
  // The file is created, or truncated, before anything is rendered. It is opened without sharing,
  // so no other process can open it until CloseHandle.
  HANDLE file = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    AfxShowMessageBox(m_hWnd, L"保存图片失败!", L"提示", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // The page alone at zoom 1: no margins, no shadow, no scrolling.
  const float zoom = m_model.GetZoom();
  // OnSize and OnDraw read this flag: no re-zoom on resize, and the model's DrawPage instead of
  // DrawObjects.
  m_savingPicture = true;
  m_shadow = false;
  m_model.ResetForPicture();
  // Scroll sizes of exactly one page, scrolled to the origin, so OnDraw's logical coordinates
  // start at the page's corner.
  SetScrollSizes(MM_TEXT, CSize(plax::kPageWidth, plax::kPageHeight));
  ScrollToPosition(CPoint(0, 0));
  m_redraw = true;

  // The page's size at zoom 1, for example 900 x 1260.
  const int w = plax::kPageWidth, h = plax::kPageHeight;
  HDC windowDc = ::GetDC(m_hWnd);
  HDC mem = ::CreateCompatibleDC(windowDc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(windowDc, w, h);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  ::PatBlt(mem, 0, 0, w, h, WHITENESS);
  // OnDraw's clip box on this memory DC is the whole bitmap, so it renders every pixel of the page
  // into the bitmap.
  OnDraw(CDC::FromHandle(mem));
  ::SelectObject(mem, old);

  bool written = false;
  std::vector<uint8_t> image;
  // The colour depth follows the screen; PageBitmapFile writes 8 bits per pixel for any depth
  // other than 16, 24 or 32.
  const BitmapFileResult made =
    PageBitmapFile(windowDc, bitmap, w, h, ::GetDeviceCaps(windowDc, BITSPIXEL), image);
  if (made == BitmapFileResult::kNoMemory) {
    AfxShowMessageBox(m_hWnd, L"内存申请失败，请稍后再试", L"提示", MB_OK | MB_ICONINFORMATION);
  } else if (made == BitmapFileResult::kWritten) {
    DWORD done = 0;
    // Counts as written only when WriteFile succeeds and reports every byte of the image.
    written = ::WriteFile(file, image.data(), DWORD(image.size()), &done, nullptr) && done == image.size();
  }
  ::CloseHandle(file);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
  ::ReleaseDC(m_hWnd, windowDc);

  // SetZoom with the saved zoom restores the window's scroll sizes and forces a fresh background,
  // because the picture run left the geometry at the page's own size.
  m_shadow = true;
  m_savingPicture = false;
  SetZoom(zoom);
  return written;
}

void CPlaxView::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != kScrollTimer)
    return;
  const CPoint pos = GetScrollPosition();
  // Nothing is sent while the view has not moved since the last send, unless AnnounceCurrentPage
  // asked for one.
  if (pos == m_lastScrollSent && !m_forceScrollSend)
    return;
  m_lastScrollSent = pos;
  uint32_t x = 0, y = 0;
  // The model turns the pixel offsets into percentages, which stay meaningful for members whose
  // client sizes differ.
  m_model.ScrollPercent(pos.x, pos.y, x, y);
  if (CPlaxCallback* callback = m_model.GetCallback())
    callback->SendScrollPosition(int(x), int(y));
  m_forceScrollSend = false;
}

CPoint CPlaxView::Logical(CPoint client) const
{
  const CPoint scroll = GetScrollPosition();
  // For example, a click at client (10, 20) with the view scrolled to (0, 300) is logical (10,
  // 320).
  return CPoint(client.x + scroll.x, client.y + scroll.y);
}

void CPlaxView::OnLButtonDown(UINT nFlags, CPoint point)
{
  const CPoint p = Logical(point);
  // The mouse is captured only when the model starts a gesture, so moves and the button release
  // still arrive while the pointer is outside the window.
  if (m_model.MouseDown(nFlags, p.x, p.y))
    SetCapture();
}

void CPlaxView::OnMouseMove(UINT nFlags, CPoint point)
{
  const CPoint p = Logical(point);
  m_model.MouseMove(nFlags, p.x, p.y);
}

void CPlaxView::OnLButtonUp(UINT nFlags, CPoint point)
{
  // The wait cursor shows while the model finishes the gesture, and the previous cursor comes back
  // afterwards.
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  // Capture is released only when this view holds it, so another window's capture is left alone.
  if (::GetCapture() == m_hWnd)
    ::ReleaseCapture();
  const CPoint p = Logical(point);
  m_model.MouseUp(nFlags, p.x, p.y);
  ::SetCursor(old);
}

void CPlaxView::OnMButtonDown(UINT, CPoint)
{
}

HCURSOR CPlaxView::CursorOf(plax::CursorKind kind) const
{
  switch (kind) {
  case plax::CursorKind::kCross: return ::LoadCursor(nullptr, IDC_CROSS);
  case plax::CursorKind::kIBeam: return ::LoadCursor(nullptr, IDC_IBEAM);
  case plax::CursorKind::kSizeAll: return ::LoadCursor(nullptr, IDC_SIZEALL);
  // The pen and eraser use cursors from the resources; when those are missing, a cross and a
  // no-entry cursor stand in.
  case plax::CursorKind::kPen: return ToolCursor(kPenCursorId, IDC_CROSS);
  case plax::CursorKind::kEraser: return ToolCursor(kEraserCursorId, IDC_NO);
  default: return ::LoadCursor(nullptr, IDC_ARROW);
  }
}

BOOL CPlaxView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
  // The model picks the cursor only with a tool selected and the pointer inside the page.
  // Otherwise the base class shows the class cursor, which SetClassCursor may have set.
  if (nHitTest == HTCLIENT && m_model.GetTool()) {
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    const CPoint p = Logical(CPoint(pt.x, pt.y));
    if (m_model.InPage(p.x, p.y)) {
      ::SetCursor(CursorOf(m_model.CursorAt(p.x, p.y)));
      return TRUE;
    }
  }
  return CScrollView::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CPlaxView::OnEraseBkgnd(CDC*)
{
  // The paint covers the whole client area.
  return TRUE;
}

// Returns early when the path is the same and either it is empty or its image loaded successfully.
// A missing or failed image is therefore tried again on every background render, and a page
// without an image clears the old one.
void CPlaxView::LoadPageImage()
{
  plax::PageInfo* page = m_model.GetCurrentPage();
  const std::string& ansi = page ? page->imagePath : std::string();
  const std::u16string path16 = FromAnsi(ansi);
  const std::wstring path(path16.begin(), path16.end());
  const bool failed = m_pageImage && m_pageImage->GetLastStatus() != Gdiplus::Ok;
  if (path == m_pageImagePath && !(!path.empty() && (!m_pageImage || failed)))
    return;
  m_pageImagePath = path;
  m_pageImage.reset();
  if (path.empty())
    return;
  // A page image comes from another member: one larger than any page the
  // system writes is not decoded.
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  // An unreadable or missing file leaves no image, so the page is drawn white.
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes))
    return;
  // The 64-bit size from its two halves: a high half of 1 and a low half of 0 is 4 GiB.
  const uint64_t size = uint64_t(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow;
  // The size is checked before Image::FromFile opens the file.
  if (size > kMaxPageImageBytes)
    return;
  m_pageImage.reset(Gdiplus::Image::FromFile(path.c_str()));
  // The header tells the picture's size before its pixels are decoded for
  // drawing: a small file may still declare a picture of gigabytes.
  if (m_pageImage && m_pageImage->GetLastStatus() == Gdiplus::Ok &&
      (m_pageImage->GetWidth() > kMaxPageImageSide || m_pageImage->GetHeight() > kMaxPageImageSide))
    m_pageImage.reset();
}

void CPlaxView::RenderBackground(HDC windowDc)
{
  // The background covers the whole scrollable area at the current zoom, margins included, so
  // OnDraw can copy it with a single BitBlt.
  const int w = m_model.TotalWidth(), h = m_model.TotalHeight();
  if (m_background)
    ::DeleteObject(m_background);
  m_background = ::CreateCompatibleBitmap(windowDc, w, h);
  m_backgroundWidth = w;
  m_backgroundHeight = h;
  LoadPageImage();
  HDC mem = ::CreateCompatibleDC(windowDc);
  HGDIOBJ old = ::SelectObject(mem, m_background);
  RECT all = {0, 0, w, h};
  ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (m_pageImage && m_pageImage->GetLastStatus() == Gdiplus::Ok && m_pageImage->GetWidth() > 0) {
    int32_t ox = 0, oy = 0;
    m_model.GetPageOrigin(ox, oy);
    // Worked example: an image of 1800 x 1200 gives width 900 and height 600, drawn at 1350 x 900
    // at zoom 1.5. An image of 900 x 3000 gets height 1260, so it is squeezed. An image of 450 x
    // 600 keeps its own size, because images are never enlarged.
    const double iw = m_pageImage->GetWidth(), ih = m_pageImage->GetHeight();
    const double width = std::min(iw, double(plax::kPageWidth));
    // A tall picture is squeezed into the page, not cut.
    const double height = std::min(double(int64_t(ih * width / iw)), double(plax::kPageHeight));
    const float z = m_model.GetZoom();
    Gdiplus::Graphics graphics(mem);
    if (graphics.DrawImage(m_pageImage.get(), Gdiplus::Rect(ox, oy, int(width * z), int(height * z))) !=
        Gdiplus::Ok)
      ::OutputDebugStringA("Draw image failed!\n");
  }
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

void CPlaxView::OnDraw(CDC* pDC)
{
  // CScrollView has already shifted this DC's viewport by the scroll offset, so the clip box is in
  // logical coordinates and covers only the part being repainted.
  HDC dc = pDC->GetSafeHdc();
  RECT clip;
  ::GetClipBox(dc, &clip);
  const int cw = clip.right - clip.left, ch = clip.bottom - clip.top;
  if (cw <= 0 || ch <= 0)
    return;
  // Everything is drawn into a memory DC in logical coordinates and copied
  // once: drawing under the mouse does not flicker.
  HDC mem = ::CreateCompatibleDC(dc);
  // The memory bitmap is only as large as the clip. Shifting its viewport makes logical clip.left
  // and clip.top land on pixel (0, 0).
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, cw, ch);
  HGDIOBJ oldBitmap = ::SelectObject(mem, bitmap);
  ::SetViewportOrgEx(mem, -clip.left, -clip.top, nullptr);
  ::FillRect(mem, &clip, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

  if (m_model.GetCurrentPage()) {
    // The background is rendered again when flagged, when none exists yet, or when the total size
    // has changed through zoom or client size.
    if (m_redraw || !m_background || m_backgroundWidth != m_model.TotalWidth() ||
        m_backgroundHeight != m_model.TotalHeight())
      RenderBackground(dc);
    HDC bg = ::CreateCompatibleDC(dc);
    HGDIOBJ oldBg = ::SelectObject(bg, m_background);
    ::BitBlt(mem, 0, 0, m_backgroundWidth, m_backgroundHeight, bg, 0, 0, SRCCOPY);
    ::SelectObject(bg, oldBg);
    ::DeleteDC(bg);
    m_redraw = false;
  }
  {
    CGdiCanvas canvas(mem);
    // A picture being saved gets the model's DrawPage; the window gets DrawObjects.
    if (m_savingPicture)
      m_model.DrawPage(canvas);
    else
      m_model.DrawObjects(canvas);
  }

  // The grey margins clip whatever was drawn past the page.
  int32_t ox = 0, oy = 0;
  m_model.GetPageOrigin(ox, oy);
  const int tw = m_model.TotalWidth(), th = m_model.TotalHeight();
  HBRUSH grey = ::CreateSolidBrush(kMarginColour);
  // Top, bottom, left and right bands. The bottom and right bands mirror the page origin, so the
  // page sits centred. For example, with tw 1100 and ox 100, the right band runs from 1000 to
  // 1100.
  const RECT margins[] = {{0, 0, tw, oy}, {0, th - oy, tw, th}, {0, 0, ox, th}, {tw - ox, 0, tw, th}};
  for (const RECT& r : margins)
    ::FillRect(mem, &r, grey);
  ::DeleteObject(grey);
  // Two 3-pixel black strips just past the page's right and bottom edges, set 2 pixels in from the
  // page's corner. SavePictureTo turns them off.
  if (m_shadow) {
    HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    const int pw = m_model.PageWidth(), ph = m_model.PageHeight();
    const RECT right = {ox + pw + 1, oy + 2, ox + pw + 4, oy + 2 + ph};
    const RECT bottom = {ox + 2, oy + ph + 1, ox + 2 + pw, oy + ph + 4};
    ::FillRect(mem, &right, black);
    ::FillRect(mem, &bottom, black);
  }

  ::SetViewportOrgEx(mem, 0, 0, nullptr);
  ::BitBlt(dc, clip.left, clip.top, cw, ch, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

LRESULT CPlaxView::OnPrintClient(WPARAM wParam, LPARAM)
{
  // What the window shows, drawn into another DC (a capture of the window).
  HDC dc = reinterpret_cast<HDC>(wParam);
  // The DC given with WM_PRINTCLIENT has none of the scroll offset that CScrollView's paint would
  // set. Shifting it by the scroll position makes OnDraw draw what the window shows, and the old
  // origin is restored afterwards.
  const CPoint scroll = GetScrollPosition();
  POINT old;
  ::SetViewportOrgEx(dc, -scroll.x, -scroll.y, &old);
  OnDraw(CDC::FromHandle(dc));
  ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
  return 0;
}

void CPlaxView::Invalidate()
{
  // The model may ask for a repaint before the window exists or after it is gone; without a window
  // nothing happens.
  if (m_hWnd)
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

std::u16string CPlaxView::EditorText()
{
  return CPlaxTextEditor::Get(this).Text();
}

void CPlaxView::ShowEditor(int32_t x, int32_t y)
{
  const CPoint scroll = GetScrollPosition();
  // The editor window is placed in client coordinates: the logical point minus the scroll offset,
  // 2 pixels further left.
  CPlaxTextEditor::Get(this).Show(x - scroll.x - 2, y - scroll.y);
}

plax::Rect CPlaxView::FinishEditor()
{
  // The editor reports its rectangle in client coordinates, which is turned back into logical ones
  // for the model.
  RECT r = CPlaxTextEditor::Get(this).Finish();
  const CPoint scroll = GetScrollPosition();
  return {r.left + scroll.x, r.top + scroll.y, r.right + scroll.x, r.bottom + scroll.y};
}

void CPlaxView::HideEditor()
{
  CPlaxTextEditor::HideIfShown();
}

void CPlaxView::DiscardEditor()
{
  CPlaxTextEditor::Get(this).Discard();
}

std::string CPlaxView::ToAnsi(const std::u16string& text)
{
  if (text.empty())
    return std::string();
  // char16_t and wchar_t are both 16-bit on Windows, so the buffer is passed as it is.
  const wchar_t* w = reinterpret_cast<const wchar_t*>(text.c_str());
  // The first call only measures. Passing the length explicitly leaves the terminator out of the
  // result. If conversion fails, n is 0 and an empty string is returned.
  const int n = ::WideCharToMultiByte(CP_ACP, 0, w, int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(std::max(n, 0)), '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_ACP, 0, w, int(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::u16string CPlaxView::FromAnsi(const std::string& text)
{
  if (text.empty())
    return std::u16string();
  // Measures first, then converts into a buffer of exactly that many wide characters; failure
  // yields an empty string.
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(std::max(n, 0)), L'\0');
  if (n > 0)
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &out[0], n);
  return std::u16string(out.begin(), out.end());
}

// Returns a new bitmap of the box's size holding the selected objects. The caller owns it and must
// hand it back to FreeDragImage.
void* CPlaxView::MakeDragImage(const plax::Rect& box, const std::vector<plax::CDrawBase*>& selected)
{
  auto* image = new CGdiCanvas::Image;
  image->width = box.Width();
  image->height = box.Height();
  HDC windowDc = ::GetDC(m_hWnd);
  image->bitmap = ::CreateCompatibleBitmap(windowDc, image->width, image->height);
  HDC mem = ::CreateCompatibleDC(windowDc);
  HGDIOBJ old = ::SelectObject(mem, image->bitmap);
  // The image's empty parts take the background colour of a freshly fetched window DC.
  const COLORREF background = ::GetBkColor(windowDc);
  HBRUSH fill = ::CreateSolidBrush(background);
  RECT all = {0, 0, image->width, image->height};
  ::FillRect(mem, &all, fill);
  ::DeleteObject(fill);
  // The objects drawn where they are, seen from the box's corner.
  ::SetViewportOrgEx(mem, -box.left, -box.top, nullptr);
  {
    CGdiCanvas canvas(mem);
    for (plax::CDrawBase* object : selected)
      object->Draw(canvas);
  }
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(m_hWnd, windowDc);
  // The bitmap is already deselected from the memory DC, so it can be selected into another DC
  // later.
  return image;
}

void CPlaxView::FreeDragImage(void* image)
{
  auto* img = static_cast<CGdiCanvas::Image*>(image);
  // Accepts null and an image without a bitmap.
  if (img && img->bitmap)
    ::DeleteObject(img->bitmap);
  delete img;
}

// Changes the cursor of the window class, which every window of that class shows wherever
// OnSetCursor leaves the cursor to the base class.
void CPlaxView::SetClassCursor(plax::CursorKind cursor)
{
  ::SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, LONG_PTR(CursorOf(cursor)));
}

void CPlaxView::MarkTool(uint32_t command)
{
  if (m_frame)
    m_frame->MarkTool(command);
}

// Board records of other members go through the tab strip, which keeps one
// tab per board.
void CPlaxView::PeerAddsBoard(uint32_t id, const std::string& ansiName, uint32_t kind, uint32_t pages)
{
  // Without a tab view a peer's board change is dropped here. The tabs get false, since the record
  // already came from another member.
  if (!m_tabView)
    return;
  const std::u16string name = FromAnsi(ansiName);
  m_tabView->AddBoardTab(id, std::wstring(name.begin(), name.end()).c_str(), kind, pages, false);
}

void CPlaxView::PeerSwitchesPage(uint32_t board, uint32_t page)
{
  if (m_tabView)
    m_tabView->SwitchTo(board, page, false);
}

void CPlaxView::PeerDeletesBoard(uint32_t board)
{
  if (m_tabView)
    m_tabView->DeleteBoardTab(board, false);
}

void CPlaxView::BoardRenumbered(uint32_t from, uint32_t to)
{
  if (m_tabView)
    m_tabView->RenumberBoardTab(from, to);
}

namespace {

// The second name of a page image, beside it in its folder.
std::wstring KeptName(const std::wstring& path)
{
  // Example: C:\pics\p1.jpg becomes C:\pics\~keptp1.jpg, and a bare p1.jpg becomes ~keptp1.jpg.
  const size_t slash = path.find_last_of(L"\\/");
  const size_t at = slash == std::wstring::npos ? 0 : slash + 1;
  return path.substr(0, at) + L"~kept" + path.substr(at);
}

bool ReadWhole(const std::wstring& path, std::string& bytes)
{
  // The share flags allow reading a file another handle holds open. Bytes are appended to whatever
  // the caller's string already holds.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  char buffer[65536];
  DWORD read = 0;
  // Reads in 64 KiB chunks until a read returns no bytes or fails.
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read != 0)
    bytes.append(buffer, read);
  ::CloseHandle(file);
  return true;
}

} // namespace

bool CPlaxView::KeepPageImage(const std::string& path)
{
  const std::u16string path16 = FromAnsi(path);
  const std::wstring file(path16.begin(), path16.end()), kept = KeptName(file);
  // A missing source keeps nothing and reports false.
  if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  ::DeleteFileW(kept.c_str());
  // A second link costs no room; where the disk has none, a copy.
  return ::CreateHardLinkW(kept.c_str(), file.c_str(), nullptr) || ::CopyFileW(file.c_str(), kept.c_str(), FALSE);
}

// Moves a page image from one name to another. With kept, the copy made by KeepPageImage is what
// ends up under the new name.
void CPlaxView::MovePageImage(const std::string& from, const std::string& to, bool kept)
{
  const std::u16string from16 = FromAnsi(from), to16 = FromAnsi(to);
  const std::wstring source(from16.begin(), from16.end()), target(to16.begin(), to16.end());
  // The picture shown holds its file open.
  if (source == m_pageImagePath) {
    // Dropping the image closes its file so the move can proceed, and m_redraw reloads it on the
    // next paint.
    m_pageImage.reset();
    m_pageImagePath.clear();
    m_redraw = true;
  }
  if (!kept) {
    ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
    return;
  }
  // Still the kept picture under the first name: the newcomer's has not
  // come yet, and its page stays white until it does.
  const std::wstring second = KeptName(source);
  std::string a, b;
  // Both files are read whole and compared byte for byte. The source name is deleted only when it
  // still holds exactly the kept picture; a different file under that name stays.
  if (ReadWhole(second, a) && ReadWhole(source, b) && a == b)
    ::DeleteFileW(source.c_str());
  ::MoveFileExW(second.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
}

void CPlaxView::ReleaseMouse()
{
  // Releases capture only when this view holds it.
  if (::GetCapture() == m_hWnd)
    ::ReleaseCapture();
}
