// Tracing: levels, the sink that captures exact lines, thread safety.
#include <ptlib.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// One sink call's arguments, copied so they outlive the call.
struct Captured {
  unsigned level;
  std::string file;
  int line;
  std::string text;
};

class TraceTest : public ::testing::Test
{
protected:
  // The current level is saved for TearDown. Level 4 delivers levels 0 to 4, and the sink locks
  // because any thread may trace.
  void SetUp() override
  {
    m_oldLevel = PTrace::GetLevel();
    PTrace::SetLevel(4);
    PTrace::SetSink([this](unsigned level, const char* file, int line, const std::string& text) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.push_back(Captured{level, file, line, text});
    });
  }
  void TearDown() override
  {
    // An empty Sink removes the capture. This must happen before the fixture goes away, because
    // the lambda holds this.
    PTrace::SetSink(PTrace::Sink());
    PTrace::SetLevel(m_oldLevel);
  }

  std::mutex m_mutex;
  std::vector<Captured> m_lines;
  unsigned m_oldLevel = 0;
};

TEST_F(TraceTest, DeliversLevelUnitLineAndExactText)
{
  const PString name("e_msg_chat_message");
  // The line after this one is the PTRACE whose line number the sink must report. The file is
  // reported as its bare name, not a path.
  const int line = __LINE__ + 1;
  PTRACE(2, "Processing message from mcu -> " << name);
  ASSERT_EQ(m_lines.size(), 1u);
  EXPECT_EQ(m_lines[0].level, 2u);
  EXPECT_EQ(m_lines[0].file, "TraceTest.cpp");
  EXPECT_EQ(m_lines[0].line, line);
  EXPECT_EQ(m_lines[0].text, "Processing message from mcu -> e_msg_chat_message");

  // Tabs and streamed numbers reach the sink unchanged.
  PTRACE(1, "H323\tCH323Transport::Close " << 5 << ' ' << 1.5);
  ASSERT_EQ(m_lines.size(), 2u);
  EXPECT_EQ(m_lines[1].text, "H323\tCH323Transport::Close 5 1.5");
}

TEST_F(TraceTest, LinesAboveTheLevelAreNotDeliveredNorEvaluated)
{
  int evaluated = 0;
  // count's side effect shows whether a dropped line's stream is built. Only the level-4 line and
  // the level-0 line evaluate it, so 2.
  auto count = [&] { ++evaluated; return "x"; };
  PTRACE(5, "too detailed " << count());
  PTRACE(4, "kept " << count());
  PTrace::SetLevel(1);
  PTRACE(2, "dropped " << count());
  PTRACE(0, "always " << count());
  ASSERT_EQ(m_lines.size(), 2u);
  EXPECT_EQ(m_lines[0].text, "kept x");
  EXPECT_EQ(m_lines[1].text, "always x");
  EXPECT_EQ(evaluated, 2);
}

TEST_F(TraceTest, LinesFromManyThreadsArriveWhole)
{
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i)
        PTRACE(3, "thread " << t << " line " << i);
    });
  for (std::thread& t : threads)
    t.join();
  ASSERT_EQ(m_lines.size(), 800u);
  std::vector<int> perThread(4, 0);
  for (const Captured& c : m_lines) {
    int t = -1, i = -1;
    // Each captured line must parse whole; interleaved fragments would fail here.
    ASSERT_EQ(std::sscanf(c.text.c_str(), "thread %d line %d", &t, &i), 2) << c.text;
    ASSERT_GE(t, 0);
    ASSERT_LT(t, 4);
    // Each thread's line numbers must arrive in their own order.
    EXPECT_EQ(i, perThread[static_cast<size_t>(t)]++) << "in order per thread";
  }
}

TEST(TraceOutputTest, InitialiseWritesFormattedLinesToAFile)
{
  // The thread id keeps the file name apart from other runs.
  const PString path = psprintf("ptlib_trace_%lu.log", PThread::GetCurrentThreadId());
  const unsigned oldLevel = PTrace::GetLevel();
  // With TraceLevel | FileAndLine, each line starts with the level and a tab and carries
  // "TraceTest.cpp(".
  PTrace::Initialise(3, path, PTrace::TraceLevel | PTrace::FileAndLine);
  PTRACE(3, "to the file");
  PTRACE(4, "not this one");
  // Reinitialising closes the file so it can be read and removed; GetOptions must then report the
  // new 11.
  PTrace::Initialise(oldLevel, "DEBUGSTREAM", 11);  // closes the file
  EXPECT_EQ(PTrace::GetOptions(), 11u);

  FILE* f = std::fopen(path, "rb");
  ASSERT_NE(f, nullptr);
  // The buffer is zeroed and at most 255 bytes are read.
  char buffer[256] = {};
  const size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, f);
  std::fclose(f);
  std::remove(path);
  const std::string text(buffer, n);
  EXPECT_EQ(text.find("not this one"), std::string::npos);
#ifdef _WIN32
  const std::string expectedEnd = "\tto the file\r\n";  // a text file of the system
#else
  const std::string expectedEnd = "\tto the file\n";
#endif
  // Guards the tail substr against a short file.
  ASSERT_GE(text.size(), expectedEnd.size());
  EXPECT_EQ(text.substr(0, 2), "3\t");
  EXPECT_NE(text.find("TraceTest.cpp("), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - expectedEnd.size()), expectedEnd);
}

} // namespace
