// The demo's unattended run: with the environment variable RIDURE_UNATTENDED
// set, ridure fills in the login window, logs in, selects a conference,
// joins it (answering the password dialog) and ends, pausing between the
// steps so that a script can take screenshots. Each step appends a line to
// the progress file. Not for users: the variable carries a password.
//
//   RIDURE_UNATTENDED="server=127.0.0.1:20001;account=alice;password=...;
//                      conference=6;conference_password=...;pause_ms=2500;
//                      progress=C:\path\progress.txt"
//
// Progress lines: "login", "list", "selected", "password", "joined", "done",
// or "failed <step>" when a step did not come within 20 s.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

class ClaunchDlg;

class CUnattendedRun
{
public:
  struct Settings
  {
    std::wstring server;
    std::wstring account;
    std::wstring password;
    int conference = 0;
    std::wstring conferencePassword;
    unsigned pauseMs = 2500;
    std::wstring progressFile;
  };

  // Null when RIDURE_UNATTENDED is not set or does not parse.
  static std::unique_ptr<CUnattendedRun> FromEnvironment();
  // "key=value;key=value"; false on an unknown key or a missing server,
  // account or password.
  static bool Parse(const std::wstring& text, Settings& settings);

  explicit CUnattendedRun(const Settings& settings);
  ~CUnattendedRun();

  // Drives the login window from a thread timer of the window thread (it
  // fires inside every modal loop of that thread too).
  void Start(ClaunchDlg* dialog);

private:
  enum class Step { FillLogin, PressLogin, WaitList, Select, Join, WaitPassword, PressOk, Joined, Done, Finished };

  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  void Tick();
  void Progress(const char* line);
  void Fail(const char* step);

  Settings m_settings;
  ClaunchDlg* m_dialog = nullptr;
  UINT_PTR m_timer = 0;
  Step m_step = Step::FillLogin;
  DWORD m_stepStart = 0;
  DWORD m_nextAt = 0;
  bool m_passwordExpected = false;
};
