// conference.exe starting from the launcher's command line: a second
// instance and a command line without all its options are refused with
// their notices and end; a full start against the simulator empties the
// virtual-print folder a crashed run left behind and makes the member's
// folder in it, resets a prompt sound that is gone to the program's own,
// keeps a recording folder of a Chinese name, puts a download folder that is
// gone back to the program's own, and removes the
// virtual-print folder again when the client ends (not when it was marked
// read-only and hidden meanwhile); the video engine starts
// with the settings of "conference.ini" and the camera named there, or the
// first camera when the named one is not there.
#include <afxwin.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "PatternReader.h"
#include "SimulatorTestSupport.h"
#include "StartProgram.h"
#include "resource.h"

namespace {

using namespace clienttest;
using namespace std::chrono_literals;

using simtest::kAlice;

// The message box the client shows, with its caption and text; answered OK.
struct Box
{
  std::wstring caption, text;
};

BOOL CALLBACK CollectStaticText(HWND child, LPARAM param)
{
  wchar_t name[16] = {};
  ::GetClassNameW(child, name, 16);
  const std::wstring text = WindowText(child);
  if (std::wstring(name) == L"Static" && !text.empty())
    *reinterpret_cast<std::wstring*>(param) += text;
  return TRUE;
}

bool AnswerBox(const PROCESS_INFORMATION& process, Box& box)
{
  HWND found = nullptr;
  if (!PumpUntil([&] {
        found = simtest::FindProcessWindow(process.dwProcessId, [](HWND window) {
          wchar_t name[16] = {};
          ::GetClassNameW(window, name, 16);
          return std::wstring(name) == L"#32770" && ::GetDlgItem(window, IDOK) != nullptr;
        });
        return found != nullptr;
      }, 60000))
    return false;
  box.caption = WindowText(found);
  ::EnumChildWindows(found, &CollectStaticText, reinterpret_cast<LPARAM>(&box.text));
  ::PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(found, IDOK)));
  return true;
}

