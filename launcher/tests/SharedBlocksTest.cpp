// The shared blocks "MYSHARE" and "SERVERLIST" as the client sees them: a
// second process reads them byte for byte; the expected bytes are laid out
// here from the documented format.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SharedBlocks.h"
#include "StartProgram.h"
#include "TestBlockNames.h"

namespace {

// Returns the running program's folder with its trailing backslash; when the path holds no
// backslash, find_last_of gives npos, npos + 1 wraps to 0, and the result is empty.
std::wstring ProgramFolder()
{
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path);
  return text.substr(0, text.find_last_of(L'\\') + 1);
}

// Runs ridure_blockdump in its own process; the block's first bytes as hex.
std::string DumpInSecondProcess(const std::wstring& block, const std::wstring& mutex, size_t bytes)
{
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // Counts the calls in this process, so that with the process id each dump gets a file name of
  // its own and a later dump never reads an earlier one's output.
  static int counter = 0;
  std::wstring out = std::wstring(temp) + L"ridure_dump_" + std::to_wstring(GetCurrentProcessId()) +
                     L"_" + std::to_wstring(++counter) + L".txt";
  // The helper's arguments are the block name, its mutex name, the number of bytes to dump and the
  // output file; both paths are quoted so that folders with spaces stay one argument.
  std::wstring line = L"\"" + ProgramFolder() + L"ridure_blockdump.exe\" " + block + L" " + mutex +
                      L" " + std::to_wstring(bytes) + L" \"" + out + L"\"";
  // A writable, NUL-terminated copy of the command line, since StartProgram takes a non-const
  // buffer.
  std::vector<wchar_t> text(line.begin(), line.end());
  text.push_back(0);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!kivproc::StartProgram(nullptr, text.data(), 0, &si, &pi))
    return "cannot start ridure_blockdump";
  // The wait is bounded. If the helper is still running after 60 s, GetExitCodeProcess reports
  // STILL_ACTIVE (259), and the test fails with "exit 259" rather than reading a half-written
  // file.
  WaitForSingleObject(pi.hProcess, 60000);
  // Stays 99, a non-zero code, if GetExitCodeProcess fails, so a failure to read the code is never
  // taken for success.
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (code != 0)
    return "ridure_blockdump exit " + std::to_string(code);
  std::ifstream in(out.c_str(), std::ios::binary);
  std::stringstream hex;
  hex << in.rdbuf();
  in.close();
  DeleteFileW(out.c_str());
  return hex.str();
}

// Little-endian 32-bit words and fixed text fields, as the format gives them.
class Bytes
{
public:
  // Appends the lowest byte first, so 0x00012345 becomes 45 23 01 00.
  Bytes& U32(uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
      m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  // Writes exactly field bytes: shorter text is padded with zeros, and text as long as the field
  // has no terminating NUL, as the unterminated-text test needs.
  Bytes& Text(const std::string& text, size_t field)
  {
    for (size_t i = 0; i < field; ++i)
      m_bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
  }
  // Lowercase, two digits per byte, in byte order; the dump helper's output is compared with this
  // string as it stands.
  std::string Hex() const
  {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : m_bytes) {
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    return hex;
  }
  size_t Size() const { return m_bytes.size(); }
  // The bytes as a whole block, zero after them.
  std::vector<uint8_t> Block() const
  {
    std::vector<uint8_t> block(m_bytes);
    // Pads to a full block so that the layout readers may look anywhere within kBlockSize bytes of
    // the buffer.
    block.resize(CSharedBlockLayout::kBlockSize, 0);
    return block;
  }

private:
  std::vector<uint8_t> m_bytes;
};

OnlineUserRecord User(int32_t id, const char* name)
{
  OnlineUserRecord user;
  user.userId = id;
  KIVCopyText(user.name, name);
  return user;
}

ServerRecord Server(int32_t id, const char* zone, const char* address, int32_t probe, int32_t media,
                    int32_t load, std::initializer_list<int32_t> delays)
{
  ServerRecord s;
  std::memset(&s, 0, sizeof(s));
  s.serverId = id;
  KIVCopyText(s.zone, zone);
  KIVCopyText(s.address, address);
  // Distinct values in the two words the prober never sets show where each one lands in the
  // expected bytes.
  s.value3 = 33;
  s.probePort = probe;
  s.mediaPort = media;
  s.value6 = 66;
  s.load = load;
  int i = 0;
  for (int32_t d : delays)
    s.delay[i++] = d;
  return s;
}

TEST(RidureSharedBlocks, UsersBlockAsASecondProcessReadsIt)
{
  SharedBlockNames names = UniqueNames();
  CSharedBlocks blocks(names);
  ASSERT_TRUE(blocks.IsUsersBlockValid());
  // Six UTF-8 bytes that are expected to reach the block unchanged.
  const std::string chinese = "\xE5\xBC\xA0\xE4\xB8\x89";   // "张三" in UTF-8
  blocks.WriteUsers(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00012345)),
                    {User(7, "alice"), User(9, chinese.c_str())});

  Bytes expected;
  // The window handle word, the count, then per user a 4-byte id and a 256-byte name: 260 bytes
  // per entry.
  expected.U32(0x00012345).U32(2).U32(7).Text("alice", 256).U32(9).Text(chinese, 256);
  EXPECT_EQ(DumpInSecondProcess(names.users, names.usersMutex, expected.Size()), expected.Hex());
}

