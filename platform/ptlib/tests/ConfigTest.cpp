// PConfig: write-through INI files shared between objects (and programs).
#include <ptlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A file of its own for each test, in the current folder.
class ConfigTest : public ::testing::Test
{
protected:
  // The name combines the test name and thread id so tests never share a file. Any leftover from
  // an earlier run is removed.
  void SetUp() override
  {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_path = psprintf("ptlib_config_%s_%lu.ini", info->name(), PThread::GetCurrentThreadId());
    std::remove(m_path);
  }
  void TearDown() override { std::remove(m_path); }

  // Reads the raw bytes, so checks see the file exactly as PConfig wrote it.
  std::string FileText() const
  {
    std::ifstream in(m_path.GetPointer(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  PString m_path;
};

TEST_F(ConfigTest, ValueWrittenByOneObjectIsReadByAnotherAtOnce)
{
  PConfig writer(m_path, "PARAMS");
  PConfig reader(m_path, "PARAMS");
  // The key is absent, so the default is returned.
  EXPECT_EQ(reader.GetString("recording_folder", "none"), "none");

  writer.SetString("recording_folder", "C:\\kiv\\recorder");
  // The reader sees the new value at once, with no reload step.
  EXPECT_EQ(reader.GetString("recording_folder"), "C:\\kiv\\recorder");

  writer.SetInteger("max_transfer_file_size", 5000);
  EXPECT_EQ(reader.GetInteger("max_transfer_file_size"), 5000);

  writer.SetBoolean("video_flip", true);
  EXPECT_TRUE(reader.GetBoolean("video_flip"));
  writer.SetBoolean("video_flip", false);
  // A stored false wins over the default of true.
  EXPECT_FALSE(reader.GetBoolean("video_flip", true));

  // A changed value replaces the old one for the other object too.
  writer.SetString("recording_folder", "D:\\other");
  EXPECT_EQ(reader.GetString("recording_folder"), "D:\\other");
}

TEST_F(ConfigTest, BooleansAreWrittenAsZeroAndOne)
{
  PConfig config(m_path, "PARAMS");
  config.SetBoolean("aec", true);
  config.SetBoolean("vad", false);
  EXPECT_EQ(config.GetString("aec"), "1");
  EXPECT_EQ(config.GetString("vad"), "0");
  EXPECT_EQ(config.GetInteger("aec"), 1);
  const std::string text = FileText();
  EXPECT_NE(text.find("[PARAMS]"), std::string::npos);
  EXPECT_NE(text.find("aec=1"), std::string::npos);
  EXPECT_NE(text.find("vad=0"), std::string::npos);
}

TEST_F(ConfigTest, MissingKeysGiveTheDefaults)
{
  PConfig config(m_path, "PARAMS");
  EXPECT_EQ(config.GetString("nothing"), "");
  EXPECT_EQ(config.GetString("nothing", "dflt"), "dflt");
  EXPECT_EQ(config.GetInteger("nothing", -3), -3);
  EXPECT_TRUE(config.GetBoolean("nothing", true));
  EXPECT_FALSE(config.HasKey("nothing"));
}

TEST_F(ConfigTest, ReadsAFileWrittenByHand)
{
  {
    std::ofstream out(m_path.GetPointer(), std::ios::binary);
    // CRLF lines, a comment, blanks around key and value, a number with trailing letters, a quoted
    // value and an empty value.
    out << "; comment\r\n[OTHER]\r\nkey=other\r\n\r\n[PARAMS]\r\n"
           "  name = value with blanks  \r\nport=1720x\r\nflag=yes\r\nquoted=\"q\"\r\nempty=\r\n";
  }
  PConfig config(m_path, "PARAMS");
  EXPECT_EQ(config.GetString("name"), "value with blanks");
  EXPECT_EQ(config.GetString("NAME"), "value with blanks");  // keys ignore case
  // Only the leading digits of "1720x" are used.
  EXPECT_EQ(config.GetInteger("port"), 1720);
  EXPECT_TRUE(config.GetBoolean("flag"));
  EXPECT_EQ(config.GetString("quoted"), "q");
  EXPECT_TRUE(config.HasKey("empty"));
  // An empty value reads as 0, not as the default, because the key does exist.
  EXPECT_EQ(config.GetInteger("empty", 9), 0);
  EXPECT_EQ(config.GetString("OTHER", "key", ""), "other");
  // Keys from another section are not visible through the default section.
  EXPECT_EQ(config.GetString("key", "absent"), "absent");

  // A new key lands in its section; the rest of the file stays.
  config.SetString("OTHER", "added", "1");
  EXPECT_EQ(config.GetString("OTHER", "added", ""), "1");
  EXPECT_EQ(config.GetString("name"), "value with blanks");
  const std::string text = FileText();
  // The new key lands inside OTHER, before the PARAMS section that follows it in the file.
  EXPECT_LT(text.find("added=1"), text.find("[PARAMS]"));
}

TEST_F(ConfigTest, SectionsAndKeysAreListedAndDeleted)
{
  PConfig config(m_path, "PARAMS");
  config.SetString("a", "1");
  config.SetString("b", "2");
  config.SetString("EXTRA", "c", "3");
  const PStringArray keys = config.GetKeys();
  ASSERT_EQ(keys.GetSize(), 2);
  // Keys come back in the order they were written, and only those of the default section.
  EXPECT_EQ(keys[0], "a");
  EXPECT_EQ(keys[1], "b");
  const PStringArray sections = config.GetSections();
  EXPECT_NE(sections.GetStringsIndex("PARAMS"), P_MAX_INDEX);
  EXPECT_NE(sections.GetStringsIndex("EXTRA"), P_MAX_INDEX);

  config.DeleteKey("a");
  EXPECT_FALSE(config.HasKey("a"));
  EXPECT_TRUE(config.HasKey("b"));
  config.DeleteSection("EXTRA");
  EXPECT_FALSE(config.HasKey("EXTRA", "c"));
}

TEST_F(ConfigTest, RelativePathIsTakenFromTheCurrentFolder)
{
  PConfig config(m_path, "PARAMS");
  // A relative name comes back as a full path whose file name is unchanged.
  const PFilePath full(config.GetFilename());
  EXPECT_EQ(full.GetFileName(), m_path);
  EXPECT_NE(full.GetDirectory(), "");
}

} // namespace
