// A scratch folder per test and whole-file helpers for the file-transfer
// tests.
#pragma once

#include <ptlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace kivtest {

#ifdef _WIN32
const char kPathSeparator = '\\';
#else
const char kPathSeparator = '/';
#endif

inline std::string Join(const std::string& folder, const std::string& name)
{
  return folder + kPathSeparator + name;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
  PFile file(PFilePath(path.c_str()), PFile::WriteOnly);
  ASSERT_TRUE(file.IsOpen()) << path;
  if (!bytes.empty()) {
    ASSERT_TRUE(file.Write(bytes.data(), static_cast<PINDEX>(bytes.size())));
  }
}

// The whole file, or "<missing>".
inline std::string ReadFileBytes(const std::string& path)
{
  PFile file(PFilePath(path.c_str()), PFile::ReadOnly);
  if (!file.IsOpen())
    return "<missing>";
  std::string out;
  char buffer[4096];
  while (file.Read(buffer, sizeof(buffer)))
    out.append(buffer, static_cast<size_t>(file.GetLastReadCount()));
  return out;
}

inline std::string PatternBytes(size_t count, unsigned seed = 7)
{
  std::string out(count, '\0');
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<char>((i * 31 + seed * 17 + (i >> 8)) & 0xFF);
  return out;
}

// A fresh folder named after the running test, inside the current folder.
inline std::string ScratchFolder(const char* stem)
{
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("kivft_") + stem + "_" + info->test_suite_name() + "_" +
                     info->name();
  for (char& c : name)
    if (c == '/')
      c = '_';
  const std::string path = (std::string(PDirectory()) + name);
  std::error_code error;
  std::filesystem::remove_all(path, error);
  PDirectory::Create(path.c_str());
  return path;
}

// Every file below the folder, as paths relative to it with '/' between
// their parts.
inline std::set<std::string> FilesBelow(const std::string& folder)
{
  std::set<std::string> out;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file())
      out.insert(std::filesystem::relative(it->path(), folder).generic_u8string());
  }
  return out;
}

} // namespace kivtest
