/*
 * Drives login and joining without a user when the unattended environment variable holds valid
 * settings. A 200 ms thread timer calls Tick on the window thread. Tick steps a state machine from
 * filling the login dialog, through picking the conference and clicking Join, to answering the
 * conference-password prompt and quitting. A step that waits for a window gives up after 20
 * seconds with a "failed" line and a quit. pause_ms separates the steps, and progress lines go to
 * an optional file.
 */
#include "UnattendedRun.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "ConfListDlg.h"
#include "launchDlg.h"

namespace {

// Steps advance only on ticks, so a pause ends on the first tick at or after it: pause_ms=500
// fires about 600 ms later.
const DWORD kTickMs = 200;
const DWORD kStepTimeoutMs = 20000;

CUnattendedRun* g_run = nullptr;   // the one run of the window thread

// The signed difference survives the tick count wrapping: at = 0xFFFFFF00 and now = 0x100 give
// 0x200, which is due.
bool Due(DWORD at)
{
  return static_cast<LONG>(::GetTickCount() - at) >= 0;
}

struct FindPasswordDialog
{
  HWND found = nullptr;
  static BOOL CALLBACK Visit(HWND window, LPARAM data)
  {
    FindPasswordDialog* self = reinterpret_cast<FindPasswordDialog*>(data);
    // Stops the enumeration at the first visible window that holds the conference-password edit.
    if (::IsWindowVisible(window) && ::GetDlgItem(window, IDC_EDIT_CONF_PASSWORD) != nullptr) {
      self->found = window;
      return FALSE;
    }
    return TRUE;
  }
};

}  // namespace

std::unique_ptr<CUnattendedRun> CUnattendedRun::FromEnvironment()
{
  DWORD length = ::GetEnvironmentVariableW(L"RIDURE_UNATTENDED", nullptr, 0);
  // Null when the variable is unset or Parse rejects it, so normal runs are untouched.
  if (length == 0)
    return nullptr;
  std::vector<wchar_t> text(length + 1, L'\0');
  ::GetEnvironmentVariableW(L"RIDURE_UNATTENDED", text.data(), length + 1);
  Settings settings;
  if (!Parse(text.data(), settings))
    return nullptr;
  return std::unique_ptr<CUnattendedRun>(new CUnattendedRun(settings));
}

// Reads "key=value" pairs separated by ';'. Empty pairs such as a trailing ';' are skipped. A pair
// without '=' or with an unknown key rejects the whole text. Numbers that fail to parse become 0.
// Only the first '=' splits, so "password=a=b" yields "a=b".
bool CUnattendedRun::Parse(const std::wstring& text, Settings& settings)
{
  size_t start = 0;
  // Uses <= so the pair after the last ';' is still read; start passes the size only after it.
  while (start <= text.size()) {
    size_t end = text.find(L';', start);
    if (end == std::wstring::npos)
      end = text.size();
    const std::wstring pair = text.substr(start, end - start);
    start = end + 1;
    if (pair.empty())
      continue;
    const size_t equals = pair.find(L'=');
    if (equals == std::wstring::npos)
      return false;
    const std::wstring key = pair.substr(0, equals);
    const std::wstring value = pair.substr(equals + 1);
    if (key == L"server")
      settings.server = value;
    else if (key == L"account")
      settings.account = value;
    else if (key == L"password")
      settings.password = value;
    else if (key == L"conference")
      settings.conference = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
    else if (key == L"conference_password")
      settings.conferencePassword = value;
    else if (key == L"pause_ms")
      settings.pauseMs = static_cast<unsigned>(std::wcstoul(value.c_str(), nullptr, 10));
    else if (key == L"progress")
      settings.progressFile = value;
    else
      return false;
  }
  return !settings.server.empty() && !settings.account.empty() && !settings.password.empty();
}

CUnattendedRun::CUnattendedRun(const Settings& settings)
  : m_settings(settings)
{
}

CUnattendedRun::~CUnattendedRun()
{
  if (m_timer != 0)
    ::KillTimer(nullptr, m_timer);
  // Cleared so that a tick arriving after destruction does nothing.
  if (g_run == this)
    g_run = nullptr;
}

void CUnattendedRun::Start(ClaunchDlg* dialog)
{
  m_dialog = dialog;
  g_run = this;
  m_step = Step::FillLogin;
  m_stepStart = ::GetTickCount();
  // A windowless thread timer runs its callback from this thread's message loop, where the dialogs
  // live. It carries no context, hence g_run.
  m_timer = ::SetTimer(nullptr, 0, kTickMs, &CUnattendedRun::OnTimer);
}

void CALLBACK CUnattendedRun::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_run != nullptr)
    g_run->Tick();
}

void CUnattendedRun::Progress(const char* line)
{
  if (m_settings.progressFile.empty())
    return;
  // Opened for append and closed for every line, so each line is written out before the next step
  // starts.
  FILE* file = _wfopen(m_settings.progressFile.c_str(), L"ab");
  if (file == nullptr)
    return;
  std::fprintf(file, "%s\n", line);
  std::fclose(file);
}

