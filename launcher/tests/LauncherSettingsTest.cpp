// The launcher's keys of "conference.ini": the five remembered servers, the
// account and the remembered password (never in the clear).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "LauncherSettings.h"
#include "PasswordProtection.h"

namespace {

// A fresh configuration file of this test, unique under parallel runs.
class TempIni
{
public:
  // The process id and a per-process counter keep file names apart, both between parallel test
  // processes and between several TempIni objects in one test. The delete removes any file left by
  // an earlier run with the same id, so each test starts with no file at all.
  TempIni()
  {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    static int counter = 0;
    m_path = std::string(folder) + "ridure_settings_" + std::to_string(GetCurrentProcessId()) +
             "_" + std::to_string(++counter) + ".ini";
    DeleteFileA(m_path.c_str());
  }
  ~TempIni() { DeleteFileA(m_path.c_str()); }
  const std::string& Path() const { return m_path; }
  // Reads the raw bytes, so a check on the text sees exactly what the settings code wrote rather
  // than PConfig's reading of it.
  std::string Text() const
  {
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Truncates and replaces the whole file. Tests write CRLF lines under a [PARAMS] header so the
  // section matches the one passed to PConfig.
  void Write(const std::string& text) const
  {
    std::ofstream out(m_path, std::ios::binary);
    out << text;
  }

private:
  std::string m_path;
};

// Reads server_1 to server_5 with an empty default, so a missing key and an empty value both come
// back as an empty string and the vector always holds five entries.
std::vector<std::string> SavedServers(const PConfig& config)
{
  std::vector<std::string> servers;
  for (int i = 1; i <= 5; ++i)
    servers.push_back(config.GetString(psprintf("server_%d", i), "").GetPointer());
  return servers;
}

// TempIni has deleted the file, so Load sees only defaults: no servers, no account, the remember
// box off and no password.
TEST(RidureLauncherSettings, MissingFileGivesDefaults)
{
  TempIni ini;
  PConfig config(ini.Path().c_str(), "PARAMS");
  CLauncherSettings settings;
  settings.Load(config);
  EXPECT_TRUE(settings.m_recentServers.empty());
  EXPECT_TRUE(settings.m_account.IsEmpty());
  EXPECT_FALSE(settings.m_rememberPassword);
  EXPECT_TRUE(settings.m_password.IsEmpty());
}

// server_2 is present but empty and server_4 is absent, and both are dropped. The rest keep key
// order (1, 3, 5), and the port suffix of server_3 is kept as written.
TEST(RidureLauncherSettings, ReadsServersInKeyOrderSkippingEmptyOnes)
{
  TempIni ini;
  ini.Write("[PARAMS]\r\nserver_1=10.0.0.1\r\nserver_2=\r\nserver_3=10.0.0.3:20005\r\n"
            "server_5=host5\r\naccount=alice\r\n");
  PConfig config(ini.Path().c_str(), "PARAMS");
  CLauncherSettings settings;
  settings.Load(config);
  std::vector<std::string> servers;
  for (const PString& s : settings.m_recentServers)
    servers.push_back(s.GetPointer());
  EXPECT_EQ(servers, (std::vector<std::string>{"10.0.0.1", "10.0.0.3:20005", "host5"}));
  EXPECT_EQ(std::string(settings.m_account), "alice");
}

// Each row: the servers typed at successive successful logins, then the
// five keys as they must stand afterwards.
struct RecentCase
{
  const char* name;
  std::vector<std::string> logins;
  std::vector<std::string> expected;
};

class RidureRecentServers : public ::testing::TestWithParam<RecentCase> {};

// Each login builds a new PConfig and CLauncherSettings and loads from disk, so the order must
// survive a write and a re-read, not just live in memory.
TEST_P(RidureRecentServers, KeysFollowTheLogins)
{
  const RecentCase& c = GetParam();
  TempIni ini;
  for (const std::string& server : c.logins) {
    // Every login starts from what the file holds, as the program does.
    PConfig config(ini.Path().c_str(), "PARAMS");
    CLauncherSettings settings;
    settings.Load(config);
    settings.SaveAfterLogin(config, server.c_str(), "alice", "pw", false);
  }
  PConfig config(ini.Path().c_str(), "PARAMS");
  EXPECT_EQ(SavedServers(config), c.expected);
}

// Traced: logins a, b, c leave c, b, a, and a fourth login of a takes a out of third place and
// puts it first, giving a, c, b. A sixth distinct login drops the oldest, a, because only five
// keys exist. An address with and without a port counts as two servers because the text is
// compared as typed.
INSTANTIATE_TEST_SUITE_P(
    RidureLauncherSettings, RidureRecentServers,
    ::testing::Values(
        RecentCase{"first", {"a"}, {"a", "", "", "", ""}},
        RecentCase{"newest_first", {"a", "b", "c"}, {"c", "b", "a", "", ""}},
        RecentCase{"third_moves_to_front", {"a", "b", "c", "a"}, {"a", "c", "b", "", ""}},
        RecentCase{"same_again_stays_once", {"a", "a"}, {"a", "", "", "", ""}},
        RecentCase{"sixth_pushes_oldest_out", {"a", "b", "c", "d", "e", "f"}, {"f", "e", "d", "c", "b"}},
        RecentCase{"typed_text_kept_as_typed", {"10.1.1.1", "10.1.1.1:20001"},
                   {"10.1.1.1:20001", "10.1.1.1", "", "", ""}}),
    [](const ::testing::TestParamInfo<RecentCase>& info) { return info.param.name; });

TEST(RidureLauncherSettings, RememberedPasswordIsStoredProtected)
{
  TempIni ini;
  {
    PConfig config(ini.Path().c_str(), "PARAMS");
    CLauncherSettings settings;
    settings.SaveAfterLogin(config, "10.0.0.1", "alice", "s3cret-Pass", true);
  }
  // The raw file must not contain the typed password anywhere. On failure the streamed text prints
  // the whole file.
  EXPECT_EQ(ini.Text().find("s3cret-Pass"), std::string::npos) << ini.Text();

  PConfig config(ini.Path().c_str(), "PARAMS");
  EXPECT_TRUE(config.GetBoolean("remember_password", false));
  EXPECT_EQ(std::string(config.GetString("account", "")), "alice");
  PString stored = config.GetString("password", "");
  ASSERT_FALSE(stored.IsEmpty());
  PString opened;
  // Opening the stored value with UnprotectPassword shows that it is the protected form of this
  // very password.
  ASSERT_TRUE(UnprotectPassword(stored, opened));
  EXPECT_EQ(std::string(opened), "s3cret-Pass");

  CLauncherSettings settings;
  settings.Load(config);
  EXPECT_TRUE(settings.m_rememberPassword);
  EXPECT_EQ(std::string(settings.m_password), "s3cret-Pass");
}

TEST(RidureLauncherSettings, UntickedBoxClearsTheStoredPassword)
{
  TempIni ini;
  {
    PConfig config(ini.Path().c_str(), "PARAMS");
    CLauncherSettings settings;
    settings.SaveAfterLogin(config, "10.0.0.1", "alice", "first", true);
    // The second save, with the box unticked, must undo the first one. With the default "x", the
    // password check passes only if a value is read and that value is empty.
    settings.SaveAfterLogin(config, "10.0.0.1", "alice", "second", false);
  }
  PConfig config(ini.Path().c_str(), "PARAMS");
  EXPECT_FALSE(config.GetBoolean("remember_password", true));
  EXPECT_TRUE(config.GetString("password", "x").IsEmpty());
  CLauncherSettings settings;
  settings.Load(config);
  EXPECT_TRUE(settings.m_password.IsEmpty());
}

TEST(RidureLauncherSettings, PasswordIsNotReadWhenNotRemembered)
{
  TempIni ini;
  PString stored;
  ASSERT_TRUE(ProtectPassword("kept", stored));
  // A valid protected password sits on disk, but remember_password=0, so Load must not open it.
  ini.Write("[PARAMS]\r\nremember_password=0\r\npassword=" + std::string(stored) + "\r\n");
  PConfig config(ini.Path().c_str(), "PARAMS");
  CLauncherSettings settings;
  settings.Load(config);
  EXPECT_FALSE(settings.m_rememberPassword);
  EXPECT_TRUE(settings.m_password.IsEmpty());
}

TEST(RidureLauncherSettings, PlainPasswordOfAnOlderFileIsNotTakenAsRemembered)
{
  TempIni ini;
  // A value that does not unprotect keeps the remember flag. The password stays empty instead of
  // the raw text going into the field.
  ini.Write("[PARAMS]\r\nremember_password=1\r\npassword=plaintext\r\n");
  PConfig config(ini.Path().c_str(), "PARAMS");
  CLauncherSettings settings;
  settings.Load(config);
  EXPECT_TRUE(settings.m_rememberPassword);
  EXPECT_TRUE(settings.m_password.IsEmpty());
}

TEST(RidurePasswordProtection, TamperedTextDoesNotOpen)
{
  PString stored;
  ASSERT_TRUE(ProtectPassword("abc", stored));
  std::string text = stored.GetPointer();
  // Replaces the middle character with a different letter ('A' becomes 'B', anything else becomes
  // 'A'), so the text always changes.
  text[text.size() / 2] = text[text.size() / 2] == 'A' ? 'B' : 'A';
  // Starting non-empty shows that a failed open clears the output rather than leaving it
  // untouched.
  PString opened = "left";
  EXPECT_FALSE(UnprotectPassword(text.c_str(), opened));
  EXPECT_TRUE(opened.IsEmpty());
}

TEST(RidureLauncherSettings, ManagerAddressGetsTheDefaultPortOnlyWithoutOne)
{
  struct Row { const char* typed; const char* address; const char* host; };
  // Without a port, 20001 is appended; with one, the text is kept as it is. ManagerHostFromAddress
  // drops a port when there is one and returns a bare host unchanged.
  const Row rows[] = {
      {"192.168.1.10", "192.168.1.10:20001", "192.168.1.10"},
      {"192.168.1.10:30000", "192.168.1.10:30000", "192.168.1.10"},
      {"mgr.example", "mgr.example:20001", "mgr.example"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(std::string(ManagerAddressFromServerText(row.typed)), row.address) << row.typed;
    EXPECT_EQ(std::string(ManagerHostFromAddress(row.typed)), row.host) << row.typed;
  }
}

}  // namespace
