// Works a running conference client (conference.exe) from outside, as the
// person in front of it would: its member list, the video windows, the chat
// with its face picker, and closing it. It finds the windows by their
// controls; nothing in the client knows about it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WindowProbe.h"

class CClientDriver
{
public:
  // Only clients started from that folder (ends with '\\') are worked.
  explicit CClientDriver(const std::wstring& programFolder, DWORD stepTimeoutMs = 30000);
  ~CClientDriver();
  CClientDriver(const CClientDriver&) = delete;
  CClientDriver& operator=(const CClientDriver&) = delete;

  // Waits for a conference.exe other than 'notThisOne' to show its main
  // window, and takes that client as the one worked.
  bool WaitForFrame(DWORD notThisOne = 0);
  DWORD ProcessId() const { return m_processId; }
  HWND Frame() const { return m_frame; }
  bool Running() const;

  // The member list of the control panel.
  bool WaitForMember(const std::wstring& name);
  bool WaitForMemberGone(const std::wstring& name);
  std::vector<std::wstring> MemberNames();
  // Clicks the video column of that member's row, which opens the
  // member's camera in the video panel.
  bool OpenVideoOf(const std::wstring& name);

  // Video windows showing a picture of the stand-in engine's pattern.
  struct VideoCode
  {
    HWND window;
    uint8_t tag;
    uint16_t counter;
  };
  std::vector<VideoCode> VideoCodes();
  // The code in the own camera's window at the foot of the control panel
  // ("本地视频"); tag 0 while it shows none.
  VideoCode LocalVideoCode();

  // Types the text into the chat's input, picks the face of that index in
  // the face picker and presses Enter; waits until the chat shows the line.
  bool SendChat(const std::wstring& text, int face);
  HWND ControlPanel() const { return m_members != nullptr ? ::GetParent(m_members) : nullptr; }
  HWND ChatDisplay() const { return m_chatDisplay; }
  std::wstring ChatText() const;

  // Carries out a command of the menu bar: the command its pop-up item
  // sends to the bar when the person chooses it.
  bool MenuCommand(UINT id);
  // The first visible top-level window of the client with that caption
  // (its dialogs and message boxes), once it shows; null after the wait.
  HWND WaitForWindow(const std::wstring& caption);
  // The text of a message box of the client (its static text).
  static std::wstring MessageText(HWND box);
  // Presses a button of one of the client's dialogs; posted, because the
  // press may run a modal loop of its own.
  static void Press(HWND dialog, int buttonId);

  // A control of the client's main window, found by its id; null when the
  // window has none (yet).
  HWND Control(int id) const;
  // The window of a module the client hosts in its data tabs, by class.
  HWND ModuleWindow(const wchar_t* windowClass) const;

  // Closes the main window as from its title bar and waits for the end.
  bool Close();
  // Waits for the process to end (a crash ends it too).
  bool WaitForEnd(DWORD timeoutMs);
  HANDLE Process() const { return m_process; }
  // The last resort of a road that failed half way: ends every client
  // started from the program folder.
  void Terminate();

  const std::wstring& Error() const { return m_error; }

private:
  bool Fail(const std::wstring& error);
  bool FindControls();
  HWND MenuBar() const;
  windowprobe::RemoteList Members() const { return windowprobe::RemoteList(m_process, m_members); }

  bool FromOurFolder(DWORD processId) const;

  std::wstring m_programFolder;
  DWORD m_timeoutMs;
  HANDLE m_process = nullptr;
  DWORD m_processId = 0;
  HWND m_frame = nullptr;
  HWND m_members = nullptr;
  HWND m_chat = nullptr;
  HWND m_chatInput = nullptr;
  HWND m_chatDisplay = nullptr;
  std::wstring m_error;
};
