/*
 * Builds a second conference member inside the driver from the engine library. Join makes a small
 * topmost window with two black squares, joins the conference, and starts the camera into the left
 * square and the microphone; Watch then draws another member's camera into the right square. The
 * nested Sink receives the engine's callbacks on the engine's threads and records chat lines,
 * chairman, synchronisation, layouts and data-right holders under one mutex, and the accessors
 * copy those out under the same lock. The file-share, whiteboard and browser modules are created
 * on first open and kept, and the browser helpers walk its window tree to read the address box,
 * the page title and the page host. The destructor leaves first, then destroys the module frames,
 * the modules, the engine and finally the window.
 */
#include "EngineTerminal.h"

#include <cstring>
#include <set>

#include <ptlib.h>
#include <ptlib/config.h>

#include "FileShare.h"
#include "KIVProtocol.h"
#include "MCUCallback.h"
#include "WebShare.h"
#include "Whiteboard.h"
#include "WindowProbe.h"

namespace {

// Registered by Join on each call; a repeated registration fails unchecked, so the class from the
// first call serves later windows.
const wchar_t kWindowClass[] = L"KivSecondTerminal";
const int kSquareWidth = 176;
const int kSquareHeight = 144;
// The shared browser's address box (an edit control of its toolbar).
const int kBrowserAddressBox = 32782;
// Its view (the frame's first pane) and the view's tab strip, which holds
// the pages.
const int kBrowserView = 0xE900;
const int kBrowserStrip = 1;

// A module's frame shown above the other windows at the given place.
HWND ShowOnTop(void* frame, POINT at, SIZE size)
{
  // The module hands out its frame as an untyped pointer, which is used as a window handle as is.
  HWND window = reinterpret_cast<HWND>(frame);
  ::SetWindowPos(window, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_SHOWWINDOW);
  return window;
}

// The first descendant of the window for which test() holds.
struct BelowSearch
{
  // A plain function pointer, so callers pass lambdas without captures.
  bool (*test)(HWND);
  // Stays nullptr when no descendant passes, which callers treat as not found.
  HWND found;
};

BOOL CALLBACK TestBelow(HWND child, LPARAM data)
{
  BelowSearch* search = reinterpret_cast<BelowSearch*>(data);
  // TRUE keeps the enumeration going and FALSE at the first match stops it, so found is the first
  // passing window in enumeration order, grandchildren included.
  if (!search->test(child))
    return TRUE;
  search->found = child;
  return FALSE;
}

HWND FindBelow(HWND window, bool (*test)(HWND))
{
  BelowSearch search = {test, nullptr};
  // With a null parent the search is skipped and nullptr comes back.
  if (window != nullptr)
    ::EnumChildWindows(window, &TestBelow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool IsClass(HWND window, const wchar_t* name)
{
  // Class names longer than 63 characters are cut off and so never match; the comparison ignores
  // case, so "edit" matches "Edit".
  wchar_t text[64] = {};
  ::GetClassNameW(window, text, 64);
  return ::lstrcmpiW(text, name) == 0;
}

std::wstring WindowText(HWND window)
{
  if (window == nullptr)
    return std::wstring();
  const int length = ::GetWindowTextLengthW(window);
  // Room for the text and its terminator: a title "Home" gives length 4 and a 5-character buffer,
  // GetWindowTextW copies 4, and the resize drops the terminator, leaving "Home".
  std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, &text[0], length + 1)));
  return text;
}

}  // namespace

// Runs on the engine's threads: keeps what the terminal heard, under m_lock.
class CEngineTerminal::Sink : public CMCUCallback
{
public:
  // Guards every field below: callbacks write on engine threads while the driver's thread reads
  // through the terminal's accessors.
  std::mutex m_lock;
  std::vector<ChatLine> m_lines;
  // 0 until the first OnChairmanChanged arrives.
  int m_chairman = 0;
  bool m_synchronised = false;
  std::vector<LayoutSeen> m_layouts;
  // A set, so repeated grants to one member count once and revoking an absent member does nothing.
  std::set<int> m_dataHolders;

