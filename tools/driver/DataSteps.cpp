// The road's steps on the client's data tabs: the shared whiteboard and
// shared browsing.
#include "SuiteRoad.h"

#include <commctrl.h>

#include <cstdio>
#include <map>

#include "WindowProbe.h"

using namespace windowprobe;

namespace {

// The menu's default layout (the data tabs beside the video column) and
// its data layout of the whiteboard, the control panel's data-right button,
// and the whiteboard's windows: its frame (titled so), its toolbar, and the
// pane that holds the tab strip, which holds the drawing view.
const UINT kCmdDefaultLayout = 32861;
const UINT kCmdDataWhiteboard = 32870;
const int kPanelDataRight = 1007;
const wchar_t kBoardTitle[] = L"Plax";
const int kBoardToolbar = 0xE800;
const int kBoardPane = 0xE900;
const int kBoardStrip = 1;
const UINT kToolFilledRect = 32774;   // the toolbar's filled rectangle
// Where Alice drags, in her view's client area.
// Where Alice drags: from the view's middle, to the left of it (the page
// lies centred in her view), near its top.
const POINT kDragFrom = {-300, 60};
const POINT kDragTo = {-140, 160};
// Where Bob's board opens: above his terminal's window, on the right.
const POINT kBobBoardAt = {960, 150};
const SIZE kBobBoardSize = {620, 520};

// The data tabs' shared-browsing button, the browser's frame (titled so)
// and its address box; where Bob's browser opens.
const int kTabBrowsing = 1079;
const wchar_t kBrowserTitle[] = L"协同浏览";
const int kBrowserAddressBox = 32782;
const POINT kBobBrowserAt = {880, 120};
const SIZE kBobBrowserSize = {700, 540};
const wchar_t kNoticeCaption[] = L"提示";
// The page Alice shares, served from 127.0.0.1: a title short enough for
// a page's tab to show whole (one of more than 10 is cut to 8), a line
// of text (drawn black by the page host) and a link (in the link colour).
const char kPagePath[] = "/minutes.html";
const wchar_t kPageTitle[] = L"Minutes";
const char kPage[] =
    "<html><head><title>Minutes</title></head><body>"
    "<h1>Project review</h1><p>Alice and Bob read the same page.</p>"
    "<p><a href=\"minutes.html\">Open the minutes again</a></p></body></html>";
const uint32_t kPageText = 0x000000;
const uint32_t kPageLink = 0x0000CC;

HWND BoardView(HWND frame)
{
  HWND pane = ::GetDlgItem(frame, kBoardPane);
  HWND strip = pane != nullptr ? ::GetDlgItem(pane, kBoardStrip) : nullptr;
  return strip != nullptr ? ::GetDlgItem(strip, kBoardPane) : nullptr;
}

// A toolbar button's place in another process's toolbar: the request takes
// its rectangle in that process's memory.
bool RemoteButtonRect(HANDLE process, HWND toolbar, UINT command, RECT* rect)
{
  const LRESULT index = ::SendMessageW(toolbar, TB_COMMANDTOINDEX, command, 0);
  if (index < 0)
    return false;
  void* remote = ::VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr)
    return false;
  SIZE_T read = 0;
  const bool ok = ::SendMessageW(toolbar, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(remote)) != 0 &&
                  ::ReadProcessMemory(process, remote, rect, sizeof(RECT), &read) && read == sizeof(RECT);
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return ok;
}

// What a view of this process paints, every pixel (0x00RRGGBB), row by row.
std::vector<uint32_t> PrintedPixels(HWND window, int* width)
{
  RECT client;
  ::GetClientRect(window, &client);
  *width = client.right;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  ::SelectObject(memory, old);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const size_t columns = size_t(client.right > 0 ? client.right : 0);
  std::vector<uint32_t> pixels(columns * size_t(client.bottom > 0 ? client.bottom : 0));
  if (pixels.empty() ||
      ::GetDIBits(memory, bitmap, 0, UINT(client.bottom), pixels.data(), &info, DIB_RGB_COLORS) != client.bottom)
    pixels.clear();
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  for (uint32_t& pixel : pixels)
    pixel &= 0xFFFFFF;
  return pixels;
}

// What changed since 'before': its bounding box, the share of the box
// that changed (a filled rectangle changes all of it, an ellipse about
// three quarters) and the colour most of it took.
struct Change
{
  int count = 0;
  RECT box = {0, 0, 0, 0};
  double fill = 0;
  uint32_t colour = 0;
};