TEST(RidureSharedBlocks, ServersBlockAsASecondProcessReadsIt)
{
  SharedBlockNames names = UniqueNames();
  CSharedBlocks blocks(names);
  ASSERT_TRUE(blocks.IsServersBlockValid());
  blocks.WriteServers({Server(1, "North", "10.0.0.1", 16001, 30001, 3, {41, 42, 43, 44, 0}),
                       Server(2, "South", "10.0.0.2", 16002, 30002, 10, {2000, 2000, 2000, 2000, 2000})});

  Bytes expected;
  // The count, then per server the id (4), zone (1024), address (100), five words (20) and five
  // delays (20): 1168 bytes per entry.
  expected.U32(2);
  expected.U32(1).Text("North", 1024).Text("10.0.0.1", 100).U32(33).U32(16001).U32(30001).U32(66).U32(3)
      .U32(41).U32(42).U32(43).U32(44).U32(0);
  expected.U32(2).Text("South", 1024).Text("10.0.0.2", 100).U32(33).U32(16002).U32(30002).U32(66).U32(10)
      .U32(2000).U32(2000).U32(2000).U32(2000).U32(2000);
  EXPECT_EQ(DumpInSecondProcess(names.servers, names.serversMutex, expected.Size()), expected.Hex());
}

TEST(RidureSharedBlocks, NewBlocksStartWithAZeroFirstWord)
{
  SharedBlockNames names = UniqueNames();
  CSharedBlocks blocks(names);
  // A fresh users block has both the window word and the count at zero; the servers block starts
  // with its count.
  EXPECT_EQ(DumpInSecondProcess(names.users, names.usersMutex, 8), "0000000000000000");
  EXPECT_EQ(DumpInSecondProcess(names.servers, names.serversMutex, 4), "00000000");
}

TEST(RidureSharedBlocks, ListsLongerThanTheBlocksAreCut)
{
  SharedBlockNames names = UniqueNames();
  CSharedBlocks blocks(names);
  std::list<OnlineUserRecord> users;
  // More entries than fit: (0x20000 - 8) / 260 = 504.09 keeps 504 users, and (0x20000 - 4) / 1168
  // = 112.2 keeps 112 servers.
  for (int i = 0; i < 600; ++i)
    users.push_back(User(i + 1, "user-with-a-name"));
  blocks.WriteUsers(nullptr, users);
  std::list<ServerRecord> servers;
  for (int i = 0; i < 130; ++i)
    servers.push_back(Server(i + 1, "zone", "10.0.0.1", 1, 2, 3, {1, 2, 3, 4, 5}));
  blocks.WriteServers(servers);

  uint32_t window = 1;
  std::vector<OnlineUserRecord> readUsers;
  ASSERT_TRUE(CSharedBlocks::ReadUsers(names, &window, &readUsers));
  // Zero because WriteUsers was given a null window handle.
  EXPECT_EQ(window, 0u);
  ASSERT_EQ(readUsers.size(), 504u);
  EXPECT_EQ(readUsers.back().userId, 504);
  std::vector<ServerRecord> readServers;
  ASSERT_TRUE(CSharedBlocks::ReadServers(names, &readServers));
  ASSERT_EQ(readServers.size(), 112u);
  EXPECT_EQ(readServers.back().serverId, 112);

  // Nothing after the last entry that fits: the bytes there are still 0.
  // 8 + 504 * 260 leaves 24 bytes of the 0x20000.
  std::string usersHex = DumpInSecondProcess(names.users, names.usersMutex, 0x20000);
  ASSERT_EQ(usersHex.size(), 2u * 0x20000) << usersHex;
  EXPECT_EQ(usersHex.substr(2 * (8 + 504 * 260)), std::string(2 * 24, '0'));
  std::string serversHex = DumpInSecondProcess(names.servers, names.serversMutex, 0x20000);
  ASSERT_EQ(serversHex.size(), 2u * 0x20000) << serversHex;
  // 4 + 112 * 1168 = 130820, so the last 252 bytes of the block must be zero.
  EXPECT_EQ(serversHex.substr(2 * (4 + 112 * 1168)), std::string(2 * (0x20000 - 4 - 112 * 1168), '0'));
}