  void OnChatMessage(int senderId, const PString& text, ChatFormat format) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.push_back({senderId, text.GetPointer(), format.crTextColor});
  }
  void OnMemberJoined(int, const PString&, int) override {}
  void OnMemberLeft(int, const PString&) override {}
  void OnSpeakingRightChanged(int, bool) override {}
  void OnConferenceStatus(const PString&, const PString&, const PString&, const PString&, const PString&) override {}
  void OnVideoLayoutSync(VideoLayoutRecord record) override
  {
    // The entries are copied before the lock is taken, so the lock covers only the push.
    LayoutSeen seen{record.layoutMode, {}};
    for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i)
      seen.members.push_back(record.memberIds[i]);
    std::lock_guard<std::mutex> guard(m_lock);
    m_layouts.push_back(seen);
  }
  void OnRollingText(int, const PString&) override {}
  void OnConferenceComingToEnd(const PString&) override {}
  void OnDataConferenceLayout(int) override {}
  void OnConferenceModeChanged(bool freeMode) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Free mode off means the chairman's synchronisation is on.
    m_synchronised = !freeMode;
  }
  void OnDataOperationRightChanged(int memberId, bool granted) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (granted)
      m_dataHolders.insert(memberId);
    else
      m_dataHolders.erase(memberId);
  }
  void OnApplyForSpeaking(const PString&, int) override {}
  void OnApplyDataOperationRight(const PString&, int) override {}
  void OnMCUDisconnected() override {}
  void OnMeetingOver() override {}
  void OnKickedByChairman() override {}
  void OnChairmanChanged(int chairman) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_chairman = chairman;
  }
};

CEngineTerminal::CEngineTerminal(const std::wstring& configFile)
  : m_configFile(configFile), m_sink(new Sink)
{
}

CEngineTerminal::~CEngineTerminal()
{
  // Leave stops the camera and microphone before the engine is destroyed below; its own comment
  // gives the reason.
  Leave();
  // Each module's frame is destroyed before the module itself, and every module before the engine
  // that made it.
  if (m_whiteboardFrame != nullptr)
    ::DestroyWindow(m_whiteboardFrame);
  if (m_engine != nullptr && m_whiteboard != nullptr)
    m_engine->DestroyWhiteboard(m_whiteboard);
  // The browser's frame outlives its interface: it goes first.
  if (m_browserFrame != nullptr)
    ::DestroyWindow(m_browserFrame);
  if (m_engine != nullptr && m_browser != nullptr)
    m_engine->DestroyWebShare(m_browser);
  if (m_engine != nullptr && m_fileShare != nullptr)
    m_engine->DestroyFileShare(m_fileShare);
  if (m_engine != nullptr)
    DestoryKIVProtocol(m_engine);
  // The window goes last: the engine was given it and its squares as video windows, and the engine
  // is gone by now.
  if (m_window != nullptr)
    ::DestroyWindow(m_window);
}