bool Ends(const PROCESS_INFORMATION& process)
{
  return PumpUntil([&] { return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 60000);
}

bool Start(std::wstring line, PROCESS_INFORMATION& process)
{
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  return kivproc::StartProgram(nullptr, &line[0], 0, &startup, &process, FALSE,
                               clientpaths::ProgramFolder().c_str()) != FALSE;
}

class ClientStart : public simtest::SimulatorTest
{
protected:
  void SetUp() override
  {
    simtest::SimulatorTest::SetUp();
    std::ifstream in(Ini(), std::ios::binary);
    m_hadIni = in.is_open();
    m_saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void TearDown() override
  {
    simtest::EndClient(m_process);
    if (m_hadIni) {
      std::ofstream out(Ini(), std::ios::binary | std::ios::trunc);
      out.write(m_saved.data(), static_cast<std::streamsize>(m_saved.size()));
    } else {
      ::DeleteFileA(Ini().c_str());
    }
    m_sim.Stop();
  }
  static std::string Ini() { return clientpaths::WideToAnsi(clientpaths::ProgramFolder() + L"conference.ini"); }
  // The file is read and written here as bytes: no profile cache of this
  // process stands between the test and the client.
  static std::wstring Setting(const char* key)
  {
    std::ifstream in(Ini(), std::ios::binary);
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (line.compare(0, prefix.size(), prefix) == 0)
        return clientpaths::AnsiToWide(line.substr(prefix.size()).c_str());
    }
    return std::wstring();
  }
  // A configuration of these settings alone.
  static void WriteSettings(const std::vector<std::pair<const char*, std::wstring>>& settings)
  {
    std::ofstream out(Ini(), std::ios::binary | std::ios::trunc);
    out << "[PARAMS]\r\n";
    for (const auto& setting : settings)
      out << setting.first << "=" << clientpaths::WideToAnsi(setting.second) << "\r\n";
  }

  PROCESS_INFORMATION m_process = {};
  std::string m_saved;
  bool m_hadIni = false;
};

TEST_F(ClientStart, AMissingOptionIsRefused)
{
  std::wstring line = simtest::ClientCommandLine(m_sim, kAlice, "Alice");
  line = line.substr(0, line.find(L" --clusterzone"));
  ASSERT_TRUE(Start(line, m_process));
  Box box;
  ASSERT_TRUE(AnswerBox(m_process, box)) << "no notice";
  EXPECT_EQ(box.caption, L"错误");
  EXPECT_EQ(box.text, L"启动参数错误");
  EXPECT_TRUE(Ends(m_process));
  EXPECT_TRUE(m_sim.Members(5).empty());
}

TEST_F(ClientStart, ASecondInstanceIsRefused)
{
  // The first instance's mutex, as a running client holds it.
  HANDLE running = ::CreateMutexW(nullptr, FALSE, L"conference.exe");
  ASSERT_NE(running, nullptr);
  ASSERT_TRUE(Start(simtest::ClientCommandLine(m_sim, kAlice, "Alice"), m_process));
  Box box;
  const bool answered = AnswerBox(m_process, box);
  const bool ended = Ends(m_process);
  ::CloseHandle(running);
  ASSERT_TRUE(answered) << "no notice";
  EXPECT_EQ(box.caption, L"提示");
  EXPECT_EQ(box.text, L"系统已经运行!");
  EXPECT_TRUE(ended);
  EXPECT_TRUE(m_sim.Members(5).empty());
}

TEST_F(ClientStart, FoldersAndThePromptSoundAreSetUpAndTheScratchFolderGoesAtTheEnd)
{
  wchar_t appData[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE);
  const std::wstring scratch = std::wstring(appData) + L"\\kiv\\vprint";
  // Left by a run that crashed: a page image in the member's folder.
  ASSERT_TRUE(clientpaths::MakeFolder(scratch + L"\\3"));
  {
    std::ofstream stale(clientpaths::WideToAnsi(scratch + L"\\3\\65536.jpg"), std::ios::binary);
    stale << "old page";
  }
  // The folder came back with more attributes than the folder one alone.
  ASSERT_NE(MarkFolder(scratch), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  const std::wstring sound = clientpaths::ProgramFolder() + L"sound\\gone.wav";
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  // A recording folder of a Chinese name is kept, read-only and hidden as
  // it is; a download folder that is gone goes back to the program's own.
  const std::wstring recording = std::wstring(temp) + L"客户端测试\\会议录像";
  ASSERT_TRUE(clientpaths::MakeFolder(recording));
  ASSERT_NE(MarkFolder(recording), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  const std::wstring gone = std::wstring(temp) + L"客户端测试\\已删除的下载";
  clientpaths::DeleteFolder(gone);
  WriteSettings({{"virtual_print_folder", scratch}, {"system_prompt_sound", sound}, {"recording_folder", recording},
                 {"download_folder", gone}});

  const HWND frame = simtest::StartClient(simtest::ClientCommandLine(m_sim, kAlice, "Alice"), &m_process, 60000);
  ASSERT_NE(frame, nullptr) << "no client window";
  EXPECT_EQ(Setting("system_prompt_sound"), clientpaths::ProgramFolder() + L"sound\\msg.wav");
  EXPECT_EQ(Setting("recording_folder"), recording);
  EXPECT_EQ(Setting("download_folder"), clientpaths::ProgramFolder() + L"download");
  EXPECT_TRUE(clientpaths::IsFolder(clientpaths::ProgramFolder() + L"download"));
  EXPECT_FALSE(clientpaths::IsFolder(gone));
  EXPECT_EQ(Setting("virtual_print_folder"), scratch);
  // The member's folder comes once the frame is ready.
  EXPECT_TRUE(PumpUntil([&] { return clientpaths::IsFolder(scratch + L"\\3"); }, 30000));
  EXPECT_FALSE(clientpaths::FileExists(scratch + L"\\3\\65536.jpg"));

  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends(m_process));
  EXPECT_FALSE(clientpaths::IsFolder(scratch));
  clientpaths::DeleteFolder(recording);
}

// At exit the scratch folder goes only when it passes the strict folder
// test, its attributes exactly the folder one: one that was marked
// read-only and hidden while the client ran stays with what it holds.
TEST_F(ClientStart, AScratchFolderMarkedWhileTheClientRanStaysAtTheEnd)
{
  wchar_t appData[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE);
  const std::wstring scratch = std::wstring(appData) + L"\\kiv\\vprint";
  WriteSettings({{"virtual_print_folder", scratch}});
  const HWND frame = simtest::StartClient(simtest::ClientCommandLine(m_sim, kAlice, "Alice"), &m_process, 60000);
  ASSERT_NE(frame, nullptr) << "no client window";
  ASSERT_TRUE(PumpUntil([&] { return clientpaths::IsFolder(scratch + L"\\3"); }, 30000));
  {
    std::ofstream page(clientpaths::WideToAnsi(scratch + L"\\3\\65536.jpg"), std::ios::binary);
    page << "page";
  }
  ASSERT_NE(MarkFolder(scratch), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends(m_process));
  EXPECT_TRUE(clientpaths::IsFolder(scratch));
  EXPECT_TRUE(clientpaths::FileExists(scratch + L"\\3\\65536.jpg"));
  clientpaths::DeleteFolder(scratch);
}

// The stand-in video engine's two cameras (LUMATRIX_CAMERAS=2); it adds
// each configuration it is given to the file named by LUMATRIX_LOG.
const char kFirstCamera[] = "Lumatrix test pattern";
const char kSecondCamera[] = "Lumatrix test pattern #2";

struct VideoStartCase
{
  const char* what;
  std::vector<std::pair<const char*, std::wstring>> settings;
  const char* device;  // the camera the engine is started with
  int camera;          // the camera whose picture the own window shows
  int blt, adaptive, ownFlag;
};

// The picture control of the client's own video window, at the foot of its
// control panel.
HWND OwnPicture(HWND panel)
{
  struct Search { HWND panel; HWND found; } search{panel, nullptr};
  ::EnumChildWindows(panel, [](HWND window, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    if (::GetDlgCtrlID(window) != IDC_VIDEO_PICTURE || ::GetParent(::GetParent(window)) != s->panel)
      return TRUE;
    s->found = window;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int CameraShown(HWND picture)
{
  const Pixels p = Capture(picture);
  if (p.width <= 0 || p.height <= 0)
    return 0;
  return lumatrix::ReadCamera(reinterpret_cast<const uint8_t*>(p.rgb.data()), p.width, p.height, p.width * 4);
}

// The first line of the file that begins with `prefix`, without it.
std::string LogLine(const std::string& path, const std::string& prefix)
{
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0)
      return line.substr(prefix.size());
  return std::string();
}

// On a machine with two cameras, the client starts the video engine once,
// given the control panel, the capture and adaptive switches and the
// orientation of "conference.ini", the two streams' fixed sizes and rates,
// and the camera "video_device" names; a camera that is not there gives
// way to the first one listed.
TEST_F(ClientStart, TheVideoEngineStartsWithTheSettingsAndTheCameraNamed)
{
  const VideoStartCase cases[] = {
    {"the second camera, flipped, captured by block transfer, adaptive",
     {{"video_device", clientpaths::AnsiToWide(kSecondCamera)}, {"video_flip", L"1"}, {"appshare_capture_blt", L"1"},
      {"video_network_adaptive", L"1"}},
     kSecondCamera, 2, 1, 1, 0},
    {"an unplugged camera, the switches off",
     {{"video_device", L"Unplugged camera"}, {"video_flip", L"0"}, {"appshare_capture_blt", L"0"},
      {"video_network_adaptive", L"0"}},
     kFirstCamera, 1, 0, 0, 1},
  };
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  const std::string log = std::string(temp) + "client_video_start.log";
  const simtest::ScopedEnvironment cameras(L"LUMATRIX_CAMERAS", L"2");
  const simtest::ScopedEnvironment logged(L"LUMATRIX_LOG", clientpaths::AnsiToWide(log.c_str()));

  for (const VideoStartCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(log.c_str());
    WriteSettings(c.settings);
    const HWND frame = simtest::StartClient(simtest::ClientCommandLine(m_sim, kAlice, "Alice"), &m_process, 60000);
    ASSERT_NE(frame, nullptr) << "no client window";
    HWND panel = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      panel = simtest::ParentOfControl(frame, IDC_PANEL_MEMBERS);
      return panel != nullptr;
    }, 30000)) << "no control panel";
    std::string started;
    ASSERT_TRUE(PumpUntil([&] { return !(started = LogLine(log, "Start: ")).empty(); }, 30000))
        << "the video engine was not started";
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "device=%s; panel=%llx; blt=%d; adaptive=%d; "
                  "stream0=352x288 15fps 256kbps key 45 settings 1 1 flag %d; "
                  "stream1=352x288 10fps 1024kbps key 45 settings 1 1 flag 1",
                  c.device, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(panel)), c.blt, c.adaptive,
                  c.ownFlag);
    EXPECT_EQ(started, expected);

    // The camera started is the one whose picture the own window shows.
    const HWND own = OwnPicture(panel);
    ASSERT_NE(own, nullptr) << "no own video window";
    int shown = 0;
    EXPECT_TRUE(PumpUntil([&] { return (shown = CameraShown(own)) == c.camera; }, 30000))
        << "the own window shows camera " << shown;

    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends(m_process));
    ::CloseHandle(m_process.hProcess);
    ::CloseHandle(m_process.hThread);
    m_process = {};
    // Started once: the engine was given no other configuration.
    std::ifstream in(log, std::ios::binary);
    std::string line, all;
    int lines = 0;
    while (std::getline(in, line)) {
      all += line + "\n";
      ++lines;
    }
    EXPECT_EQ(lines, 1) << all;
  }
  std::remove(log.c_str());
}

}  // namespace