Change FindChange(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now, int width)
{
  Change found;
  if (width <= 0 || before.size() != now.size())
    return found;
  RECT box = {width, int(now.size() / size_t(width)), -1, -1};
  std::map<uint32_t, int> colours;
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i] != before[i]) {
      const int x = int(i % size_t(width)), y = int(i / size_t(width));
      ++found.count;
      ++colours[now[i]];
      box.left = x < box.left ? x : box.left;
      box.top = y < box.top ? y : box.top;
      box.right = x + 1 > box.right ? x + 1 : box.right;
      box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
    }
  if (found.count == 0)
    return found;
  found.box = box;
  found.fill = double(found.count) / double((box.right - box.left) * (box.bottom - box.top));
  int most = 0;
  for (const auto& colour : colours)
    if (colour.second > most) {
      most = colour.second;
      found.colour = colour.first;
    }
  return found;
}

// The screen's pixels under a window, as 0x00RRGGBB.
std::vector<uint32_t> ScreenPixels(HWND window, int* width)
{
  const Picture picture = Capture(window);
  *width = picture.width;
  std::vector<uint32_t> pixels(size_t(picture.width) * size_t(picture.height));
  for (size_t i = 0; i < pixels.size() && i * 4 + 2 < picture.pixels.size(); ++i)
    pixels[i] = uint32_t(picture.pixels[i * 4 + 2]) << 16 | uint32_t(picture.pixels[i * 4 + 1]) << 8 |
                picture.pixels[i * 4];
  return pixels;
}

std::string Hex(uint32_t rgb)
{
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", unsigned(rgb & 0xFFFFFF));
  return text;
}

}  // namespace

