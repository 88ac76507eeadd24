// Drives a running ridure.exe from outside, as a person at the keyboard
// and mouse would: it finds the launcher's windows by their controls, types
// into the fields character by character, clicks the buttons and the rows
// and answers the dialogs and message boxes. Nothing in ridure knows about
// it; the demo (scripts/demo.sh, through ridure_driver.exe) and the
// end-to-end tests use it.
//
// Every wait polls the windows of the launcher's process until the awaited
// window or state shows up, or the step's time-out passes; a failed step
// leaves the reason in Error().
#pragma once

#include <windows.h>

#include <string>

class CLauncherDriver
{
public:
  explicit CLauncherDriver(DWORD stepTimeoutMs = 20000);
  ~CLauncherDriver();   // closes the handles; the process runs on
  CLauncherDriver(const CLauncherDriver&) = delete;
  CLauncherDriver& operator=(const CLauncherDriver&) = delete;

  // Starts the program (its folder as the working folder).
  bool Launch(const std::wstring& program);
  DWORD ProcessId() const { return m_processId; }
  // True with the exit code once the process has ended within the time.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
  // The last resort of a test that failed half way.
  void Terminate();

  // --- The steps a person takes ---------------------------------------------
  // Types the server, the account and the password into the login window.
  bool FillLogin(const std::wstring& server, const std::wstring& account, const std::wstring& password);
  bool PressLogin();
  // The login window's cancel button; waits for the process to end.
  bool CancelLogin();
  // Waits for the conference list window with at least one row.
  bool WaitForConferenceList();
  // Clicks the row of that conference id.
  bool PickConference(int conferenceId);
  bool PressJoin();
  // Waits for the conference password dialog, types the password, presses
  // OK and waits for the dialog to go.
  bool WaitForPasswordDialog();
  bool AnswerPasswordDialog(const std::wstring& password);
  // Waits for the conference client the join started (by its program name)
  // to show a window.
  bool WaitForClientWindow(const std::wstring& exeName = L"conference.exe");
  // Closes that client's main window, as a person does before leaving the
  // launcher, and waits for it to end; nothing to do when none runs.
  bool CloseClient(const std::wstring& exeName = L"conference.exe");
  // Exit button, then "yes" to the question; waits for the process to end.
  bool ExitLauncher();

  // --- What a person sees ------------------------------------------------------
  // A message box of the launcher's process: its text, and the box itself.
  bool WaitForMessageBox(std::wstring* text, HWND* box = nullptr);
  // Presses a button of a message box (IDOK, IDYES, IDNO ...).
  bool AnswerMessageBox(HWND box, int button);
  // The visible texts of the list's row (column by column), for checks.
  std::wstring RowText(int row, int column);
  int RowCount();
  int SelectedRow();

  HWND LoginWindow() const { return m_login; }
  HWND ListWindow() const { return m_list; }
  const std::wstring& Error() const { return m_error; }

private:
  // Polls until test() holds (true) or the step's time-out passes.
  template <typename Test>
  bool WaitFor(Test test, const wchar_t* what);
  bool Fail(const std::wstring& error);
  // A visible top-level window of the process that has a child with that
  // id (and, when given, that window class).
  HWND FindWindowWithChild(int childId, const wchar_t* childClass = nullptr) const;
  static bool TypeInto(HWND edit, const std::wstring& text);
  static void Click(HWND control, POINT clientPoint);
  static void PressButton(HWND button);
  // Runs an item-rectangle or item-text request of the list view through
  // memory of the launcher's process (the list view reads and writes its
  // arguments there).
  bool ListRequest(UINT message, WPARAM wParam, void* data, size_t size);

  DWORD m_stepTimeoutMs;
  HANDLE m_process = nullptr;
  DWORD m_processId = 0;
  HWND m_login = nullptr;
  HWND m_list = nullptr;
  HWND m_rows = nullptr;
  HWND m_password = nullptr;
  std::wstring m_error;
};
