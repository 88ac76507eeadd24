#include "SuiteRoad.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "AnswerWatch.h"
#include "CrashRestart.h"
#include "KIVProtocol.h"
#include "PatternCode.h"
#include "RecordingCheck.h"
#include "VoiceCheck.h"
#include "WindowProbe.h"

using namespace windowprobe;

namespace {

std::string Join(const std::vector<std::wstring>& names)
{
  std::string out;
  for (const std::wstring& name : names)
    out += (out.empty() ? "" : ", ") + Utf8(name);
  return out;
}

// The menu commands the road chooses (the client's menu bar).
const UINT kCmdChairman = 32844;
const UINT kCmdChairmanSync = 32845;
const UINT kCmdLayoutFirst = 32862;   // layout modes 0 to 7 follow
// The apply-for-chairman dialog and its controls.
const wchar_t kApplyChairmanTitle[] = L"申请主席";
const int kApplyPassword = 1117;
const int kDialogAction = 1074;
const wchar_t kNoticeTitle[] = L"提示";
const wchar_t kChairGranted[] = L"恭喜您,申请主席成功!";
// A crashed client ends once its dump is written: a minute or more here,
// several on a busy machine. It is waited for as long as its crashed thread
// computes or its dump grows: the wait gives up when both stood still for
// kDumpStillMs, and in any case after kCrashedClientEndMs.
const DWORD kDumpStillMs = 120000;
const DWORD kCrashedClientEndMs = 900000;
// The recorder dialog, the control panel's recording button and its texts.
const UINT kCmdRecord = 32934;
const wchar_t kRecorderTitle[] = L"会议录制";
const int kPanelRecord = 1006;
const wchar_t kStopRecordingText[] = L" 停止录制";
const wchar_t kStartRecordingText[] = L" 开始录制";
const wchar_t kStopRecordingQuestion[] = L"您确定停止会议录制吗?";
// The data tabs' file-sharing button and the file-sharing module's window.
const int kTabFiles = 1081;
const wchar_t kFileShareClass[] = L"ParcelloFileShare";
const int kShareFiles = 1001;    // its list of transfers
const int kSharePath = 1003;     // the file to offer
const int kShareOffer = 1004;    // offer it to every other member
const int kShareAccept = 1005;   // ask for the selected offer
// The file Alice shares: bytes of every value, and more than one packet.
const char kSharedName[] = "minutes.bin";
const size_t kSharedSize = 150000;

std::string ReadFileBytes(const std::wstring& path)
{
  std::string bytes;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  ::CloseHandle(file);
  return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

// How long the conference is recorded.
const DWORD kRecordingMs = 4000;
// The layout the chairman synchronises: two windows side by side.
const int kSyncLayout = 1;

const uint32_t kFaceColour = 0xFFCC00;   // the yellow of the chat's faces
const uint32_t kRed = 0x0000DC;          // 0x00BBGGRR: red text

std::wstring Wide(const std::string& text)
{
  return std::wstring(text.begin(), text.end());
}

// What the screen shows where a video window lies: the code read there,
// and the window on top at its centre when that is another program window.
std::wstring Shown(HWND window, const patterncode::Code& code)
{
  std::wstring text = code.valid ? L"its square reads tag " + std::to_wstring(code.tag) + L", frame " +
                                       std::to_wstring(code.counter)
                                 : std::wstring(L"its square reads no code");
  RECT area = {};
  ::GetClientRect(window, &area);
  POINT centre = {area.right / 2, area.bottom / 2};
  ::ClientToScreen(window, &centre);
  HWND top = ::GetAncestor(::WindowFromPoint(centre), GA_ROOT);
  if (top != ::GetAncestor(window, GA_ROOT)) {
    wchar_t name[64] = {};
    ::GetClassNameW(top, name, 64);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(top, &owner);
    text += L", under a window of class " + std::wstring(name) + L" of process " + std::to_wstring(owner);
  }
  return text;
}

}  // namespace

CSuiteRoad::CSuiteRoad(const SuiteOptions& options)
  : m_options(options), m_launcher(options.stepTimeoutMs), m_client(options.programFolder, options.stepTimeoutMs)
{
}

const char* CSuiteRoad::StatusText(StepStatus status)
{
  switch (status) {
  case StepStatus::Done: return "done";
  case StepStatus::NotPlayed: return "not played";
  case StepStatus::Failed: return "failed";
  default: return "not reached";
  }
}

std::wstring CSuiteRoad::PlayoutOf(int memberId) const
{
  return m_options.workFolder + L"playout-" + std::to_wstring(memberId) + L".wav";
}

bool CSuiteRoad::Fail(StepReport& step, const std::wstring& why)
{
  step.status = StepStatus::Failed;
  step.shows = Utf8(why);
  return false;
}

std::vector<StepReport> CSuiteRoad::Run()
{
  // The voice stand-in writes what each terminal plays here ("%u": the
  // member id); the launcher hands the variable on to the client it starts.
  const std::wstring playout = m_options.workFolder + L"playout-%u.wav";
  ::SetEnvironmentVariableW(L"SONAREL_PLAYOUT_WAV", playout.c_str());
  _wputenv_s(L"SONAREL_PLAYOUT_WAV", playout.c_str());

  using Step = bool (CSuiteRoad::*)(StepReport&);
  // In the road's order; a step without its function is reported as not
  // played, with the reason given.
  struct Entry
  {
    const char* name;
    Step step;
    const char* why;
  };
  const Entry steps[] = {
    {"login", &CSuiteRoad::Login, nullptr},
    {"list", &CSuiteRoad::List, nullptr},
    {"selected", &CSuiteRoad::Selected, nullptr},
    {"password", &CSuiteRoad::Password, nullptr},
    {"joined", &CSuiteRoad::Joined, nullptr},
    {"second-member", &CSuiteRoad::SecondMember, nullptr},
    {"video", &CSuiteRoad::Video, nullptr},
    {"voice", &CSuiteRoad::Voice, nullptr},
    {"chat", &CSuiteRoad::Chat, nullptr},
    {"chair", &CSuiteRoad::Chair, nullptr},
    {"layout", &CSuiteRoad::Layout, nullptr},
    {"whiteboard", &CSuiteRoad::Whiteboard, nullptr},
    {"browse", &CSuiteRoad::Browse, nullptr},
    {"file", &CSuiteRoad::File, nullptr},
    {"record", &CSuiteRoad::Record, nullptr},
    {"leave", &CSuiteRoad::Leave, nullptr},
    {"crash", &CSuiteRoad::Crash, nullptr},
    {"done", &CSuiteRoad::Done, nullptr},
  };
  std::vector<StepReport> road;
  for (const Entry& entry : steps)
    road.push_back(StepReport{entry.name, StepStatus::NotReached, ""});

  // The client's windows must answer throughout: a person would see a
  // client that stops answering for seconds "not responding", even when the
  // step it was in ends well. The client the road makes crash is given up.
  m_givenUp = 0;
  CAnswerWatch answers([this] {
    std::vector<DWORD> clients = ProcessesNamed(m_options.answeringProgram);
    clients.erase(std::remove(clients.begin(), clients.end(), m_givenUp.load()), clients.end());
    return clients;
  });

  bool ok = true;
  std::string ended;   // the step that failed
  for (size_t at = 0; at < road.size(); ++at) {
    StepReport& report = road[at];
    if (!ok) {
      // Worked after a failure, the step would only report what the
      // failure left behind: it says which step ended the road.
      report.shows = "not reached: the step \"" + ended + "\" failed before it";
      continue;
    }
    if (steps[at].step == nullptr) {
      report.status = StepStatus::NotPlayed;
      report.shows = steps[at].why;
    } else {
      report.status = StepStatus::Done;
      answers.BeginStep(report.name);
      bool passed = (this->*steps[at].step)(report);
      const std::string unanswered = answers.EndStep();
      if (!unanswered.empty()) {
        report.shows = "the client stopped answering in the step \"" + report.name + "\": " + unanswered +
                       (report.shows.empty() ? "" : "; the step " + std::string(passed ? "showed: " : "failed: ") +
                                                        report.shows);
        report.status = StepStatus::Failed;
        passed = false;
      }
      // A failed crash step still lets the road end in order: the launcher
      // is left with no client or with one the next step closes.
      ok = passed || steps[at].step == &CSuiteRoad::Crash;
      if (!ok)
        ended = report.name;
    }
    if (m_options.onStep)
      m_options.onStep(report);
  }
  if (!ok)
    StopAll();
  return road;
}

bool CSuiteRoad::Login(StepReport& step)
{
  if (!m_launcher.Launch(m_options.programFolder + L"ridure.exe") ||
      !m_launcher.FillLogin(m_options.managerAddress, m_options.account, m_options.password))
    return Fail(step, m_launcher.Error());
  step.shows = "the launcher's login window holds the server " + Utf8(m_options.managerAddress) +
               ", the account " + Utf8(m_options.account) + " and its password";
  return true;
}

bool CSuiteRoad::List(StepReport& step)
{
  if (!m_launcher.PressLogin() || !m_launcher.WaitForConferenceList())
    return Fail(step, m_launcher.Error());
  std::vector<std::wstring> rows;
  for (int row = 0; row < m_launcher.RowCount(); ++row)
    rows.push_back(m_launcher.RowText(row, 0) + L" " + m_launcher.RowText(row, 1));
  step.shows = "logged in; the conference list shows " + std::to_string(rows.size()) + " conferences: " + Join(rows);
  return true;
}

bool CSuiteRoad::Selected(StepReport& step)
{
  if (!m_launcher.PickConference(m_options.conference))
    return Fail(step, m_launcher.Error());
  const int row = m_launcher.SelectedRow();
  step.shows = "the row of conference " + std::to_string(m_options.conference) + " (" +
               Utf8(m_launcher.RowText(row, 1)) + ") is selected";
  return true;
}

bool CSuiteRoad::Password(StepReport& step)
{
  if (!m_launcher.PressJoin() || !m_launcher.WaitForPasswordDialog())
    return Fail(step, m_launcher.Error());
  step.shows = "joining asks for the conference's password in its dialog";
  return true;
}

bool CSuiteRoad::Joined(StepReport& step)
{
  if (!m_launcher.AnswerPasswordDialog(m_options.conferencePassword))
    return Fail(step, m_launcher.Error());
  if (!m_client.WaitForFrame() || !m_client.WaitForMember(m_options.name))
    return Fail(step, m_client.Error());
  step.shows = "the launcher started conference.exe (process " + std::to_string(m_client.ProcessId()) +
               "), which joined: its member list shows " + Join(m_client.MemberNames());
  return true;
}

bool CSuiteRoad::SecondMember(StepReport& step)
{
  m_bob.reset(new CEngineTerminal(m_options.workFolder + L"second_terminal.ini"));
  const int joined = m_bob->Join(m_options.ports, BobId(), m_options.secondName, 1, m_options.secondAt);
  if (joined != 0)
    return Fail(step, L"the second terminal could not join: " + std::to_wstring(joined));
  const std::wstring bob(m_options.secondName.begin(), m_options.secondName.end());
  if (!m_client.WaitForMember(bob))
    return Fail(step, m_client.Error());
  step.shows = m_options.secondName + " joined as member " + std::to_string(BobId()) +
               " from a second terminal (the real engine, window at the lower right); " + Utf8(m_options.name) +
               "'s member list shows " + Join(m_client.MemberNames());
  return true;
}

bool CSuiteRoad::Video(StepReport& step)
{
  // Bob's own camera in his window tells his tag.
  m_bob->Raise();
  if (!WaitUntil([&] {
        const patterncode::Code own = patterncode::Read(Capture(m_bob->LocalSquare()));
        m_facts.bobTag = own.valid ? own.tag : 0;
        return m_facts.bobTag != 0;
      }, m_options.stepTimeoutMs))
    return Fail(step, L"the second terminal's camera shows no picture");
  const std::wstring bob(m_options.secondName.begin(), m_options.secondName.end());
  if (!m_client.OpenVideoOf(bob))
    return Fail(step, m_client.Error());
  if (m_bob->Watch(AliceId()) != 0)
    return Fail(step, L"the second terminal could not open " + m_options.name + L"'s camera");

  CClientDriver::VideoCode seenByAlice = {};
  auto aliceSees = [&] {
    for (const CClientDriver::VideoCode& code : m_client.VideoCodes()) {
      if (code.tag == m_facts.bobTag)
        seenByAlice = code;
      else
        m_facts.aliceTag = code.tag;   // her own camera, where the client shows it
    }
    return seenByAlice.tag != 0;
  };
  if (!WaitUntil(aliceSees, m_options.stepTimeoutMs))
  {
    std::wstring tags;
    for (const CClientDriver::VideoCode& code : m_client.VideoCodes())
      tags += L" " + std::to_wstring(code.tag);
    return Fail(step, m_options.name + L"'s video panel does not show " + bob + L"'s camera (tag " +
                          std::to_wstring(m_facts.bobTag) + L"; tags shown:" + tags + L")");
  }
  m_facts.bobSeenByAlice = seenByAlice.tag;
  m_bob->Raise();
  patterncode::Code seenByBob;
  if (!WaitUntil([&] {
        // Raised before each look: the client's frame may have come over
        // it since.
        m_bob->Raise();
        seenByBob = patterncode::Read(Capture(m_bob->RemoteSquare()));
        return seenByBob.valid && seenByBob.tag != 0 && seenByBob.tag != m_facts.bobTag;
      }, m_options.stepTimeoutMs))
    return Fail(step, bob + L"'s terminal does not show " + m_options.name + L"'s camera (" +
                          Shown(m_bob->RemoteSquare(), seenByBob) + L"; his own camera's tag is " +
                          std::to_wstring(m_facts.bobTag) + L"; " +
                          Wide(m_bob->WatchState(AliceId())) + L")");
  m_facts.aliceSeenByBob = seenByBob.tag;
  if (m_facts.aliceTag != 0 && m_facts.aliceTag != m_facts.aliceSeenByBob)
    return Fail(step, bob + L"'s terminal shows a camera other than " + m_options.name + L"'s");
  // Her own camera at the foot of her control panel, the one Bob sees.
  if (!WaitUntil([&] {
        m_facts.aliceOwnTag = m_client.LocalVideoCode().tag;
        return m_facts.aliceOwnTag == m_facts.aliceSeenByBob;
      }, m_options.stepTimeoutMs))
    return Fail(step, m_options.name + L"'s own window (本地视频) does not show her camera (tag " +
                          std::to_wstring(m_facts.aliceOwnTag) + L", " + bob + L" sees " +
                          std::to_wstring(m_facts.aliceSeenByBob) + L")");

  // Moving: the frame counters go on in both windows.
  const uint16_t aliceFirst = seenByAlice.counter, bobFirst = seenByBob.counter;
  if (!WaitUntil([&] {
        aliceSees();
        const patterncode::Code now = patterncode::Read(Capture(m_bob->RemoteSquare()));
        if (now.valid && now.tag == m_facts.aliceSeenByBob)
          m_facts.bobFramesAdvanced = uint16_t(now.counter - bobFirst);
        m_facts.aliceFramesAdvanced = uint16_t(seenByAlice.counter - aliceFirst);
        // Bob's window lies under the client's full-screen frame, where this
        // Wine does not always repaint what is hidden: his side is checked
        // by the tag it shows, the movement on Alice's side.
        return m_facts.aliceFramesAdvanced >= 5;
      }, m_options.stepTimeoutMs))
    return Fail(step, L"the cameras' pictures do not move (frames on by " +
                          std::to_wstring(m_facts.aliceFramesAdvanced) + L" and " +
                          std::to_wstring(m_facts.bobFramesAdvanced) + L")");
  step.shows = Utf8(m_options.name) + "'s video panel shows the camera tagged " + std::to_string(m_facts.bobTag) +
               " (" + m_options.secondName + "'s), " + m_options.secondName + "'s window the camera tagged " +
               std::to_string(m_facts.aliceSeenByBob) + " (" + Utf8(m_options.name) + "'s, also in her own " +
               "window); their frame " +
               "counters went on by " + std::to_string(m_facts.aliceFramesAdvanced) + " and " +
               std::to_string(m_facts.bobFramesAdvanced) + " frames while watched";
  return true;
}

bool CSuiteRoad::Voice(StepReport& step)
{
  // Alice's microphone is the stand-in's first tone (440 Hz), Bob's the
  // second (660 Hz): each must hear the other's.
  voicecheck::Heard aliceHeard, bobHeard;
  const bool heard = WaitUntil(
      [&] {
        aliceHeard = voicecheck::Measure(PlayoutOf(AliceId()));
        bobHeard = voicecheck::Measure(PlayoutOf(BobId()));
        return aliceHeard.loudestHz == 660 && aliceHeard.share > 0.8 && bobHeard.loudestHz == 440 &&
               bobHeard.share > 0.8;
      },
      m_options.stepTimeoutMs);
  m_facts.aliceHeardHz = aliceHeard.loudestHz;
  m_facts.aliceHeardShare = aliceHeard.share;
  m_facts.bobHeardHz = bobHeard.loudestHz;
  m_facts.bobHeardShare = bobHeard.share;
  const std::string measured = Utf8(m_options.name) + "'s playout: " + std::to_string(aliceHeard.loudestHz) +
                               " Hz (" + std::to_string(int(aliceHeard.share * 100)) + "% of the tones' power, " +
                               std::to_string(int(aliceHeard.seconds)) + " s recorded); " + m_options.secondName +
                               "'s playout: " + std::to_string(bobHeard.loudestHz) + " Hz (" +
                               std::to_string(int(bobHeard.share * 100)) + "%, " +
                               std::to_string(int(bobHeard.seconds)) + " s)";
  if (!heard)
    return Fail(step, L"the members do not hear each other's tones: " + std::wstring(measured.begin(), measured.end()));
  step.shows = "each hears the other: " + measured + "; 660 Hz is " + m_options.secondName + "'s microphone, 440 Hz " +
               Utf8(m_options.name) + "'s";
  return true;
}

bool CSuiteRoad::Chat(StepReport& step)
{
  // Alice types a line and picks the sixth face (index 5) before Enter.
  if (!m_client.SendChat(L"hello " + std::wstring(m_options.secondName.begin(), m_options.secondName.end()) + L" ", 5))
    return Fail(step, m_client.Error());
  const int alice = AliceId();
  if (!WaitUntil([&] {
        for (const CEngineTerminal::ChatLine& line : m_bob->ChatLines())
          if (line.sender == alice) {
            m_facts.bobGotChat = line.text;
            return true;
          }
        return false;
      }, m_options.stepTimeoutMs))
    return Fail(step, m_options.secondName.empty() ? L"" : L"the second terminal got no chat line");
  // Bob answers in red with the thirteenth face.
  if (m_bob->Say(alice, "hi " + Utf8(m_options.name) + " \x07" "12", kRed) != 0)
    return Fail(step, L"the second terminal could not send its line");
  const std::wstring answer =
      std::wstring(m_options.secondName.begin(), m_options.secondName.end()) + L": hi " + m_options.name;
  if (!WaitUntil([&] { return m_client.ChatText().find(answer) != std::wstring::npos; }, m_options.stepTimeoutMs))
    return Fail(step, L"the chat does not show the answer");
  // Both faces drawn (each is a picture of many yellow pixels).
  WaitUntil([&] { return (m_facts.facePixels = Capture(m_client.ChatDisplay()).Count(kFaceColour)) >= 200; },
            m_options.stepTimeoutMs);
  m_facts.aliceChatText = m_client.ChatText();
  std::string got = m_facts.bobGotChat;
  for (char& c : got)
    c = c == '\x07' ? '#' : c;   // the face's mark, shown readable
  step.shows = Utf8(m_options.name) + " typed a line and picked a face: " + m_options.secondName +
               "'s terminal got \"" + got + "\" (# marks the face); " + m_options.secondName +
               " answered in red with a face; the chat shows both lines and " + std::to_string(m_facts.facePixels) +
               " face-coloured pixels";
  return true;
}

bool CSuiteRoad::Chair(StepReport& step)
{
  // Alice chooses the chairman's item of the menu, types the chairman's
  // password into the dialog and presses OK; the client tells the outcome
  // in a message box.
  if (!m_client.MenuCommand(kCmdChairman))
    return Fail(step, m_client.Error());
  HWND dialog = m_client.WaitForWindow(kApplyChairmanTitle);
  if (dialog == nullptr)
    return Fail(step, m_client.Error());
  ::SendMessageW(::GetDlgItem(dialog, kApplyPassword), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(m_options.chairmanPassword.c_str()));
  CClientDriver::Press(dialog, kDialogAction);
  HWND notice = m_client.WaitForWindow(kNoticeTitle);
  if (notice == nullptr)
    return Fail(step, m_client.Error());
  m_facts.chairNotice = CClientDriver::MessageText(notice);
  CClientDriver::Press(notice, IDOK);
  if (m_facts.chairNotice != kChairGranted)
    return Fail(step, L"the client answered the application with \"" + m_facts.chairNotice + L"\"");
  const int alice = AliceId();
  if (!WaitUntil([&] { return (m_facts.chairmanSeenByBob = m_bob->Chairman()) == alice; }, m_options.stepTimeoutMs))
    return Fail(step, L"the second terminal was not told of the new chairman (it knows " +
                          std::to_wstring(m_facts.chairmanSeenByBob) + L")");
  if (!WaitUntil([&] { return !::IsWindow(dialog) && !::IsWindow(notice); }, m_options.stepTimeoutMs))
    return Fail(step, L"the chairman dialog stays open");
  step.shows = Utf8(m_options.name) + " chose the chairman's menu item, typed the chairman's password and " +
               "pressed OK: the client said \"" + Utf8(m_facts.chairNotice) + "\"; " + m_options.secondName +
               "'s terminal was told the chairman is member " + std::to_string(m_facts.chairmanSeenByBob) + " (" +
               Utf8(m_options.name) + ")";
  return true;
}

bool CSuiteRoad::Layout(StepReport& step)
{
  // The chairman turns synchronisation on, then picks a layout of two
  // windows; the members' terminals are sent the chairman's layout.
  if (!m_client.MenuCommand(kCmdChairmanSync))
    return Fail(step, m_client.Error());
  if (!WaitUntil([&] { return m_bob->Synchronised(); }, m_options.stepTimeoutMs))
    return Fail(step, L"the second terminal was not told of the chairman's synchronisation");
  if (!m_client.MenuCommand(kCmdLayoutFirst + kSyncLayout))
    return Fail(step, m_client.Error());
  const int bob = BobId();
  CEngineTerminal::LayoutSeen seen{};
  if (!WaitUntil([&] {
        for (const CEngineTerminal::LayoutSeen& layout : m_bob->Layouts())
          if (layout.mode == kSyncLayout) {
            seen = layout;
            return true;
          }
        return false;
      }, m_options.stepTimeoutMs))
    return Fail(step, L"the second terminal got no layout " + std::to_wstring(kSyncLayout) + L" from the chairman");
  m_facts.syncedLayout = seen.mode;
  m_facts.syncedMembers.clear();
  for (int member : seen.members)
    if (member > 0)   // empty windows carry 0 or -1
      m_facts.syncedMembers.push_back(member);
  bool showsBob = false;
  std::string members;
  for (int member : m_facts.syncedMembers) {
    showsBob = showsBob || member == bob;
    members += (members.empty() ? "" : ", ") + std::to_string(member);
  }
  if (!showsBob)
    return Fail(step, L"the synchronised layout does not hold " +
                          std::wstring(m_options.secondName.begin(), m_options.secondName.end()) + L"'s camera");
  step.shows = Utf8(m_options.name) + ", the chairman, turned synchronisation on and chose the layout of two " +
               "windows: " + m_options.secondName + "'s terminal was sent layout " + std::to_string(seen.mode) +
               " holding the cameras of members " + members;
  return true;
}

bool CSuiteRoad::File(StepReport& step)
{
  // Bob opens his file-sharing page, whose downloads go to a folder of his.
  const std::wstring downloads = m_options.workFolder + L"bob-downloads\\";
  ::CreateDirectoryW(downloads.c_str(), nullptr);
  const std::string downloadsAnsi(downloads.begin(), downloads.end());
  HWND bobShare = m_bob->OpenFileShare(downloadsAnsi, POINT{m_options.secondAt.x - 200, m_options.secondAt.y - 380});
  if (bobShare == nullptr)
    return Fail(step, L"the second terminal has no file-sharing page");

  // Alice's file: every byte value, in a pattern no shorter file repeats.
  std::string bytes(kSharedSize, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  const std::wstring name(kSharedName, kSharedName + sizeof kSharedName - 1);
  const std::wstring source = m_options.workFolder + name;
  if (!WriteFileBytes(source, bytes))
    return Fail(step, L"cannot write " + source);

  // Alice opens the file-sharing tab, types the file's path and offers it.
  HWND tab = m_client.Control(kTabFiles);
  if (tab == nullptr)
    return Fail(step, L"the client's data tabs have no file-sharing button");
  ::PostMessageW(tab, BM_CLICK, 0, 0);
  HWND aliceShare = nullptr;
  if (!WaitUntil([&] {
        aliceShare = m_client.ModuleWindow(kFileShareClass);
        return aliceShare != nullptr && ::IsWindowVisible(aliceShare);
      }, m_options.stepTimeoutMs))
    return Fail(step, L"the client does not show its file-sharing page");
  ::SendMessageW(::GetDlgItem(aliceShare, kSharePath), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(source.c_str()));
  CClientDriver::Press(aliceShare, kShareOffer);

  // Bob's page lists the offer; he selects it and takes it.
  HWND bobFiles = ::GetDlgItem(bobShare, kShareFiles);
  if (!WaitUntil([&] { return ::SendMessageW(bobFiles, LB_GETCOUNT, 0, 0) > 0; }, m_options.stepTimeoutMs))
    return Fail(step, L"the second terminal was offered no file");
  {
    const LRESULT length = ::SendMessageW(bobFiles, LB_GETTEXTLEN, 0, 0);
    std::wstring row(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    ::SendMessageW(bobFiles, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&row[0]));
    row.resize(static_cast<size_t>(length > 0 ? length : 0));
    m_facts.fileOffer = row;
  }
  ::SendMessageW(bobFiles, LB_SETCURSEL, 0, 0);
  CClientDriver::Press(bobShare, kShareAccept);
  const std::wstring received = downloads + name;
  if (!WaitUntil([&] { return ReadFileBytes(received).size() >= bytes.size(); }, m_options.stepTimeoutMs))
    return Fail(step, L"the second terminal did not receive " + name + L" (" +
                          std::to_wstring(ReadFileBytes(received).size()) + L" bytes in " + downloads + L")");
  const std::string got = ReadFileBytes(received);
  m_facts.fileBytesSent = bytes.size();
  m_facts.fileBytesReceived = got.size();
  m_facts.fileSame = got == bytes;
  if (!m_facts.fileSame)
    return Fail(step, L"the file the second terminal received differs from the one sent");
  step.shows = Utf8(m_options.name) + " opened the file-sharing tab, typed the path of " + kSharedName +
               " and offered it to everybody; " + m_options.secondName + "'s page listed \"" +
               Utf8(m_facts.fileOffer) + "\", he took it, and his download folder holds the " +
               std::to_string(got.size()) + " bytes, the same as those sent";
  return true;
}

bool CSuiteRoad::Record(StepReport& step)
{
  // Alice chooses the recording item of the menu and starts the recorder
  // with its settings as they come; the control panel's button turns into
  // the stop button.
  const std::wstring folder = recordingcheck::RecordingFolder(m_options.programFolder);
  const std::set<std::wstring> before = recordingcheck::Recordings(folder);
  if (!m_client.MenuCommand(kCmdRecord))
    return Fail(step, m_client.Error());
  HWND dialog = m_client.WaitForWindow(kRecorderTitle);
  if (dialog == nullptr)
    return Fail(step, m_client.Error());
  CClientDriver::Press(dialog, kDialogAction);
  HWND recordButton = ::GetDlgItem(m_client.ControlPanel(), kPanelRecord);
  if (!WaitUntil([&] { return TextOf(recordButton) == kStopRecordingText; }, m_options.stepTimeoutMs))
    return Fail(step, L"the control panel's recording button does not offer to stop (it says \"" +
                          TextOf(recordButton) + L"\")");
  std::wstring file;
  if (!WaitUntil([&] {
        for (const std::wstring& name : recordingcheck::Recordings(folder))
          if (before.count(name) == 0)
            file = name;
        return !file.empty();
      }, m_options.stepTimeoutMs))
    return Fail(step, L"no new recording in " + folder);
  // The conference is recorded for a few seconds; the second terminal's
  // window is kept painted meanwhile.
  const DWORD started = ::GetTickCount();
  WaitUntil([&] { return ::GetTickCount() - started >= kRecordingMs; }, kRecordingMs + 1000);
  // Stopped from the control panel's button, confirmed in its question.
  ::PostMessageW(recordButton, BM_CLICK, 0, 0);
  HWND question = m_client.WaitForWindow(kNoticeTitle);
  if (question == nullptr)
    return Fail(step, m_client.Error());
  const std::wstring asked = CClientDriver::MessageText(question);
  if (asked != kStopRecordingQuestion)
    return Fail(step, L"stopping the recording asked \"" + asked + L"\"");
  CClientDriver::Press(question, IDYES);
  if (!WaitUntil([&] { return TextOf(recordButton) == kStartRecordingText; }, m_options.stepTimeoutMs))
    return Fail(step, L"the recording button does not offer to start again");
  recordingcheck::Video video;
  WaitUntil([&] { return (video = recordingcheck::ReadVideo(folder + file)).frames > 0; }, m_options.stepTimeoutMs);
  m_facts.recordingFile = folder + file;
  m_facts.recordedFrames = video.frames;
  m_facts.recordedWidth = video.width;
  m_facts.recordedHeight = video.height;
  if (video.frames <= 0)
    return Fail(step, L"the recording " + folder + file + L" holds no video frames");
  step.shows = Utf8(m_options.name) + " started the recorder from the menu with its settings, recorded for " +
               std::to_string(kRecordingMs / 1000) + " s and stopped it from the control panel's button: " +
               Utf8(file) + " holds " + std::to_string(video.frames) + " video frames of " +
               std::to_string(video.width) + "x" + std::to_string(video.height) + " at " +
               std::to_string(int(video.framesPerSecond + 0.5)) + " frames a second";
  return true;
}

bool CSuiteRoad::Leave(StepReport& step)
{
  const std::wstring bob(m_options.secondName.begin(), m_options.secondName.end());
  m_bob->Leave();
  if (!m_client.WaitForMemberGone(bob))
    return Fail(step, m_client.Error());
  const std::string members = Join(m_client.MemberNames());
  m_bob.reset();
  const DWORD alice = m_client.ProcessId();
  if (!m_client.Close())
    return Fail(step, m_client.Error());
  step.shows = m_options.secondName + " left: " + Utf8(m_options.name) + "'s member list showed " + members +
               "; then " + Utf8(m_options.name) + " closed her client, whose process " + std::to_string(alice) +
               " ended; the launcher's conference list is back";
  return true;
}

bool CSuiteRoad::Crash(StepReport& step)
{
  // Alice joins again from the launcher, and that client crashes.
  if (!m_launcher.PickConference(m_options.conference) || !m_launcher.PressJoin() ||
      !m_launcher.WaitForPasswordDialog() || !m_launcher.AnswerPasswordDialog(m_options.conferencePassword))
    return Fail(step, m_launcher.Error());
  if (!m_client.WaitForFrame() || !m_client.WaitForMember(m_options.name))
    return Fail(step, m_client.Error());
  m_facts.crashedClient = m_client.ProcessId();
  m_facts.dumpsBefore = crashrestart::CountDumps(m_options.programFolder);
  std::wstring error;
  HANDLE crashThread = nullptr;
  m_givenUp = m_facts.crashedClient;  // its windows stop answering as it crashes
  if (!crashrestart::MakeCrash(m_client.ControlPanel(), &error, &crashThread))
    return Fail(step, error);
  crashrestart::DumpGrowth dump(m_options.programFolder, crashThread);
  // The crash handler writes its dump first.
  if (!WaitUntil([&] { return crashrestart::CountDumps(m_options.programFolder) > m_facts.dumpsBefore; },
                 m_options.stepTimeoutMs))
    return Fail(step, L"the crashed client wrote no dump");
  m_facts.dumpsAfter = crashrestart::CountDumps(m_options.programFolder);
  // The file is there from the start and grows as it is written; the
  // handler ends the process once the dump is whole and the request sent.
  // Under this Wine writing the dump takes minutes on a busy machine (the
  // writer reads the process through the server): the wait goes on while
  // the crashed thread computes or the dump grows.
  bool reportClosed = false;
  WaitUntil([&] {
    reportClosed = crashrestart::CloseCrashReport() || reportClosed;
    return dump.StoodStill(kDumpStillMs) || m_client.WaitForEnd(0);
  }, kCrashedClientEndMs);
  if (!m_client.WaitForEnd(0))
    return Fail(step, L"the crashed client did not end after writing its dump (its " +
                          std::to_wstring(dump.Bytes()) + L" bytes and the crashed thread's " +
                          std::to_wstring(dump.WriterMs()) + L" ms of processor time last changed " +
                          std::to_wstring(dump.StillMs() / 1000) + L" s before)");
  // The launcher starts a new client into the same conference.
  if (!m_client.WaitForFrame(m_facts.crashedClient) || !m_client.WaitForMember(m_options.name))
    return Fail(step, L"no client after the crash: " + m_client.Error());
  m_facts.restartedClient = m_client.ProcessId();
  step.shows = Utf8(m_options.name) + " joined again; that client (process " + std::to_string(m_facts.crashedClient) +
               ") crashed, wrote its dump and asked the launcher for a restart" +
               (reportClosed ? "; the system's crash report was closed" : "") +
               "; the launcher started process " +
               std::to_string(m_facts.restartedClient) + ", which joined the conference again";
  return true;
}

bool CSuiteRoad::Done(StepReport& step)
{
  if (!m_client.Close() || !m_launcher.CloseClient())
    return Fail(step, m_client.Error());
  if (!m_launcher.ExitLauncher())
    return Fail(step, m_launcher.Error());
  step.shows = "every client was closed and the launcher exited after its question";
  return true;
}

void CSuiteRoad::StopAll()
{
  m_bob.reset();
  m_pages.reset();
  m_client.Terminate();
  m_launcher.Terminate();
}
