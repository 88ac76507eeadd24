// Helpers of the dialog tests: an engine that records the calls the
// dialogs make, a host window, a per-test configuration file and running
// a modal dialog with a script that acts once it shows.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ClientTestSupport.h"
#include "FakeKIVProtocol.h"
#include "MainFrame.h"

namespace dialogtest {

// Calls as "Name(a,b)" strings, in order.
class DialogEngine : public FakeKIVProtocol
{
public:
  // Every call the fake takes note of is appended here in call order, as "Name(a,b)" or a bare
  // name; tests compare the whole vector or count entries with Count.
  std::vector<std::string> log;
  // Copied out whole by GetMemberList; Member builds entries for it.
  std::list<MemberRecord> members;
  // ApplyForChairman returns chairmanResult and StartRecording returns recordResult, so a test can
  // make either call fail by setting a nonzero value.
  int chairmanResult = 0;
  int recordResult = 0;
  // GetEncoderParameters hands out these values for every member and stream, since it ignores its
  // first two arguments.
  int width = 352, height = 288, frameRate = 15, bitRate = 256;
  bool adaptive = false;
  // SetVideoEngineConfig overwrites this, so a later GetVideoEngineConfig returns whatever the
  // dialog last set.
  VideoEngineConfig config = {};
  std::list<VideoDeviceInfo> devices;
  // GetRecordingDeviceName and GetPlayoutDeviceName copy these with strcpy into the caller's
  // buffer, so each name must fit the buffer the dialog passes.
  std::vector<std::string> recorders;  // UTF-8 names
  std::vector<std::string> players;
  bool echo = true, noise = false, gain = true, vad = false;
  std::list<PString> protocols = {PString("PELCO-D"), PString("PELCO-P")};
  // GetPTZSettings reads these in this order: protocol, port, baud, data, stop, parity.
  int ptz[6] = {1, 0, 6, 3, 0, 0};
  bool ptzRemote = true;
  // The three setters below overwrite these, so a dialog opened again reads back the folders it
  // saved.
  std::string recordingFolder = "C:\\rec", downloadFolder = "C:\\down", promptSound = "C:\\msg.wav";
  ConferenceRecord conference;

  void Note(const char* call) { log.push_back(call); }
  void Note(const std::string& call) { log.push_back(call); }
  template <typename... T>
  void Note(const char* name, T... values)
  {
    std::string text = std::string(name) + "(";
    // Every argument is widened to long long, so bools log as 0 or 1 and negative ints keep their
    // sign; for example, SetVoiceProcessing(true, false, true, false) is logged as
    // "SetVoiceProcessing(1,0,1,0)".
    const long long all[] = {static_cast<long long>(values)...};
    for (size_t i = 0; i < sizeof...(T); ++i)
      text += (i ? "," : "") + std::to_string(all[i]);
    log.push_back(text + ")");
  }
  // Only exact matches count, arguments included: "KickMember(7)" is not counted for "KickMember"
  // or "KickMember(8)".
  int Count(const std::string& call) const
  {
    int n = 0;
    for (const std::string& c : log)
      n += c == call;
    return n;
  }

  int ApplyForChairman(const PString& password) override
  {
    // The password is logged as its char text, so tests can check which password the dialog sent.
    Note(std::string("ApplyForChairman(") + static_cast<const char*>(password) + ")");
    return chairmanResult;
  }
  int GetMemberList(std::list<MemberRecord>& out) override { out = members; return 0; }
  int GetConferenceInfo(ConferenceRecord* info) override { *info = conference; return 0; }
  int InviteMember(int userId, int conferenceId, const PString&) override
  {
    Note("InviteMember", userId, conferenceId);
    return 0;
  }
  int KickMember(int id) override { Note("KickMember", id); return 0; }
  int ApplyForSpeaking(int id) override { Note("ApplyForSpeaking", id); return 0; }
  int CancelSpeaking(int id) override { Note("CancelSpeaking", id); return 0; }
  int RemoveSpeakingRequest(int id) override { Note("RemoveSpeakingRequest", id); return 0; }
  int ApplyDataOperationRight(int id) override { Note("ApplyDataOperationRight", id); return 0; }
  int CancelDataOperationRight(int id) override { Note("CancelDataOperationRight", id); return 0; }
  int RemoveDataOperationRightRequest(int id) override { Note("RemoveDataOperationRightRequest", id); return 0; }
  int StartRecording(int fps, int quality) override { Note("StartRecording", fps, quality); return recordResult; }
  // The out parameters are all written and the call always succeeds.
  int GetEncoderParameters(int, int, int* w, int* h, int* fps, int* kbps, bool* a) override
  {
    *w = width; *h = height; *fps = frameRate; *kbps = bitRate; *a = adaptive;
    return 0;
  }
  int SetEncoderParameters(int id, int stream, int w, int h, int fps, int kbps, bool a) override
  {
    Note("SetEncoderParameters", id, stream, w, h, fps, kbps, a);
    return 0;
  }
  int ControlPTZ(int id, int command) override { Note("ControlPTZ", id, command); return 0; }
  PString GetVersion() override { return PString("2.0.1"); }

