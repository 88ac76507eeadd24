// PFile, PFilePath, PDirectory and the process object.
#include <ptlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

#ifdef _WIN32
// Used to build nested paths by hand.
const char kSep[] = "\\";
#else
const char kSep[] = "/";
#endif

// The name combines a stem, the test name and the thread id, and is created in the current folder.
PString UniqueName(const char* stem)
{
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return psprintf("ptlib_%s_%s_%lu", stem, info->name(), PThread::GetCurrentThreadId());
}

TEST(PFileTest, CreateTruncateWriteThenReadOnly)
{
  const PFilePath path(UniqueName("file") + ".bin");
  {
    PFile file;
    ASSERT_TRUE(file.Open(path, PFile::WriteOnly, PFile::Create | PFile::Truncate));
    ASSERT_TRUE(file.Write("0123456789", 10));
    EXPECT_EQ(file.GetLastWriteCount(), 10);
    EXPECT_EQ(file.GetLength(), 10);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
  }
  {
    // Reopening truncates the earlier 10 bytes, so the length checked below is 3.
    PFile file(path, PFile::WriteOnly);  // default options create and truncate
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("abc", 3));
  }
  PFile file;
  ASSERT_TRUE(file.Open(path, PFile::ReadOnly));
  EXPECT_EQ(file.GetLength(), 3);
  char buffer[16] = {};
  // Asks for 16 bytes and gets the 3 that exist, which still counts as success.
  ASSERT_TRUE(file.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(file.GetLastReadCount(), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_FALSE(file.Read(buffer, sizeof(buffer))) << "the end of the file fails the read";
  EXPECT_EQ(file.GetLastReadCount(), 0);
  EXPECT_FALSE(file.Write("x", 1)) << "opened read-only";
  file.Close();
  EXPECT_TRUE(PFile::Exists(path));
  EXPECT_TRUE(PFile::Remove(path));
  EXPECT_FALSE(PFile::Exists(path));
}

TEST(PFileTest, ReadOnlyOpenOfAMissingFileFails)
{
  PFile file;
  EXPECT_FALSE(file.Open(UniqueName("missing"), PFile::ReadOnly));
  EXPECT_EQ(file.GetErrorCode(), PChannel::NotFound);
  EXPECT_NE(file.GetErrorNumber(), 0);
  EXPECT_FALSE(file.IsOpen());
  // A file that is not open reports a length of -1.
  EXPECT_EQ(file.GetLength(), -1);
}

struct PathCase {
  const char* path;
  const char* directory;
  const char* fileName;
  const char* title;
  const char* type;
};

#ifdef _WIN32
// Windows cases: mixed separators, a drive-relative name, a title that keeps inner dots, a bare
// name, and a trailing separator that gives an empty name.
const PathCase kPathCases[] = {
  {"C:\\kiv\\conference.exe", "C:\\kiv\\", "conference.exe", "conference", ".exe"},
  {"C:\\kiv\\sub/page.1.jpg", "C:\\kiv\\sub/", "page.1.jpg", "page.1", ".jpg"},
  {"C:name.ini", "C:", "name.ini", "name", ".ini"},
  {"plain", "", "plain", "plain", ""},
  {"C:\\kiv\\", "C:\\kiv\\", "", "", ""},
};
#else
// A name that starts with a dot is all title with no type.
const PathCase kPathCases[] = {
  {"/opt/kiv/conference", "/opt/kiv/", "conference", "conference", ""},
  {"/opt/kiv/page.1.jpg", "/opt/kiv/", "page.1.jpg", "page.1", ".jpg"},
  {"rel/.hidden", "rel/", ".hidden", ".hidden", ""},
  {"plain.ini", "", "plain.ini", "plain", ".ini"},
  {"/opt/kiv/", "/opt/kiv/", "", "", ""},
};
#endif

// Shows just the path in parameterised test output.
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class FilePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FilePathTest, SplitsThePath)
{
  const PathCase& c = GetParam();
  const PFilePath path(c.path);
  EXPECT_EQ(path.GetDirectory(), c.directory);
  EXPECT_EQ(path.GetFileName(), c.fileName);
  EXPECT_EQ(path.GetTitle(), c.title);
  EXPECT_EQ(path.GetType(), c.type);
}

INSTANTIATE_TEST_SUITE_P(Table, FilePathTest, ::testing::ValuesIn(kPathCases));