bool CSuiteRoad::Whiteboard(StepReport& step)
{
  const std::wstring bobName(m_options.secondName.begin(), m_options.secondName.end());
  // Bob's terminal hosts the whiteboard module as the client's engine does.
  if (m_bob->OpenWhiteboard(kBobBoardAt, kBobBoardSize) == nullptr || m_bob->WhiteboardView() == nullptr)
    return Fail(step, L"the second terminal has no whiteboard");
  HWND bobView = m_bob->WhiteboardView();

  // Alice, the chairman, takes the data-operation right from her control
  // panel unless the conference already lists her as holding it: members
  // take drawings only from its holders.
  const int alice = AliceId();
  if (!m_bob->HoldsDataRight(alice)) {
    HWND rightButton = ::GetDlgItem(m_client.ControlPanel(), kPanelDataRight);
    if (rightButton == nullptr)
      return Fail(step, L"the control panel has no data-right button");
    ::PostMessageW(rightButton, BM_CLICK, 0, 0);
    if (!WaitUntil([&] { return m_bob->HoldsDataRight(alice); }, m_options.stepTimeoutMs))
      return Fail(step, L"the second terminal was not told that " + m_options.name +
                            L" holds the data right (the button: " + Describe(rightButton) + L"; the client shows " +
                            DescribeProcess(m_client.ProcessId()) + L")");
  }

  // She brings the data tabs back beside the cameras and switches them to
  // the whiteboard, both from the layout menu.
  if (!m_client.MenuCommand(kCmdDefaultLayout) || !m_client.MenuCommand(kCmdDataWhiteboard))
    return Fail(step, m_client.Error());
  HWND board = nullptr, view = nullptr;
  if (!WaitUntil([&] {
        const std::vector<HWND> found =
            Descendants(m_client.Frame(), [](HWND window) { return TextOf(window) == kBoardTitle; });
        board = found.empty() ? nullptr : found.front();
        view = board != nullptr ? BoardView(board) : nullptr;
        return view != nullptr && ::IsWindowVisible(view);
      }, m_options.stepTimeoutMs))
    return Fail(step, L"the client does not show its whiteboard");

  // The rectangle tool from the board's toolbar, as the mouse picks it.
  HWND toolbar = ::GetDlgItem(board, kBoardToolbar);
  RECT button;
  if (toolbar == nullptr || !RemoteButtonRect(m_client.Process(), toolbar, kToolFilledRect, &button))
    return Fail(step, L"the whiteboard's toolbar has no filled-rectangle button");
  Click(toolbar, POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  if (!WaitUntil([&] { return ::SendMessageW(toolbar, TB_ISBUTTONCHECKED, kToolFilledRect, 0) != 0; },
                 m_options.stepTimeoutMs))
    return Fail(step, L"the whiteboard's filled-rectangle tool does not show chosen");

  // What both boards show before the drawing.
  int bobWidth = 0, aliceWidth = 0;
  const std::vector<uint32_t> bobBefore = PrintedPixels(bobView, &bobWidth);
  const std::vector<uint32_t> aliceBefore = ScreenPixels(view, &aliceWidth);

  // She drags the rectangle out on the page, which the view centres.
  RECT client;
  ::GetClientRect(view, &client);
  const POINT from = {client.right / 2 + kDragFrom.x, kDragFrom.y};
  const POINT to = {client.right / 2 + kDragTo.x, kDragTo.y};
  const POINT middle = {(from.x + to.x) / 2, (from.y + to.y) / 2};
  ::SendMessageW(view, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
  ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
  ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));

  // Her board shows it, and Bob's board shows a filled rectangle.
  const int minimum = (kDragTo.x - kDragFrom.x) * (kDragTo.y - kDragFrom.y) / 4;
  Change drawn;
  if (!WaitUntil([&] {
        int width = 0;
        const std::vector<uint32_t> now = ScreenPixels(view, &width);
        drawn = width == aliceWidth ? FindChange(aliceBefore, now, width) : Change{};
        return drawn.count >= minimum;
      }, m_options.stepTimeoutMs))
    return Fail(step, m_options.name + L"'s board does not show her rectangle (" + std::to_wstring(drawn.count) +
                          L" pixels changed)");
  m_facts.aliceBoardPixels = drawn.count;
  m_facts.aliceBoardColour = drawn.colour;
  Change seen;
  if (!WaitUntil([&] {
        int width = 0;
        const std::vector<uint32_t> now = PrintedPixels(bobView, &width);
        seen = width == bobWidth ? FindChange(bobBefore, now, width) : Change{};
        return seen.count >= minimum && seen.fill >= 0.98;
      }, m_options.stepTimeoutMs))
    return Fail(step, bobName + L"'s board does not show a filled rectangle (" + std::to_wstring(seen.count) +
                          L" pixels changed, " + std::to_wstring(int(seen.fill * 100)) + L"% of their box)");
  m_facts.bobBoardLeft = seen.box.left;
  m_facts.bobBoardTop = seen.box.top;
  m_facts.bobBoardRight = seen.box.right;
  m_facts.bobBoardBottom = seen.box.bottom;
  m_facts.bobBoardFill = seen.fill;
  m_facts.bobBoardColour = seen.colour;
  m_bob->Raise();
  ::SetWindowPos(m_bob->WhiteboardWindow(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  step.shows = Utf8(m_options.name) + " took the data right, chose the default layout and the whiteboard " +
               "from the layout menu, picked the filled rectangle on its toolbar and dragged from (" +
               std::to_string(from.x) + "," + std::to_string(from.y) + ") to (" + std::to_string(to.x) + "," +
               std::to_string(to.y) + ") of her view: her board shows it (" + std::to_string(drawn.count) +
               " pixels changed, mostly " + Hex(drawn.colour) + "); " + m_options.secondName +
               "'s board (upper right) shows a filled rectangle from (" + std::to_string(seen.box.left) + "," +
               std::to_string(seen.box.top) + ") to (" + std::to_string(seen.box.right) + "," +
               std::to_string(seen.box.bottom) + ") of his view, " + std::to_string(int(seen.fill * 100)) +
               "% of it " + Hex(seen.colour);
  return true;
}

bool CSuiteRoad::Browse(StepReport& step)
{
  const std::wstring bobName(m_options.secondName.begin(), m_options.secondName.end());
  // Bob's terminal hosts the shared browser as the client's engine does.
  HWND bobBrowser = m_bob->OpenBrowser(kBobBrowserAt, kBobBrowserSize);
  if (bobBrowser == nullptr)
    return Fail(step, L"the second terminal has no shared browser");
  // The page comes from a web server of the road's own on 127.0.0.1.
  m_pages.reset(new CPageServer(std::map<std::string, std::string>{{kPagePath, kPage}}));
  if (!m_pages->Start())
    return Fail(step, L"the page server does not start");
  const std::wstring url = m_pages->Url(kPagePath);
  m_facts.pageUrl = url;

  // Alice opens the shared-browsing tab.
  HWND tab = m_client.Control(kTabBrowsing);
  if (tab == nullptr)
    return Fail(step, L"the client's data tabs have no shared-browsing button");
  ::PostMessageW(tab, BM_CLICK, 0, 0);
  HWND browser = nullptr, address = nullptr;
  if (!WaitUntil([&] {
        const std::vector<HWND> frames =
            Descendants(m_client.Frame(), [](HWND window) { return TextOf(window) == kBrowserTitle; });
        browser = frames.empty() ? nullptr : frames.front();
        const std::vector<HWND> boxes =
            browser == nullptr ? std::vector<HWND>()
                               : Descendants(browser, [](HWND window) {
                                   return ::GetDlgCtrlID(window) == kBrowserAddressBox && HasClass(window, L"Edit");
                                 });
        address = boxes.empty() ? nullptr : boxes.front();
        return address != nullptr && ::IsWindowVisible(browser) && ::IsWindowVisible(address);
      }, m_options.stepTimeoutMs))
    return Fail(step, L"the client does not show its shared browser (the tab: " + Describe(tab) + L", its page " +
                          Describe(browser) + L"; the client shows " + DescribeProcess(m_client.ProcessId()) + L")");

  // She types the page's address and presses Enter.
  ::SendMessageW(address, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(url.c_str()));
  ::PostMessageW(address, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  ::PostMessageW(address, WM_KEYUP, VK_RETURN, 0xC01C0001);

  // Her browser shows the page under its title (a notice instead would say
  // why it did not open it).
  HWND alicePage = nullptr;
  HWND notice = nullptr;
  WaitUntil([&] {
    const std::vector<HWND> pages =
        Descendants(browser, [](HWND window) { return ::IsWindowVisible(window) && TextOf(window) == kPageTitle; });
    alicePage = pages.empty() ? nullptr : pages.front();
    if (alicePage == nullptr)
      for (HWND window : VisibleWindowsOf(m_client.ProcessId()))
        if (TextOf(window) == kNoticeCaption)
          notice = window;
    return alicePage != nullptr || notice != nullptr;
  }, m_options.stepTimeoutMs);
  if (notice != nullptr) {
    const std::wstring said = CClientDriver::MessageText(notice);
    CClientDriver::Press(notice, IDOK);
    return Fail(step, m_options.name + L"'s browser did not open the page: \"" + said + L"\"");
  }
  if (alicePage == nullptr) {
    std::wstring windows;
    for (HWND window : Descendants(browser, [](HWND) { return true; }))
      windows += L" [" + TextOf(window) + (::IsWindowVisible(window) ? L"" : L" hidden") + L"]";
    return Fail(step, m_options.name + L"'s browser does not show " + url + L" (its address box says \"" +
                          TextOf(address) + L"\", the page was served " +
                          std::to_wstring(m_pages->Served(kPagePath)) + L" times; its windows:" + windows + L")");
  }
  m_facts.aliceAddress = TextOf(address);
  m_facts.alicePageTitle = TextOf(alicePage);

  // Bob's browser follows: its address box, the page's title, and the page
  // drawn by its page host (black text and a link).
  bool shown = WaitUntil([&] {
    m_facts.bobAddress = m_bob->BrowserAddress();
    m_facts.bobPageTitle = m_bob->BrowserPageTitle();
    return m_facts.bobAddress == url && m_facts.bobPageTitle == kPageTitle;
  }, m_options.stepTimeoutMs);
  if (!shown) {
    std::wstring windows;
    for (HWND window : Descendants(bobBrowser, [](HWND) { return true; }))
      windows += L" [" + TextOf(window) + (::IsWindowVisible(window) ? L"" : L" hidden") + L"]";
    return Fail(step, bobName + L"'s browser does not show the page (address \"" + m_facts.bobAddress +
                          L"\", title \"" + m_facts.bobPageTitle + L"\"; its windows:" + windows + L")");
  }
  m_bob->Raise();
  HWND bobHost = m_bob->BrowserPageHost();
  if (bobHost == nullptr)
    return Fail(step, bobName + L"'s page shows no page host");
  WaitUntil([&] {
    // Raised before each look: the client's frame may have come over it.
    RaiseTopmost(bobBrowser);
    ::RedrawWindow(bobHost, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const Picture picture = Capture(bobHost);
    m_facts.bobPageTextPixels = picture.Count(kPageText, 40);
    m_facts.bobPageLinkPixels = picture.Count(kPageLink, 40);
    return m_facts.bobPageTextPixels >= 50 && m_facts.bobPageLinkPixels >= 20;
  }, m_options.stepTimeoutMs);
  m_facts.pageFetches = m_pages->Served(kPagePath);
  if (m_facts.bobPageTextPixels < 50 || m_facts.bobPageLinkPixels < 20)
    return Fail(step, bobName + L"'s page host does not draw the page (" +
                          std::to_wstring(m_facts.bobPageTextPixels) + L" text and " +
                          std::to_wstring(m_facts.bobPageLinkPixels) + L" link pixels)");
  step.shows = Utf8(m_options.name) + " opened the shared-browsing tab, typed " + Utf8(url) +
               " into its address box and pressed Enter: her browser shows the page \"" +
               Utf8(m_facts.alicePageTitle) + "\"; " + m_options.secondName +
               "'s browser (upper right) followed: its address box says " + Utf8(m_facts.bobAddress) +
               ", its page is \"" + Utf8(m_facts.bobPageTitle) + "\", drawn with " +
               std::to_string(m_facts.bobPageTextPixels) + " text and " + std::to_string(m_facts.bobPageLinkPixels) +
               " link pixels; the page server served it " + std::to_string(m_facts.pageFetches) + " times";
  return true;
}