  int GetVideoEngineConfig(VideoEngineConfig* out) override { *out = config; return 0; }
  // The call is logged without arguments; tests read the stored value through config.
  int SetVideoEngineConfig(VideoEngineConfig in) override { config = in; Note("SetVideoEngineConfig"); return 0; }
  int GetVideoDeviceList(std::list<VideoDeviceInfo>& out) override { out = devices; return 0; }
  int SetVideoRenderMode(int mode) override { Note("SetVideoRenderMode", mode); return 0; }
  int SetVideoDeinterlace(bool on) override { Note("SetVideoDeinterlace", on); return 0; }
  int GetNumOfRecordingDevices(int* n) override { *n = static_cast<int>(recorders.size()); return 0; }
  int GetNumOfPlayoutDevices(int* n) override { *n = static_cast<int>(players.size()); return 0; }
  // at() throws std::out_of_range when the index is past recorders, instead of reading outside the
  // vector; the third buffer is left untouched.
  int GetRecordingDeviceName(int i, char* name, char*) override { strcpy(name, recorders.at(static_cast<size_t>(i)).c_str()); return 0; }
  int GetPlayoutDeviceName(int i, char* name, char*) override { strcpy(name, players.at(static_cast<size_t>(i)).c_str()); return 0; }
  int SetRecordingDevice(int i) override { Note("SetRecordingDevice", i); return 0; }
  int SetPlayoutDevice(int i) override { Note("SetPlayoutDevice", i); return 0; }
  int GetVoiceProcessing(bool* e, bool* n, bool* g, bool* v) override { *e = echo; *n = noise; *g = gain; *v = vad; return 0; }
  int SetVoiceProcessing(bool e, bool n, bool g, bool v) override { Note("SetVoiceProcessing", e, n, g, v); return 0; }
  int SetAppShareAuditControlRight(bool on) override { Note("SetAppShareAuditControlRight", on); return 0; }
  int SetAppShareShowExtraInfo(bool on) override { Note("SetAppShareShowExtraInfo", on); return 0; }
  int GetPTZSettings(std::list<PString>& names, int* p, int* port, int* baud, int* data, int* stop, int* parity,
                     bool* remote) override
  {
    names = protocols;
    *p = ptz[0]; *port = ptz[1]; *baud = ptz[2]; *data = ptz[3]; *stop = ptz[4]; *parity = ptz[5];
    *remote = ptzRemote;
    return 0;
  }
  int SetPTZSettings(int p, int port, int baud, int data, int stop, int parity, bool remote) override
  {
    Note("SetPTZSettings", p, port, baud, data, stop, parity, remote);
    return 0;
  }
  PString GetRecordingFolder() override { return PString(recordingFolder.c_str()); }
  PString GetDownloadFolder() override { return PString(downloadFolder.c_str()); }
  PString GetSystemPromptSound() override { return PString(promptSound.c_str()); }
  // Each setter stores the PString's char text and then logs a bare name.
  int SetRecordingFolder(const PString& f) override { recordingFolder = static_cast<const char*>(f); Note("SetRecordingFolder"); return 0; }
  int SetDownloadFolder(const PString& f) override { downloadFolder = static_cast<const char*>(f); Note("SetDownloadFolder"); return 0; }
  int SetSystemPromptSound(const PString& f) override { promptSound = static_cast<const char*>(f); Note("SetSystemPromptSound"); return 0; }
  void SetVideoFontColor(int colour) override { Note("SetVideoFontColor", colour); }
  int ShowVideoAdjustDialog(KIVWindowHandle) override { Note("ShowVideoAdjustDialog"); return 0; }
};

// Builds a present member with the given id and name; every other field keeps its default.
inline MemberRecord Member(int id, const char* name)
{
  MemberRecord m;
  m.memberId = id;
  m.name = name;
  m.present = 1;
  return m;
}

// A visible top-level window that keeps what is sent to it.
class Host : public CWnd
{
public:
  // A 200 by 100 visible popup at the screen origin with no parent, so dialogs have a real owner
  // window to post to.
  Host()
  {
    CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr), L"host",
             WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0);
  }
  ~Host() override { DestroyWindow(); }
  // messages holds application-defined messages in arrival order; copyData and copySizes are
  // parallel vectors, one entry per WM_COPYDATA.
  std::vector<UINT> messages;
  std::vector<ULONG_PTR> copyData;
  std::vector<DWORD> copySizes;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    // Only private messages, from WM_USER up to just below WM_APP, are recorded; system traffic
    // such as painting is ignored.
    if (message >= WM_USER && message < 0x8000)
      messages.push_back(message);
    // Only dwData and cbData are kept, because the payload that lpData points to is valid only
    // while this message is handled; answering TRUE tells the sender the data was taken.
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      copyData.push_back(data->dwData);
      copySizes.push_back(data->cbData);
      return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A configuration file of this test alone, removed afterwards.