// Another program may hold a section of the block's name that is smaller
// than a block: it is neither written nor read past its end (the block is
// then missing, as when it cannot be made).
TEST(RidureSharedBlocks, ASmallerSectionOfTheSameNameIsNeverUsed)
{
  SharedBlockNames names = UniqueNames();
  // 0x1000 bytes, far below the 0x20000 of a block.
  const DWORD small = 0x1000;
  HANDLE foreign = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, small,
                                      names.users.c_str());
  ASSERT_NE(foreign, nullptr);
  uint8_t* foreignView = static_cast<uint8_t*>(MapViewOfFile(foreign, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(foreignView, nullptr);
  const uint32_t owners = 0x77777777;
  // 504 entries would end at byte 8 + 504 * 260 = 131048, well past the 4096 bytes of the foreign
  // section.
  const uint32_t manyUsers = 504;   // a count whose entries lie far past the section
  std::memcpy(foreignView, &owners, sizeof(owners));
  std::memcpy(foreignView + 4, &manyUsers, sizeof(manyUsers));
  {
    CSharedBlocks blocks(names);
    EXPECT_FALSE(blocks.IsUsersBlockValid());
    // Only the users block's name is taken, so the servers block is still made.
    EXPECT_TRUE(blocks.IsServersBlockValid());
    std::list<OnlineUserRecord> users;
    for (int i = 0; i < 504; ++i)
      users.push_back(User(i + 1, "user"));
    blocks.WriteUsers(reinterpret_cast<HWND>(0x1234), users);
    uint32_t window = 0;
    std::vector<OnlineUserRecord> read;
    // Reading by name also refuses the undersized section instead of trusting its count.
    EXPECT_FALSE(CSharedBlocks::ReadUsers(names, &window, &read));
    // The section keeps what its owner wrote.
    uint32_t first = 0;
    std::memcpy(&first, foreignView, sizeof(first));
    EXPECT_EQ(first, owners);
  }
  UnmapViewOfFile(foreignView);
  CloseHandle(foreign);
}

// Any process may write a named block: texts that fill their fields
// without a terminating NUL are cut at the field's last byte when read, and
// counts beyond what a block holds are refused.
TEST(RidureSharedBlocks, ReadTextsAlwaysEndWithinTheirFields)
{
  Bytes users;
  users.U32(0x4321).U32(2).U32(7).Text(std::string(256, 'a'), 256).U32(9).Text("bob", 256);
  uint32_t window = 0;
  std::vector<OnlineUserRecord> readUsers;
  ASSERT_TRUE(CSharedBlockLayout::ReadUsers(users.Block().data(), &window, &readUsers));
  EXPECT_EQ(window, 0x4321u);
  ASSERT_EQ(readUsers.size(), 2u);
  // 256 'a' bytes with no NUL are read back as 255, since the last byte of the field becomes the
  // terminator.
  EXPECT_EQ(std::string(readUsers[0].name), std::string(255, 'a'));
  EXPECT_EQ(readUsers[1].userId, 9);
  EXPECT_STREQ(readUsers[1].name, "bob");

  Bytes servers;
  servers.U32(1).U32(5).Text(std::string(1024, 'z'), 1024).Text(std::string(100, '9'), 100)
      .U32(33).U32(16001).U32(30001).U32(66).U32(3).U32(1).U32(2).U32(3).U32(4).U32(5);
  std::vector<ServerRecord> readServers;
  ASSERT_TRUE(CSharedBlockLayout::ReadServers(servers.Block().data(), &readServers));
  ASSERT_EQ(readServers.size(), 1u);
  // Likewise 1024 and 100 bytes of text shrink to 1023 and 99.
  EXPECT_EQ(std::string(readServers[0].zone), std::string(1023, 'z'));
  EXPECT_EQ(std::string(readServers[0].address), std::string(99, '9'));
  EXPECT_EQ(readServers[0].mediaPort, 30001);
  EXPECT_EQ(readServers[0].delay[4], 5);

  Bytes tooMany;
  // One buffer serves both readers. As a servers block, its first word 113 is one more than the
  // 112 a block holds; as a users block, the first word is the window and the second, 505, is one
  // more than 504.
  tooMany.U32(113).U32(505);
  EXPECT_FALSE(CSharedBlockLayout::ReadUsers(tooMany.Block().data(), &window, &readUsers));
  EXPECT_FALSE(CSharedBlockLayout::ReadServers(tooMany.Block().data(), &readServers));
}

TEST(RidureSharedBlocks, WriterWaitsForTheBlocksMutex)
{
  SharedBlockNames names = UniqueNames();
  CSharedBlocks blocks(names);
  // Takes the users block's mutex by name with no wait, so the writer thread has to block on it.
  HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, names.usersMutex.c_str());
  ASSERT_NE(mutex, nullptr);
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);

  std::atomic<bool> written(false);
  std::thread writer([&] {
    blocks.WriteUsers(nullptr, {User(1, "a")});
    written = true;
  });
  // Gives the writer 300 ms; had it not waited for the mutex, written would already be true.
  Sleep(300);
  EXPECT_FALSE(written.load());
  ReleaseMutex(mutex);
  // Joined before the mutex handle is closed, so the writer has finished with the block before the
  // test ends.
  writer.join();
  EXPECT_TRUE(written.load());
  CloseHandle(mutex);
}

}  // namespace
