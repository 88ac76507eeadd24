// The second member of the whole-suite road: a terminal made of the real
// engine (kivprotocol.dll with the video and voice stand-ins) inside the
// driver, with a small window of its own that shows its camera and the
// member it watches. The client allows one copy of itself per Windows
// session, so a second conference.exe cannot run beside the first here;
// this terminal joins, sends and receives exactly as the client's engine
// does.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CFileShare;
class CKIVProtocol;
class CWebShare;
class CWhiteboard;
class PConfig;

class CEngineTerminal
{
public:
  struct ChatLine
  {
    int sender;
    std::string text;
    unsigned colour;
  };
  struct Ports
  {
    std::string address;
    int signal = 0, video = 0, audio = 0;
  };

  // configFile: the engine's ini (made when missing).
  explicit CEngineTerminal(const std::wstring& configFile);
  ~CEngineTerminal();   // leaves, stops the media, then closes the window
  CEngineTerminal(const CEngineTerminal&) = delete;
  CEngineTerminal& operator=(const CEngineTerminal&) = delete;

  // Shows the window at that place of the screen, joins as memberId and
  // starts the camera (its picture in the window's left square) and the
  // microphone, whose tone is that of recordingDevice (0: 440 Hz, 1: 660 Hz,
  // 2: 880 Hz). 0 on success, else the engine's result or -1.
  int Join(const Ports& ports, int memberId, const std::string& name, int recordingDevice, POINT at);
  // The other member's camera in the window's right square.
  int Watch(int memberId);
  // What the engine knows of that member's camera in the right square, for
  // a report of why the square shows nothing: the video packets received
  // so far and whether the engine drew a picture there of late.
  std::string WatchState(int memberId);
  // Brings the window above the client's full-screen frame again, on the
  // display too (the client comes to the top whenever it is activated, and
  // on this display at other times as well).
  void Raise();
  int Say(int recipient, const std::string& text, unsigned colour);
  // Leaves the conference and stops the camera and the microphone.
  void Leave();

  bool Joined() const { return m_engine != nullptr && m_joined; }
  int MemberId() const { return m_memberId; }
  std::vector<ChatLine> ChatLines();
  std::vector<int> Members();
  // What the conference's chairman did, as this terminal's engine heard it:
  // the last chairman announced (0: none yet), whether the chairman's
  // synchronisation is on, and the layouts the chairman synchronised.
  struct LayoutSeen
  {
    int mode;
    std::vector<int> members;   // the windows' members, 0 or -1 where empty
  };
  // Opens the file-sharing module of this terminal (its window at the
  // screen's place given) with the download folder given; the window the
  // person works to take a file another member offers.
  HWND OpenFileShare(const std::string& downloadFolder, POINT at);
  // Opens this terminal's whiteboard (plax.dll, as the client's engine
  // hosts it) as a window of its own at that place and size of the screen.
  HWND OpenWhiteboard(POINT at, SIZE size);
  // The drawing view inside the whiteboard's frame (nullptr before it opens).
  HWND WhiteboardView() const;
  HWND WhiteboardWindow() const { return m_whiteboardFrame; }
  // Opens this terminal's shared browser (Brovix.dll, as the client's
  // engine hosts it) as a window of its own at that place and size of the
  // screen; it follows the pages the other members open.
  HWND OpenBrowser(POINT at, SIZE size);
  HWND BrowserWindow() const { return m_browserFrame; }
  // What the browser shows: the address box's text, and the page in front
  // (its window bears the page's title as its tab shows it; its page host
  // draws the page).
  std::wstring BrowserAddress() const;
  HWND BrowserPage() const;
  HWND BrowserPageHost() const;
  std::wstring BrowserPageTitle() const;
  int Chairman();
  // Whether the server told this terminal that member holds the
  // data-operation right (the right to draw on the shared boards).
  bool HoldsDataRight(int memberId);
  bool Synchronised();
  std::vector<LayoutSeen> Layouts();
  CKIVProtocol* Engine() const { return m_engine; }
  HWND Window() const { return m_window; }
  HWND LocalSquare() const { return m_local; }
  HWND RemoteSquare() const { return m_remote; }

private:
  class Sink;
  static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);

  std::wstring m_configFile;
  std::unique_ptr<PConfig> m_config;
  std::unique_ptr<Sink> m_sink;
  CKIVProtocol* m_engine = nullptr;
  CFileShare* m_fileShare = nullptr;
  CWhiteboard* m_whiteboard = nullptr;
  HWND m_whiteboardFrame = nullptr;
  CWebShare* m_browser = nullptr;
  HWND m_browserFrame = nullptr;
  bool m_joined = false;
  int m_memberId = 0;
  HWND m_window = nullptr;
  HWND m_local = nullptr;
  HWND m_remote = nullptr;
};