TEST(PDirectoryTest, CreatesTheWholePath)
{
  const PString top = UniqueName("dir");
  const PString deep = top + kSep + "a" + kSep + "b" + kSep;
  EXPECT_FALSE(PDirectory::Exists(top));
  // The intermediate folders are created as well. Mode 0755 is applied through the umask.
  ASSERT_TRUE(PDirectory::Create(deep, 0755));
  EXPECT_TRUE(PDirectory::Exists(deep));
  EXPECT_TRUE(PDirectory(deep).Exists());
  EXPECT_TRUE(PDirectory::Create(deep)) << "an existing folder is fine";
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(::stat(top + "/a", &st), 0);
  // The umask can only be read by setting it, so it is set to 0 and then put back. With a mask of
  // 022 the expected mode is 0755.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0755 & ~mask);
#endif
  // A file is not a folder.
  const PString file = top + kSep + "f.txt";
  { PFile f(file, PFile::WriteOnly); }
  EXPECT_FALSE(PDirectory::Exists(file));

  PFile::Remove(file);
  // Removed innermost first, because each outer folder must be empty before it can go.
  EXPECT_TRUE(PDirectory::Remove(top + kSep + "a" + kSep + "b"));
  EXPECT_TRUE(PDirectory::Remove(top + kSep + "a"));
  EXPECT_TRUE(PDirectory::Remove(top));
  EXPECT_FALSE(PDirectory::Exists(top));
  // Converting a PDirectory to a string ends in a separator, even when the folder does not exist.
  EXPECT_EQ(PString(PDirectory(top)).Right(1), kSep);
}

class TestProcess : public PProcess
{
public:
  // Version 1.0 with build 1, which GetVersion renders as "1.0.1" and GetVersion(false) as "1.0".
  TestProcess() : PProcess("Ridure", "", 1, 0, ReleaseCode, 1) {}
};

TEST(PProcessTest, KnowsItsMakerVersionAndFile)
{
  TestProcess process;
  // Constructing the object makes it the current process.
  EXPECT_EQ(&PProcess::Current(), &process);
  EXPECT_EQ(process.GetManufacturer(), "Ridure");
  EXPECT_EQ(process.GetVersion(), "1.0.1");
  EXPECT_EQ(process.GetVersion(false), "1.0");
  const PFilePath file = PProcess::GetFile();
  EXPECT_NE(file.GetFileName().Find("ptlib_tests"), P_MAX_INDEX) << file;
  EXPECT_TRUE(PDirectory::Exists(file.GetDirectory()));
  // The process name is the executable's title.
  EXPECT_EQ(process.GetName(), file.GetTitle());
}

} // namespace

namespace {

// An ASSERT failure in this void helper returns only from the helper, not from the calling test.
void WriteWhole(const PFilePath& path, const char* text)
{
  PFile file(path, PFile::WriteOnly);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_TRUE(file.Write(text, static_cast<PINDEX>(strlen(text))));
}

std::string ReadWhole(const PFilePath& path)
{
  PFile file(path, PFile::ReadOnly);
  char buffer[64] = {};
  // Reads at most one byte less than the buffer. Returns an empty string if the open or read
  // fails.
  if (!file.IsOpen() || !file.Read(buffer, sizeof(buffer) - 1))
    return std::string();
  return std::string(buffer, static_cast<size_t>(file.GetLastReadCount()));
}

} // namespace

TEST(PFileTest, RenameKeepsAnExistingFileUnlessForced)
{
  const PString stem = UniqueName("rename");
  const PFilePath from(stem + "_a.txt");
  const PString toName = stem + "_b.txt";
  const PFilePath to(toName);
  WriteWhole(from, "new");
  WriteWhole(to, "old");

  // Without the force flag, Rename refuses a taken name and leaves both files as they were.
  EXPECT_FALSE(PFile::Rename(from, toName)) << "the name is taken";
  EXPECT_EQ(ReadWhole(to), "old");
  EXPECT_TRUE(PFile::Exists(from));

  EXPECT_TRUE(PFile::Rename(from, toName, true));
  EXPECT_EQ(ReadWhole(to), "new");
  EXPECT_FALSE(PFile::Exists(from));

  EXPECT_TRUE(PFile::Rename(to, stem + "_c.txt"));
  EXPECT_EQ(ReadWhole(PFilePath(stem + "_c.txt")), "new");
  // A new name that contains a separator is refused.
  EXPECT_FALSE(PFile::Rename(PFilePath(stem + "_c.txt"), PString("sub") + kSep + "d.txt"))
      << "a new name never leaves the folder";
  PFile::Remove(PFilePath(stem + "_c.txt"));
}