class TempConfig
{
public:
  // The current gtest test must be running, since its name makes the path; for example, test Foo
  // in process 1234 gets "kivdlg_Foo_1234.ini" in the temp folder.
  TempConfig()
  {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    // The test name is widened byte by byte, which keeps ASCII names as they are.
    m_path = std::wstring(folder) + L"kivdlg_" + std::wstring(info->name(), info->name() + strlen(info->name())) +
             L"_" + std::to_wstring(::GetCurrentProcessId()) + L".ini";
    ::DeleteFileW(m_path.c_str());
    // The wide path is converted to the ANSI code page because PConfig takes a narrow path; all
    // keys go under the PARAMS section.
    config = std::make_unique<PConfig>(PString(AfxWideToMultiByte(m_path.c_str(), CP_ACP).c_str()), "PARAMS");
  }
  ~TempConfig()
  {
    // The PConfig is released before the file is deleted, so the deletion is the last thing done
    // to the file.
    config.reset();
    ::DeleteFileW(m_path.c_str());
  }
  std::unique_ptr<PConfig> config;

private:
  std::wstring m_path;
};

// A configuration of this test alone, given out as the client's settings
// (what the settings dialog and the video windows read) while it lives.
class ScopedSettings
{
public:
  // The previous settings provider is kept so the destructor can put it back.
  ScopedSettings() : m_saved(CMainFrame::SettingsConfiguration)
  {
    // The provider must be a plain function pointer, so the lambda cannot capture; it reaches this
    // object through the static slot instead.
    Current() = &m_config;
    // Once this object is destroyed, the provider returns null rather than a dangling config.
    CMainFrame::SettingsConfiguration = [] { return Current() != nullptr ? Current()->config.get() : nullptr; };
  }
  ~ScopedSettings()
  {
    CMainFrame::SettingsConfiguration = m_saved;
    Current() = nullptr;
  }
  PConfig& Config() { return *m_config.config; }

private:
  // The slot holds one instance, so only one ScopedSettings may live at a time: destroying any of
  // them clears it.
  static TempConfig*& Current()
  {
    static TempConfig* current = nullptr;
    return current;
  }
  TempConfig m_config;
  PConfig* (*m_saved)();
};

// Runs `dialog` modally; `script` runs once, when the dialog shows, and
// must end it (or make it end).
inline INT_PTR RunModal(CDialog& dialog, std::function<void()> script)
{
  // Statics, because the timer callback is a plain function without context; calls to RunModal
  // therefore must not nest.
  static CDialog* s_dialog;
  static std::function<void()> s_script;
  s_dialog = &dialog;
  s_script = std::move(script);
  // A thread timer with no window, fired every 20 ms by whichever message loop runs, here the one
  // inside DoModal.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND window = s_dialog->GetSafeHwnd();
    // The script waits until the dialog's window exists and is visible; it is moved out and
    // cleared before running, so a message box it opens, whose loop fires the timer again, cannot
    // start it a second time.
    if (window != nullptr && ::IsWindowVisible(window) && s_script) {
      std::function<void()> run = std::move(s_script);
      s_script = nullptr;
      run();
    }
  });
  const INT_PTR result = dialog.DoModal();
  ::KillTimer(nullptr, timer);
  // Cleared in case the dialog ended before ever showing, so a stale script cannot run in the next
  // call.
  s_script = nullptr;
  return result;
}

// Sends BN_CLICKED synchronously, with the button's handle, just as a real click reaches the
// dialog, so the handler has finished when Click returns.
inline void Click(CWnd& dialog, int id)
{
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, id)));
}

inline std::wstring ItemText(HWND dialog, int id)
{
  return clienttest::WindowText(::GetDlgItem(dialog, id));
}

inline std::wstring ComboSelection(HWND dialog, int id)
{
  HWND box = ::GetDlgItem(dialog, id);
  const int item = static_cast<int>(::SendMessageW(box, CB_GETCURSEL, 0, 0));
  if (item < 0)
    return L"<none>";
  wchar_t text[256] = {};
  ::SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
  return text;
}

// CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand to run the dialog's
// handler as a user's choice would.
inline void SelectCombo(CWnd& dialog, int id, int item)
{
  HWND box = ::GetDlgItem(dialog.m_hWnd, id);
  ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

}  // namespace dialogtest
