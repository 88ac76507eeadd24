/*
 * Implements a window that plays the video of an AVI file given at creation or dropped on it, or
 * an animated pattern when there is none. A timer on the window's thread advances a frame counter,
 * and WM_PAINT draws the current frame fitted to the window's proportions with black bars. The
 * window and the object are tied through GWLP_USERDATA, which is set at WM_NCCREATE and cleared at
 * WM_NCDESTROY or in the destructor. The conference setters only store state under m_lock.
 * OnLeaveConference posts a message, so the window thread itself stops the file. The thread that
 * calls Create owns the window and must pump its messages for the timer and painting.
 */
#include "FFPlayer.h"

#include <shellapi.h>

#include <algorithm>

namespace {

const wchar_t kWindowClass[] = L"MoviroPlayer";
const wchar_t kTitle[] = L"媒体播放器";
// The only timer id; WM_TIMER with any other id is ignored.
const UINT_PTR kFrameTimer = 1;
// Posted by OnLeaveConference: the window thread ends what the conference played.
const UINT kMsgLeaveConference = WM_APP + 1;
// The test picture's size; the window stretches it over its client area.
const int kPatternWidth = 320;
const int kPatternHeight = 240;
// The starting client size, 1.5 times the pattern's.
const int kClientWidth = 480;
const int kClientHeight = 360;

bool RegisterWindowClass(HINSTANCE module, WNDPROC proc)
{
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // Resizing repaints everything, since the picture is scaled to the client area.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.hbrBackground = nullptr;  // every pixel is painted
  wc.lpszClassName = kWindowClass;
  // A class already registered counts as success, so a second Create still works.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The largest rectangle of the picture's aspect centred in 'area'.
RECT FitRect(const RECT& area, LONG width, LONG height)
{
  const LONG areaWidth = area.right - area.left;
  const LONG areaHeight = area.bottom - area.top;
  RECT fit = area;
  // With a degenerate picture or area, the whole area is returned.
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0)
    return fit;
  // Example: area 480 × 360 and frame 640 × 360. 172800 is not more than 230400, so h = 480 × 360
  // / 640 = 270 and top = (360 − 270) / 2 = 45.
  if (static_cast<LONGLONG>(areaWidth) * height > static_cast<LONGLONG>(areaHeight) * width) {
    const LONG w = static_cast<LONG>(static_cast<LONGLONG>(areaHeight) * width / height);
    fit.left = area.left + (areaWidth - w) / 2;
    fit.right = fit.left + w;
  } else {
    const LONG h = static_cast<LONG>(static_cast<LONGLONG>(areaWidth) * height / width);
    fit.top = area.top + (areaHeight - h) / 2;
    fit.bottom = fit.top + h;
  }
  return fit;
}

// Black bars around the picture.
void FillOutside(HDC dc, const RECT& area, const RECT& picture)
{
  HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  // The top and bottom bars span the full width; the left and right bars fill only the picture's
  // rows.
  const RECT bars[4] = {
    {area.left, area.top, area.right, picture.top},
    {area.left, picture.bottom, area.right, area.bottom},
    {area.left, picture.top, picture.left, picture.bottom},
    {picture.right, picture.top, area.right, picture.bottom},
  };
  for (const RECT& bar : bars) {
    // Sides the picture touches give empty bars, which are skipped.
    if (bar.right > bar.left && bar.bottom > bar.top)
      ::FillRect(dc, &bar, black);
  }
}

// The pixels of a packed DIB follow its header and colour table.
const void* DibBits(const BITMAPINFOHEADER* header)
{
  DWORD colours = header->biClrUsed;
  // With biClrUsed 0, up to 8 bits a pixel means a full table: 8 bits gives 256 entries, 1024
  // bytes.
  if (colours == 0 && header->biBitCount <= 8)
    colours = 1u << header->biBitCount;
  // With a plain 40-byte header, BI_BITFIELDS puts three DWORD masks after it; the larger headers
  // hold the masks inside themselves.
  DWORD masks = (header->biCompression == BI_BITFIELDS && header->biSize == sizeof(BITMAPINFOHEADER)) ? 3 : 0;
  return reinterpret_cast<const BYTE*>(header) + header->biSize + (colours + masks) * sizeof(RGBQUAD);
}

}  // namespace

