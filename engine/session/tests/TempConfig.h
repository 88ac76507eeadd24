// A configuration file of one test case: the engine and the modules read
// their settings through PConfig, and a test gives them a file of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <ptlib.h>
#include <ptlib/config.h>

namespace enginetest {

// "<prefix>_<suite>_<case>_<thread>.ini" in the temporary folder, holding
// TEXT (or nothing) at the start and removed at the end. ctest runs the
// cases side by side, so the name carries the case's; a test with two
// terminals gives each its own prefix.
class TempConfig
{
public:
  explicit TempConfig(const std::string& prefix, const std::string& text = std::string())
  {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised case's names hold a '/' ("Readings/Suite", "Case/0").
    std::string name = prefix + "_" + info->test_suite_name() + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    std::filesystem::path path = std::filesystem::temp_directory_path() /
        (name + "_" + std::to_string(PThread::GetCurrentThreadId()) + ".ini");
    m_path = path.string();
    std::remove(m_path.c_str());
    if (!text.empty()) {
      std::FILE* file = std::fopen(m_path.c_str(), "wb");
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
    m_config.reset(new PConfig(m_path.c_str(), "PARAMS"));
  }
  ~TempConfig()
  {
    m_config.reset();
    std::remove(m_path.c_str());
  }
  PConfig* Get() { return m_config.get(); }
  const std::string& Path() const { return m_path; }

private:
  std::string m_path;
  std::unique_ptr<PConfig> m_config;
};

}  // namespace enginetest
