// The launcher end to end: ridure.exe in a program folder of its own,
// against the simulator, worked through its real windows by the driver as
// a person would. It also shows what only the running program does: its
// single-instance mutex, and the shared blocks and mutexes under their real
// names as the conference client opens them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ClientProcess.h"
#include "KivSim.h"
#include "LauncherDriver.h"
#include "SharedBlocks.h"
#include "WindowProbe.h"

namespace {

using namespace std::chrono_literals;

std::wstring BinFolder()
{
  wchar_t path[MAX_PATH] = {0};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path);
  return text.substr(0, text.find_last_of(L'\\') + 1);
}

std::wstring Wide(const std::string& text)
{
  return std::wstring(text.begin(), text.end());
}

// The names of the libraries a program or library binds through its import
// table, read from the file (nothing is loaded).
std::vector<std::string> ImportedLibraries(const std::wstring& path)
{
  std::ifstream in(path.c_str(), std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  auto fits = [&](size_t offset, size_t size) { return offset <= image.size() && size <= image.size() - offset; };
  if (!fits(0, sizeof(IMAGE_DOS_HEADER)))
    return names;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
  const size_t ntOffset = static_cast<size_t>(dos->e_lfanew);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || !fits(ntOffset, sizeof(IMAGE_NT_HEADERS64)))
    return names;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + ntOffset);
  if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
    return names;
  const size_t sectionsOffset = ntOffset + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                nt->FileHeader.SizeOfOptionalHeader;
  const WORD sectionCount = nt->FileHeader.NumberOfSections;
  if (!fits(sectionsOffset, sectionCount * sizeof(IMAGE_SECTION_HEADER)))
    return names;
  const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(image.data() + sectionsOffset);
  auto fileOffset = [&](DWORD rva) -> size_t {
    for (WORD i = 0; i < sectionCount; ++i) {
      const IMAGE_SECTION_HEADER& section = sections[i];
      if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.SizeOfRawData)
        return rva - section.VirtualAddress + section.PointerToRawData;
    }
    return image.size();
  };
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (size_t at = fileOffset(imports.VirtualAddress); imports.Size != 0 && fits(at, sizeof(IMAGE_IMPORT_DESCRIPTOR));
       at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image.data() + at);
    if (entry->Name == 0)
      break;
    const size_t name = fileOffset(entry->Name);
    if (!fits(name, 1))
      break;
    const char* text = image.data() + name;
    names.emplace_back(text, ::strnlen(text, image.size() - name));
  }
  return names;
}

// ridure.exe with every library of the build it binds, directly or through
// another library (as an installation's program folder holds them), its
// skins and the stand-in client as "conference.exe", in a folder of its
// own; removed afterwards. Nothing is found through the build folder.
class ProgramFolder
{
public:
  ProgramFolder()
  {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"ridure_e2e_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(m_folder.c_str(), nullptr);
    ::CreateDirectoryW((m_folder + L"skin").c_str(), nullptr);
    const std::wstring bin = BinFolder();
    m_copied = ::CopyFileW((bin + L"ridure.exe").c_str(), (m_folder + L"ridure.exe").c_str(), FALSE) &&
               ::CopyFileW((bin + L"ridure_client_standin.exe").c_str(), (m_folder + L"conference.exe").c_str(),
                           FALSE);
    std::vector<std::wstring> pending = {L"ridure.exe", L"conference.exe"};
    std::set<std::wstring> copied;
    while (m_copied && !pending.empty()) {
      const std::wstring module = pending.back();
      pending.pop_back();
      for (const std::string& name : ImportedLibraries(m_folder + module)) {
        std::wstring library = Wide(name);
        std::transform(library.begin(), library.end(), library.begin(), ::towlower);
        if (copied.count(library) != 0 || ::GetFileAttributesW((bin + library).c_str()) == INVALID_FILE_ATTRIBUTES)
          continue;   // a system library, or done
        m_copied = ::CopyFileW((bin + library).c_str(), (m_folder + library).c_str(), FALSE) != FALSE;
        copied.insert(library);
        pending.push_back(library);
      }
    }
    m_copied = m_copied && copied.count(L"kivprotocol.dll") != 0 && copied.count(L"afx.dll") != 0;
    for (const wchar_t* skin : {L"skin\\login.jpg", L"skin\\conf_list.jpg", L"skin\\bkimage.jpg"})
      m_copied = m_copied && ::CopyFileW((bin + skin).c_str(), (m_folder + skin).c_str(), FALSE);
  }
  ~ProgramFolder()
  {
    for (const std::wstring& sub : {m_folder + L"skin\\", m_folder}) {
      WIN32_FIND_DATAW found;
      HANDLE search = ::FindFirstFileW((sub + L"*").c_str(), &found);
      while (search != INVALID_HANDLE_VALUE) {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          ::DeleteFileW((sub + found.cFileName).c_str());
        if (!::FindNextFileW(search, &found)) {
          ::FindClose(search);
          search = INVALID_HANDLE_VALUE;
        }
      }
      ::RemoveDirectoryW(sub.c_str());
    }
  }
  bool Copied() const { return m_copied; }
  std::wstring Program() const { return m_folder + L"ridure.exe"; }
  const std::wstring& Path() const { return m_folder; }