LRESULT CALLBACK CEngineTerminal::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Paints the area around the squares dark grey; returning 1 tells Windows the background is
  // erased.
  if (message == WM_ERASEBKGND) {
    RECT area;
    ::GetClientRect(window, &area);
    ::FillRect(reinterpret_cast<HDC>(wParam), &area, static_cast<HBRUSH>(::GetStockObject(DKGRAY_BRUSH)));
    return 1;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

int CEngineTerminal::Join(const Ports& ports, int memberId, const std::string& name, int recordingDevice, POINT at)
{
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = &CEngineTerminal::WindowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  ::RegisterClassW(&windowClass);
  // The client size follows from the squares: 4 + 176 + 4 + 176 + 4 = 364 wide and 4 + 144 + 4 =
  // 152 tall. AdjustWindowRectEx adds the caption and borders to give the outer size
  // CreateWindowExW needs.
  RECT frame = {0, 0, 2 * kSquareWidth + 12, kSquareHeight + 8};
  ::AdjustWindowRectEx(&frame, WS_CAPTION, FALSE, WS_EX_TOPMOST);
  const std::wstring title = L"Second terminal: " + std::wstring(name.begin(), name.end());
  m_window = ::CreateWindowExW(WS_EX_TOPMOST, kWindowClass, title.c_str(),
                               WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, at.x, at.y, frame.right - frame.left,
                               frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (m_window == nullptr)
    return -1;
  ::SetWindowPos(m_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  // The left square sits at x 4 and the right one at 176 + 8 = 184; both are black static controls
  // the engine draws into.
  m_local = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 4, 4, kSquareWidth,
                              kSquareHeight, m_window, nullptr, windowClass.hInstance, nullptr);
  m_remote = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, kSquareWidth + 8, 4,
                               kSquareWidth, kSquareHeight, m_window, nullptr, windowClass.hInstance, nullptr);

  // The engine's trace beside its configuration, for whoever reads why a
  // step failed.
  const std::string trace = windowprobe::InCodePage(m_configFile.substr(0, m_configFile.find_last_of(L'.')) + L".log", CP_ACP);
  // The trace path is the configuration path with its last extension replaced: C:\w\t2.ini gives
  // C:\w\t2.log, and a path without a dot gets .log appended.
  PTrace::Initialise(4, trace.c_str(), 11);
  m_config.reset(new PConfig(PString(windowprobe::InCodePage(m_configFile, CP_ACP).c_str()), "PARAMS"));
  m_engine = CreateKIVProtocol(m_config.get());
  // Nothing has joined yet, so m_joined stays false and Leave skips LeaveConference.
  if (m_engine == nullptr)
    return -1;
  const int joined = m_engine->JoinConference(ports.address.c_str(), ports.signal, ports.video, ports.video,
                                              ports.audio, memberId, name.c_str(), false, ports.address.c_str(),
                                              ports.video);
  // A non-zero join result goes back unchanged for the caller to report.
  if (joined != 0)
    return joined;
  // The sink after the join: handing it over lets the join's receiving
  // threads start reading.
  m_engine->SetMCUCallback(m_sink.get());
  m_joined = true;
  m_memberId = memberId;

  // The same picture settings as the client's camera.
  VideoEngineConfig video = {};
  video.panelWindow = reinterpret_cast<KIVWindowHandle>(m_window);
  // Every stream gets the same settings.
  for (int s = 0; s < VideoEngineConfig::kStreamCount; ++s) {
    video.streams[s].width = 352;
    video.streams[s].height = 288;
    video.streams[s].frameRate = 15;
    video.streams[s].bitRate = 256;
    video.streams[s].keyFrameInterval = 45;
    video.streams[s].setting1 = 1;
    video.streams[s].setting2 = 1;
    video.streams[s].flag = 1;
  }
  std::list<VideoDeviceInfo> devices;
  m_engine->GetVideoDeviceList(devices);
  // With no device listed, the capture device stays as zero-initialised above.
  if (!devices.empty())
    KIVCopyText(video.captureDevice, devices.front().name);
  m_engine->SetLocalVideoWindow(reinterpret_cast<KIVWindowHandle>(m_local));
  if (m_engine->StartVideoEngine(video) != 0)
    return -1;
  // The camera on, as the person presses the own video's button.
  m_engine->EnableLocalVideo(true);
  // A microphone failure returns -1 with the video engine still running; Leave stops both.
  if (m_engine->StartAudio(recordingDevice, -2, 0, false, false, false, false, 0) != 0)
    return -1;
  return 0;
}

int CEngineTerminal::Watch(int memberId)
{
  // Returns the engine's result, or -1 before Join has created an engine.
  return m_engine != nullptr
      ? m_engine->OpenMemberVideo(memberId, 0, reinterpret_cast<KIVWindowHandle>(m_remote), true)
      : -1;
}

std::string CEngineTerminal::WatchState(int memberId)
{
  if (m_engine == nullptr)
    return "no engine";
  MediaStatistics figures;
  const bool counted = m_engine->GetMediaStatistics(&figures, 0) == 0;
  // For example "the engine drew the camera there of late, 120 video packets received"; when the
  // statistics call fails, the text reads "no count of video packets received".
  return std::string("the engine ") + (m_engine->CheckRemoteVideo(memberId, 0) == 0 ? "drew" : "did not draw") +
         " the camera there of late, " +
         (counted ? std::to_string(figures.receiving.packetsTotal) : std::string("no count of")) +
         " video packets received";
}

void CEngineTerminal::Raise()
{
  if (m_window == nullptr)
    return;
  windowprobe::RaiseTopmost(m_window);
  // Activated, as a click on it would.
  ::SetForegroundWindow(m_window);
  ::BringWindowToTop(m_window);
}

int CEngineTerminal::Say(int recipient, const std::string& text, unsigned colour)
{
  // Returns -1 before Join, else the engine's send result; colour goes into the format's text
  // colour, which a receiving Sink records with the line.
  if (m_engine == nullptr)
    return -1;
  ChatFormat format = {};
  format.cbSize = sizeof format;
  format.dwMask = 0x40000000 | 0x20000000 | 0x80000000;   // colour, face name, size
  format.yHeight = 240;
  format.crTextColor = colour;
  std::strcpy(format.szFaceName, "SimSun");
  return m_engine->SendChatMessage(recipient, text.c_str(), format);
}

void CEngineTerminal::Leave()
{
  if (m_engine == nullptr)
    return;
  // m_joined lets a second call, such as the destructor's after an explicit Leave, skip
  // LeaveConference; the stop calls below run on every call.
  if (m_joined) {
    m_engine->LeaveConference();
    m_joined = false;
  }
  // The camera and the microphone stop with the conference, as the client
  // stops them when it leaves. They must be stopped before the engine is
  // destroyed: its teardown lets the connections go before the video
  // engine, whose capture thread would otherwise hand a frame to a
  // connection manager that is gone.
  m_engine->StopVideoEngine();
  m_engine->StopAudio();
}

std::vector<CEngineTerminal::ChatLine> CEngineTerminal::ChatLines()
{
  std::lock_guard<std::mutex> guard(m_sink->m_lock);
  // A copy is returned, so callers read it without holding the lock while engine threads keep
  // appending.
  return m_sink->m_lines;
}

std::vector<int> CEngineTerminal::Members()
{
  // The member table as the engine keeps it (members already there when
  // this terminal joined come with the server's list, not one by one).
  std::vector<int> members;
  std::list<MemberRecord> records;
  // Empty when there is no engine, before a join, after Leave, or when the engine's list call
  // fails.
  if (m_engine != nullptr && m_joined && m_engine->GetMemberList(records) == 0)
    for (const MemberRecord& record : records)
      members.push_back(record.memberId);
  return members;
}

int CEngineTerminal::Chairman()
{
  std::lock_guard<std::mutex> guard(m_sink->m_lock);
  return m_sink->m_chairman;
}

bool CEngineTerminal::Synchronised()
{
  std::lock_guard<std::mutex> guard(m_sink->m_lock);
  return m_sink->m_synchronised;
}

std::vector<CEngineTerminal::LayoutSeen> CEngineTerminal::Layouts()
{
  std::lock_guard<std::mutex> guard(m_sink->m_lock);
  return m_sink->m_layouts;
}

HWND CEngineTerminal::OpenFileShare(const std::string& downloadFolder, POINT at)
{
  if (m_engine == nullptr)
    return nullptr;
  // The folder is set on every call, so reopening can change it; the module itself is created once
  // and reused.
  m_engine->SetDownloadFolder(downloadFolder.c_str());
  if (m_fileShare == nullptr)
    m_fileShare = m_engine->CreateFileShare();
  if (m_fileShare == nullptr)
    return nullptr;
  // SWP_NOSIZE keeps the module's own size; only its place is set.
  HWND window = reinterpret_cast<HWND>(m_fileShare->GetWindowHandle());
  ::SetWindowPos(window, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  return window;
}

bool CEngineTerminal::HoldsDataRight(int memberId)
{
  std::lock_guard<std::mutex> guard(m_sink->m_lock);
  return m_sink->m_dataHolders.count(memberId) != 0;
}

HWND CEngineTerminal::OpenWhiteboard(POINT at, SIZE size)
{
  if (m_engine == nullptr)
    return nullptr;
  // Created once; opening again moves and resizes the existing frame.
  if (m_whiteboard == nullptr)
    m_whiteboard = m_engine->CreateWhiteboard();
  if (m_whiteboard == nullptr)
    return nullptr;
  m_whiteboardFrame = ShowOnTop(m_whiteboard->GetWindowHandle(), at, size);
  return m_whiteboardFrame;
}

HWND CEngineTerminal::WhiteboardView() const
{
  // The frame's pane holds the tab strip, the strip the drawing view.
  const int kPane = 0xE900;
  const int kStrip = 1;
  // Three hops: the frame's control 0xE900, its control 1, then that control's 0xE900; a missing
  // link at any hop gives nullptr.
  HWND pane = m_whiteboardFrame != nullptr ? ::GetDlgItem(m_whiteboardFrame, kPane) : nullptr;
  HWND strip = pane != nullptr ? ::GetDlgItem(pane, kStrip) : nullptr;
  return strip != nullptr ? ::GetDlgItem(strip, kPane) : nullptr;
}

HWND CEngineTerminal::OpenBrowser(POINT at, SIZE size)
{
  if (m_engine == nullptr)
    return nullptr;
  if (m_browser == nullptr)
    m_browser = m_engine->CreateWebShare();
  if (m_browser == nullptr)
    return nullptr;
  // The frame is kept so that the destructor can destroy it before the browser interface.
  m_browserFrame = ShowOnTop(m_browser->GetWindowHandle(), at, size);
  return m_browserFrame;
}

std::wstring CEngineTerminal::BrowserAddress() const
{
  // A missing address box gives an empty string.
  return WindowText(FindBelow(m_browserFrame, [](HWND window) {
    return ::GetDlgCtrlID(window) == kBrowserAddressBox && IsClass(window, L"Edit");
  }));
}

HWND CEngineTerminal::BrowserPage() const
{
  // The pages are windows of the tab strip (control 1 of the frame's view),
  // the one in front the visible one.
  HWND strip = FindBelow(m_browserFrame, [](HWND window) {
    // Checking the parent's id as well tells the strip apart from any other control numbered 1 in
    // the frame.
    return ::GetDlgCtrlID(window) == kBrowserStrip && ::GetDlgCtrlID(::GetParent(window)) == kBrowserView;
  });
  // Children are walked in z-order, so the first visible one is the page in front, and hidden tabs
  // are skipped.
  for (HWND page = strip != nullptr ? ::GetWindow(strip, GW_CHILD) : nullptr; page != nullptr;
       page = ::GetWindow(page, GW_HWNDNEXT))
    if (::IsWindowVisible(page))
      return page;
  return nullptr;
}

HWND CEngineTerminal::BrowserPageHost() const
{
  // The page host fills the page's window.
  HWND page = BrowserPage();
  // The same rule one level down: the first visible child of the page in front.
  for (HWND host = page != nullptr ? ::GetWindow(page, GW_CHILD) : nullptr; host != nullptr;
       host = ::GetWindow(host, GW_HWNDNEXT))
    if (::IsWindowVisible(host))
      return host;
  return nullptr;
}

std::wstring CEngineTerminal::BrowserPageTitle() const
{
  // The page window's text is the title its tab shows; it is empty when no page is visible.
  return WindowText(BrowserPage());
}