CFFPlayer::CFFPlayer()
  : m_pattern(kPatternWidth, kPatternHeight)
{
}

CFFPlayer* CFFPlayer::Create(HINSTANCE module, const std::wstring& media)
{
  if (!RegisterWindowClass(module, &CFFPlayer::WindowProc))
    return nullptr;
  // The caller owns the returned player; deleting it destroys the window.
  CFFPlayer* player = new CFFPlayer();

  // Centred on the work area, starting hidden: the owner shows it or places it.
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  const DWORD style = WS_OVERLAPPEDWINDOW;
  ::AdjustWindowRectEx(&frame, style, FALSE, 0);
  // Used if the work area cannot be read.
  RECT work = {0, 0, 1024, 768};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // A window larger than the work area starts at its top-left corner.
  const int x = work.left + std::max(0, static_cast<int>(work.right - work.left - width) / 2);
  const int y = work.top + std::max(0, static_cast<int>(work.bottom - work.top - height) / 2);
  // The player goes in as the create parameter, so WindowProc sets m_hWnd before CreateWindowExW
  // returns. WS_EX_ACCEPTFILES brings WM_DROPFILES, and without WS_VISIBLE the window starts
  // hidden.
  HWND hwnd = ::CreateWindowExW(WS_EX_ACCEPTFILES, kWindowClass, kTitle, style, x, y, width, height,
                                nullptr, nullptr, module, player);
  if (hwnd == nullptr) {
    delete player;
    return nullptr;
  }
  // When there is no file, or it will not open, the pattern starts at frame 0 on the 40 ms timer.
  if (media.empty() || !player->PlayFile(media)) {
    player->m_pattern.Draw(0);
    player->RestartTimer();
  }
  return player;
}

CFFPlayer::~CFFPlayer()
{
  // m_hWnd is already null when the window went first.
  if (m_hWnd != nullptr) {
    HWND hwnd = m_hWnd;
    ::KillTimer(hwnd, kFrameTimer);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    // The link is cleared before DestroyWindow, so the messages of destruction reach DefWindowProc
    // and not this object.
    m_hWnd = nullptr;
    ::DestroyWindow(hwnd);
  }
}

KIVWindowHandle CFFPlayer::GetWindowHandle()
{
  // Null once the window has been destroyed.
  return m_hWnd;
}

void CFFPlayer::SetLocalId(int memberId)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_localId = memberId;
}

void CFFPlayer::ReceiveAction(const void* body, int length)
{
  // Receive thread. What the conference's players share is counted here;
  // an empty or missing body is ignored.
  if (body == nullptr || length <= 0)
    return;
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_actionsReceived;
}

void CFFPlayer::SetOperateRight(bool granted)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_operateRight = granted;
}

void CFFPlayer::OnLeaveConference()
{
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_operateRight = false;
    m_actionsReceived = 0;
  }
  // The file and the window belong to the window's thread, so it is stopped there when the message
  // arrives. Once the window is gone, nothing is posted.
  if (m_hWnd != nullptr)
    ::PostMessageW(m_hWnd, kMsgLeaveConference, 0, 0);
}

void CFFPlayer::SetCallback(CFFCallback* callback)
{
  // Null is allowed: a player outside a conference shares nothing.
  std::lock_guard<std::mutex> guard(m_lock);
  m_callback = callback;
}

LRESULT CALLBACK CFFPlayer::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* player = static_cast<CFFPlayer*>(create->lpCreateParams);
    player->m_hWnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(player));
  }
  // Messages sent before WM_NCCREATE, and after the link is cleared, find no player and go to
  // DefWindowProc.
  auto* player = reinterpret_cast<CFFPlayer*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (player == nullptr)
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  return player->OnMessage(message, wParam, lParam);
}

