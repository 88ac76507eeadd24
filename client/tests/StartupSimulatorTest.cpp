// conference.exe starting from the launcher's command line: a second
// instance and a command line without all its options are refused with
// their notices and end; a full start against the simulator empties the
// virtual-print folder a crashed run left behind and makes the member's
// folder in it, resets a prompt sound that is gone to the program's own,
// keeps a recording folder of a Chinese name, puts a download folder that is
// gone back to the program's own, and removes the
// virtual-print folder again when the client ends.
#include <afxwin.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "SimulatorTestSupport.h"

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
  return ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                          clientpaths::ProgramFolder().c_str(), &startup, &process) != FALSE;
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

}  // namespace