void CUnattendedRun::Fail(const char* step)
{
  char line[64];
  std::snprintf(line, sizeof(line), "failed %s", step);
  Progress(line);
  // Finished turns the remaining ticks into no-ops while the quit message is handled.
  m_step = Step::Finished;
  ::PostQuitMessage(0);
}

void CUnattendedRun::Tick()
{
  const DWORD now = ::GetTickCount();
  auto next = [&](Step step, DWORD delay) {
    m_step = step;
    m_stepStart = now;
    m_nextAt = now + delay;
  };
  CConfListDlg* list = m_dialog != nullptr ? m_dialog->GetConfListDlg() : nullptr;

  switch (m_step) {
  case Step::FillLogin:
    if (m_dialog == nullptr || m_dialog->m_hWnd == nullptr || !m_dialog->IsWindowVisible()) {
      // The unsigned difference also survives wraparound. The 20 s count from the moment the step
      // was entered.
      if (now - m_stepStart > kStepTimeoutMs)
        Fail("login");
      return;
    }
    m_dialog->SetDlgItemText(IDC_COMBO_SERVER, m_settings.server.c_str());
    m_dialog->SetDlgItemText(IDC_EDIT_ACCOUNT, m_settings.account.c_str());
    m_dialog->SetDlgItemText(IDC_EDIT_PASSWORD, m_settings.password.c_str());
    m_dialog->Invalidate();
    Progress("login");
    next(Step::PressLogin, m_settings.pauseMs);
    return;

  case Step::PressLogin:
    if (!Due(m_nextAt))
      return;
    next(Step::WaitList, 0);
    m_dialog->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_LOGIN, BN_CLICKED), 0);
    return;

  case Step::WaitList:
    if (list == nullptr || list->m_hWnd == nullptr || list->GetConferenceList().GetItemCount() == 0) {
      if (now - m_stepStart > kStepTimeoutMs)
        Fail("list");
      return;
    }
    list->Invalidate();
    Progress("list");
    next(Step::Select, m_settings.pauseMs);
    return;

  case Step::Select: {
    if (!Due(m_nextAt))
      return;
    CListCtrlEx& rows = list->GetConferenceList();
    int found = -1;
    // The item data holds the conference id. When ids repeat, the last matching row wins.
    for (int row = 0; row < rows.GetItemCount(); ++row) {
      if (static_cast<int>(rows.GetItemData(row)) == m_settings.conference)
        found = row;
    }
    if (found < 0) {
      Fail("select");
      return;
    }
    rows.SetFocus();
    rows.SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    rows.EnsureVisible(found, FALSE);
    m_passwordExpected = false;
    // A conference missing from the kept list counts as having no password.
    for (const ConferenceRecord& c : list->GetKeptConferences()) {
      if (c.id == m_settings.conference)
        m_passwordExpected = !c.conferencePassword.IsEmpty();
    }
    Progress("selected");
    next(Step::Join, m_settings.pauseMs);
    return;
  }

  case Step::Join:
    if (!Due(m_nextAt))
      return;
    // The next step is set before the click is posted, so a password wait counts its 20 s from
    // here.
    next(m_passwordExpected ? Step::WaitPassword : Step::Joined, m_settings.pauseMs);
    list->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_JOIN, BN_CLICKED), 0);
    return;

  case Step::WaitPassword: {
    FindPasswordDialog finder;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindPasswordDialog::Visit, reinterpret_cast<LPARAM>(&finder));
    if (finder.found == nullptr) {
      if (now - m_stepStart > kStepTimeoutMs)
        Fail("password");
      return;
    }
    ::SetDlgItemTextW(finder.found, IDC_EDIT_CONF_PASSWORD, m_settings.conferencePassword.c_str());
    Progress("password");
    next(Step::PressOk, m_settings.pauseMs);
    return;
  }

  case Step::PressOk: {
    if (!Due(m_nextAt))
      return;
    FindPasswordDialog finder;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindPasswordDialog::Visit, reinterpret_cast<LPARAM>(&finder));
    // If the prompt has already gone, the run moves on without a click.
    if (finder.found != nullptr)
      ::PostMessageW(finder.found, WM_COMMAND, MAKEWPARAM(IDC_BTN_OK, BN_CLICKED), 0);
    next(Step::Joined, m_settings.pauseMs);
    return;
  }

  case Step::Joined:
    if (!Due(m_nextAt))
      return;
    Progress("joined");
    next(Step::Done, m_settings.pauseMs);
    return;

  case Step::Done:
    if (!Due(m_nextAt))
      return;
    Progress("done");
    m_step = Step::Finished;
    ::PostQuitMessage(0);
    return;

  case Step::Finished:
    return;
  }
}