LRESULT CFFPlayer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_TIMER:
    if (wParam == kFrameTimer)
      OnTick();
    return 0;
  case WM_PAINT:
    OnPaint();
    return 0;
  case WM_ERASEBKGND:
    // Reports the background as erased, since OnPaint covers every client pixel; this avoids
    // flicker.
    return 1;
  case WM_CLOSE:
    // The object outlives its window's closing: hide it, and whoever shows
    // the player sees that it is no longer visible.
    ::ShowWindow(m_hWnd, SW_HIDE);
    return 0;
  case WM_DROPFILES:
    OnDropFiles(reinterpret_cast<HDROP>(wParam));
    return 0;
  case kMsgLeaveConference:
    StopFile();
    return 0;
  case WM_NCDESTROY: {
    // The window went without the object (its owner destroyed it).
    HWND hwnd = m_hWnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  default:
    break;
  }
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

bool CFFPlayer::PlayFile(const std::wstring& path)
{
  // Open closes whatever was open before trying the new path.
  if (!m_avi.Open(path.c_str()))
    return false;
  const size_t slash = path.find_last_of(L"\\/");
  // Keeps the part after the last slash or backslash: "C:\clips\a.avi" gives "a.avi".
  m_fileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
  m_frame = 0;
  UpdateTitle();
  // SetTimer with the same id replaces the running timer, now at the file's interval.
  RestartTimer();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

void CFFPlayer::StopFile()
{
  // Does nothing when no file is open; otherwise it goes back to the pattern at frame 0.
  if (!m_avi.IsOpen())
    return;
  m_avi.Close();
  m_fileName.clear();
  m_frame = 0;
  m_pattern.Draw(0);
  UpdateTitle();
  RestartTimer();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CFFPlayer::RestartTimer()
{
  ::SetTimer(m_hWnd, kFrameTimer, m_avi.IsOpen() ? m_avi.FrameIntervalMs() : 40, nullptr);
}

void CFFPlayer::UpdateTitle()
{
  std::wstring title = kTitle;
  if (!m_fileName.empty())
    title += L" - " + m_fileName;
  ::SetWindowTextW(m_hWnd, title.c_str());
}

void CFFPlayer::OnTick()
{
  // With a file, OnPaint takes this count modulo the frame count, so the video loops: 100 frames
  // and tick 250 show frame 50.
  ++m_frame;
  if (!m_avi.IsOpen())
    m_pattern.Draw(m_frame);
  // A hidden window has nothing to show; the clock still runs so that the
  // picture goes on where it would be when the window comes back.
  if (::IsWindowVisible(m_hWnd))
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CFFPlayer::OnPaint()
{
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::SetStretchBltMode(dc, COLORONCOLOR);

  // Open rejects streams of length 0 or less, so the modulo never divides by zero.
  const BITMAPINFOHEADER* frame = m_avi.IsOpen() ? m_avi.Frame(static_cast<LONG>(m_frame % static_cast<unsigned>(m_avi.FrameCount()))) : nullptr;
  if (frame != nullptr) {
    // A positive height means bottom-up rows. The header is passed as is, so StretchDIBits sees
    // the sign too.
    const LONG height = frame->biHeight < 0 ? -frame->biHeight : frame->biHeight;
    const RECT picture = FitRect(client, frame->biWidth, height);
    FillOutside(dc, client, picture);
    ::StretchDIBits(dc, picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top,
                    0, 0, frame->biWidth, height, DibBits(frame),
                    reinterpret_cast<const BITMAPINFO*>(frame), DIB_RGB_COLORS, SRCCOPY);
  } else if (m_avi.IsOpen()) {
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  } else {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_pattern.Width();
    info.bmiHeader.biHeight = -m_pattern.Height();  // rows top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const RECT picture = FitRect(client, m_pattern.Width(), m_pattern.Height());
    FillOutside(dc, client, picture);
    ::StretchDIBits(dc, picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top,
                    0, 0, m_pattern.Width(), m_pattern.Height(), m_pattern.Pixels().data(), &info,
                    DIB_RGB_COLORS, SRCCOPY);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CFFPlayer::OnDropFiles(HDROP drop)
{
  // Only the first dropped file is played. With a null buffer, DragQueryFileW returns the length
  // without the terminator.
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  if (length > 0) {
    std::wstring path(length + 1, L'\0');
    ::DragQueryFileW(drop, 0, &path[0], length + 1);
    // The buffer had room for the terminator; resizing drops it from the string.
    path.resize(length);
    PlayFile(path);
  }
  ::DragFinish(drop);
}