  // The command lines the stand-in client was started with.
  std::vector<std::string> CommandLines() const
  {
    std::ifstream in((m_folder + L"cmdline.txt").c_str(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
      lines.push_back(line);
    return lines;
  }

private:
  std::wstring m_folder;
  bool m_copied = false;
};

// Polls a condition of another process with a generous deadline.
template <typename Test>
bool WaitUntil(Test test, std::chrono::milliseconds timeout = 20s)
{
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!test()) {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    ::Sleep(50);
  }
  return true;
}

kivsim::SimConfig SampleConfig()
{
  kivsim::SimConfig config;
  config.AddAccount("alice", "alice123", "Alice", 3);
  kivsim::Conference weekly;
  weekly.id = 5;
  weekly.name = "Weekly";
  config.AddConference(weekly);
  kivsim::Conference review;
  review.id = 6;
  review.name = "Project review";
  review.password = "review6";
  review.chairmanPassword = "chair6";
  config.AddConference(review);
  kivsim::MediaServer fast;
  fast.id = 1;
  fast.zone = "Fast";
  fast.mediaPort = 31001;
  config.AddMediaServer(fast);
  return config;
}

class RidureEndToEnd : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_folder.Copied());
    std::string error;
    ASSERT_TRUE(m_sim.Start(SampleConfig(), &error)) << error;
  }
  void TearDown() override
  {
    m_driver.Terminate();
    EXPECT_TRUE(m_sim.ProtocolErrors().empty()) << m_sim.ProtocolErrors().front();
    m_sim.Stop();
  }
  std::string Why(const CLauncherDriver& driver) const
  {
    return windowprobe::Utf8(driver.Error());
  }
  // Starts a launcher that must say that one runs already, answers its box
  // and waits for it to end.
  void ExpectSaysOneRunsAndEnds(CLauncherDriver& driver)
  {
    ASSERT_TRUE(driver.Launch(m_folder.Program())) << Why(driver);
    std::wstring text;
    HWND box = nullptr;
    ASSERT_TRUE(driver.WaitForMessageBox(&text, &box)) << Why(driver);
    EXPECT_EQ(text, L"系统已经运行!");
    ASSERT_TRUE(driver.AnswerMessageBox(box, IDOK)) << Why(driver);
    EXPECT_TRUE(driver.WaitForExit(20000));
  }

  ProgramFolder m_folder;
  kivsim::Simulator m_sim;
  CLauncherDriver m_driver;
};

TEST_F(RidureEndToEnd, LoginListJoinWithPasswordAndExit)
{
  ASSERT_TRUE(m_driver.Launch(m_folder.Program())) << Why(m_driver);
  ASSERT_TRUE(m_driver.FillLogin(Wide(m_sim.ManagerAddress()), L"alice", L"alice123")) << Why(m_driver);
  ASSERT_TRUE(m_driver.PressLogin());
  ASSERT_TRUE(m_driver.WaitForConferenceList()) << Why(m_driver);
  ASSERT_TRUE(WaitUntil([&] { return m_driver.RowCount() == 2; }));
  EXPECT_EQ(m_driver.RowText(0, 1), L"Weekly");
  EXPECT_EQ(m_driver.RowText(1, 0), L"6");
  EXPECT_EQ(m_driver.RowText(1, 1), L"Project review");

  // The blocks for the client, under the names the client opens.
  const SharedBlockNames real;
  uint32_t window = 0;
  std::vector<OnlineUserRecord> users;
  ASSERT_TRUE(WaitUntil([&] { return CSharedBlocks::ReadUsers(real, &window, &users) && window != 0; }));
  EXPECT_EQ(window, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_driver.ListWindow())));
  std::vector<ServerRecord> servers;
  ASSERT_TRUE(WaitUntil([&] { return CSharedBlocks::ReadServers(real, &servers) && servers.size() == 1; }));
  EXPECT_EQ(servers[0].serverId, 1);
  EXPECT_STREQ(servers[0].zone, "Fast");
  EXPECT_TRUE(NamedMutexExists(L"KIV_MTX0"));
  EXPECT_TRUE(NamedMutexExists(L"KIV_MTX1"));
  EXPECT_TRUE(NamedMutexExists(L"launcher.exe"));

  ASSERT_TRUE(m_driver.PickConference(6)) << Why(m_driver);
  ASSERT_TRUE(m_driver.PressJoin());
  ASSERT_TRUE(m_driver.WaitForPasswordDialog()) << Why(m_driver);
  ASSERT_TRUE(m_driver.AnswerPasswordDialog(L"review6")) << Why(m_driver);
  ASSERT_TRUE(WaitUntil([&] { return m_folder.CommandLines().size() == 1; }));
  const std::string line = m_folder.CommandLines()[0];
  EXPECT_NE(line.find(" --usrid 393219 --usrname Alice --confname Project "), std::string::npos) << line;
  EXPECT_NE(line.find(" --chmpswd chair6 "), std::string::npos) << line;

  // The stand-in client ends at once; then the launcher may end.
  ASSERT_TRUE(WaitUntil([] { return !IsProcessRunning(L"conference.exe"); }));
  ASSERT_TRUE(m_driver.ExitLauncher()) << Why(m_driver);
  EXPECT_FALSE(NamedMutexExists(L"launcher.exe"));
  EXPECT_TRUE(m_sim.WaitForEvent(kivsim::EventKind::LoggedOut, kivsim::Side::Manager, 10s).has_value());
}

TEST_F(RidureEndToEnd, ASecondLauncherSaysOneRunsAndEnds)
{
  ASSERT_TRUE(m_driver.Launch(m_folder.Program())) << Why(m_driver);
  ASSERT_TRUE(m_driver.FillLogin(L"127.0.0.1:1", L"alice", L"x")) << Why(m_driver);

  CLauncherDriver second;
  ExpectSaysOneRunsAndEnds(second);

  // The first one runs on, and ends when its login is cancelled.
  EXPECT_TRUE(NamedMutexExists(L"launcher.exe"));
  ASSERT_TRUE(m_driver.CancelLogin()) << Why(m_driver);
  EXPECT_FALSE(NamedMutexExists(L"launcher.exe"));
}

// The instance mutex of a launcher that this one may not open (another
// user's or session's) still says that a launcher runs.
TEST_F(RidureEndToEnd, AMutexItMayNotOpenSaysOneRuns)
{
  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ACL nobody;   // a DACL without entries: no access for anybody
  ASSERT_TRUE(::InitializeAcl(&nobody, sizeof(nobody), ACL_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, &nobody, FALSE));
  SECURITY_ATTRIBUTES attributes = { sizeof(attributes), &descriptor, FALSE };
  std::unique_ptr<void, BOOL (WINAPI*)(HANDLE)> held(
      ::CreateMutexW(&attributes, FALSE, L"launcher.exe"), &::CloseHandle);
  ASSERT_NE(held.get(), nullptr);
  ::SetLastError(ERROR_SUCCESS);
  ASSERT_EQ(::CreateMutexW(nullptr, FALSE, L"launcher.exe"), nullptr);
  ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  ExpectSaysOneRunsAndEnds(m_driver);
}

}  // namespace
