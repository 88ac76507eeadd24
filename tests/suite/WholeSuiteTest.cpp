// The whole suite end to end, as the demo runs it: Alice works the launcher
// and the conference client through their windows, Bob joins from a second
// terminal of the real engine, and each step's windows and files are read
// back: the texts of the launcher's list and the client's member list and
// chat, the video stand-in's tags in the video windows, the tones in the
// playout recordings, the chairman and the synchronised layout as Bob's
// engine was told them, Bob's whiteboard and shared browser, the frames of
// the recording, the dump of the crashed client.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "KivSim.h"
#include "RecordingCheck.h"
#include "SuiteRoad.h"

namespace {

std::wstring BinFolder()
{
  wchar_t path[MAX_PATH] = {0};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path);
  return text.substr(0, text.find_last_of(L'\\') + 1);
}

std::string Narrow(const std::wstring& text)
{
  std::string out;
  for (wchar_t c : text)
    out += static_cast<char>(c);
  return out;
}

class WholeSuite : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The sample installation's accounts and conferences, on ports of
    // this test's own.
    kivsim::SimConfig config;
    std::string error;
    ASSERT_TRUE(kivsim::SimConfig::LoadFile(Narrow(BinFolder()) + "kivsim.ini", config, &error)) << error;
    config.managerPort = config.signalPort = config.videoPort = config.audioPort = 0;
    ASSERT_TRUE(m_sim.Start(config, &error)) << error;
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_work = std::wstring(temp) + L"suite_e2e_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(m_work.c_str(), nullptr);
    m_dumps = recordingcheck::FilesLike(BinFolder() + L"conference.exe.*.dmp");
    m_recordingFolder = recordingcheck::RecordingFolder(BinFolder());
    m_recordings = recordingcheck::Recordings(m_recordingFolder);
  }
  void TearDown() override
  {
    m_sim.Stop();
    const std::wstring downloads = m_work + L"bob-downloads\\";
    for (const std::wstring& name : recordingcheck::FilesLike(downloads + L"*"))
      ::DeleteFileW((downloads + name).c_str());
    ::RemoveDirectoryW(downloads.c_str());
    for (const std::wstring& name : recordingcheck::FilesLike(m_work + L"*"))
      ::DeleteFileW((m_work + name).c_str());
    ::RemoveDirectoryW(m_work.c_str());
    for (const std::wstring& name : recordingcheck::FilesLike(BinFolder() + L"conference.exe.*.dmp"))
      if (m_dumps.count(name) == 0)
        ::DeleteFileW((BinFolder() + name).c_str());
    for (const std::wstring& name : recordingcheck::Recordings(m_recordingFolder))
      if (m_recordings.count(name) == 0)
        ::DeleteFileW((m_recordingFolder + name).c_str());
  }

  kivsim::Simulator m_sim;
  std::wstring m_work;
  std::set<std::wstring> m_dumps;
  std::wstring m_recordingFolder;
  std::set<std::wstring> m_recordings;
};

TEST_F(WholeSuite, TwoMembersMeetTalkChatSteerRecordAndLeaveAndACrashedClientIsHandled)
{
  SuiteOptions options;
  options.programFolder = BinFolder();
  const std::string manager = m_sim.ManagerAddress();
  options.managerAddress = std::wstring(manager.begin(), manager.end());
  options.ports.address = m_sim.ListenAddress();
  options.ports.signal = m_sim.SignalPort();
  options.ports.video = m_sim.VideoPort();
  options.ports.audio = m_sim.AudioPort();
  options.workFolder = m_work;
  options.stepTimeoutMs = 60000;   // a loaded machine
  CSuiteRoad road(options);
  const std::vector<StepReport> steps = road.Run();

  // The road in its order: every step the driver can work was done, the
  // others say why they were not played.
  const std::vector<std::pair<std::string, StepStatus>> expected = {
    {"login", StepStatus::Done},       {"list", StepStatus::Done},
    {"selected", StepStatus::Done},    {"password", StepStatus::Done},
    {"joined", StepStatus::Done},      {"second-member", StepStatus::Done},
    {"video", StepStatus::Done},       {"voice", StepStatus::Done},
    {"chat", StepStatus::Done},        {"chair", StepStatus::Done},
    {"layout", StepStatus::Done},      {"whiteboard", StepStatus::Done},
    {"browse", StepStatus::Done},      {"file", StepStatus::Done},
    {"record", StepStatus::Done},      {"leave", StepStatus::Done},
    {"crash", StepStatus::Done},       {"done", StepStatus::Done},
  };
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(steps[i].name, expected[i].first);
    EXPECT_EQ(steps[i].status, expected[i].second) << steps[i].name << ": " << steps[i].shows;
    if (expected[i].second == StepStatus::NotPlayed) {
      EXPECT_NE(steps[i].shows.find("driver"), std::string::npos) << steps[i].shows;
    }
  }

  // The launcher's list shows the sample conferences, the hidden one not.
  EXPECT_NE(steps[1].shows.find("6 Project review"), std::string::npos) << steps[1].shows;
  EXPECT_EQ(steps[1].shows.find("Not listed"), std::string::npos) << steps[1].shows;

  const SuiteFacts& facts = road.Facts();
  // Each sees the other's camera: the tags differ, and Alice's panel shows
  // Bob's while its frame counter runs on.
  EXPECT_NE(facts.bobTag, 0);
  EXPECT_EQ(facts.bobSeenByAlice, facts.bobTag);
  EXPECT_NE(facts.aliceSeenByBob, 0);
  EXPECT_NE(facts.aliceSeenByBob, facts.bobTag);
  EXPECT_GE(facts.aliceFramesAdvanced, 5);
  // Alice's own window ("本地视频") shows her camera, the one Bob sees.
  EXPECT_EQ(facts.aliceOwnTag, facts.aliceSeenByBob);
  // Each hears the other's tone, not its own.
  EXPECT_EQ(facts.aliceHeardHz, 660);
  EXPECT_GT(facts.aliceHeardShare, 0.8);
  EXPECT_EQ(facts.bobHeardHz, 440);
  EXPECT_GT(facts.bobHeardShare, 0.8);
  // The chat: Alice's line with the sixth face as Bob's engine got it, and
  // Bob's answer with both faces drawn in Alice's window.
  EXPECT_EQ(facts.bobGotChat, std::string("hello Bob \x07" "05"));
  EXPECT_NE(facts.aliceChatText.find(L"我自己: hello Bob"), std::wstring::npos);
  EXPECT_NE(facts.aliceChatText.find(L"Bob: hi Alice"), std::wstring::npos);
  EXPECT_GE(facts.facePixels, 200);
  // The chair: the client's own answer, and Bob's terminal told of Alice.
  EXPECT_EQ(facts.chairNotice, L"恭喜您,申请主席成功!");
  EXPECT_EQ(facts.chairmanSeenByBob, 6 << 16 | 3);
  // The synchronised layout of two windows reached Bob's terminal holding
  // his own camera, the one Alice's panel shows.
  EXPECT_EQ(facts.syncedLayout, 1);
  EXPECT_NE(std::find(facts.syncedMembers.begin(), facts.syncedMembers.end(), 6 << 16 | 4),
            facts.syncedMembers.end());

  // Alice dragged a filled rectangle of 160 x 100 on her board; Bob's board
  // shows a rectangle of that shape filled all over in the colour most of
  // Alice's drawing took (the boards may scale the page differently).
  EXPECT_GE(facts.aliceBoardPixels, 160 * 100 / 4);
  EXPECT_EQ(facts.bobBoardColour, facts.aliceBoardColour);
  EXPECT_NE(facts.bobBoardColour, 0xFFFFFFu);
  const int bobWidth = facts.bobBoardRight - facts.bobBoardLeft;
  const int bobHeight = facts.bobBoardBottom - facts.bobBoardTop;
  EXPECT_GE(bobWidth, 40);
  EXPECT_GE(bobHeight, 25);
  EXPECT_NEAR(double(bobWidth) / double(bobHeight > 0 ? bobHeight : 1), 160.0 / 100.0, 0.2);
  EXPECT_GE(facts.bobBoardFill, 0.98);

  // Alice opened a page of the road's web server in her shared browser;
  // Bob's browser followed: its address box holds the page's address, its
  // page window bears the page's title, its page host drew the page's text
  // and link, and each browser fetched the page itself.
  EXPECT_EQ(facts.pageUrl.find(L"http://127.0.0.1:"), 0u);
  EXPECT_EQ(facts.aliceAddress, facts.pageUrl);
  EXPECT_EQ(facts.alicePageTitle, L"Minutes");
  EXPECT_EQ(facts.bobAddress, facts.pageUrl);
  EXPECT_EQ(facts.bobPageTitle, L"Minutes");
  EXPECT_GE(facts.bobPageTextPixels, 50);
  EXPECT_GE(facts.bobPageLinkPixels, 20);
  EXPECT_EQ(facts.pageFetches, 2);

  // The file Alice offered reached Bob's download folder byte for byte.
  EXPECT_NE(facts.fileOffer.find(L"minutes.bin"), std::wstring::npos);
  EXPECT_EQ(facts.fileBytesSent, 150000u);
  EXPECT_EQ(facts.fileBytesReceived, facts.fileBytesSent);
  EXPECT_TRUE(facts.fileSame);

  // A few seconds of the conference recorded: the AVI's video stream
  // holds frames of a whole picture.
  EXPECT_GE(facts.recordedFrames, 3) << std::string(facts.recordingFile.begin(), facts.recordingFile.end());
  EXPECT_GT(facts.recordedWidth, 0);
  EXPECT_GT(facts.recordedHeight, 0);

  // The crashed client wrote its dump and the launcher started another in
  // its place; the road then ended with the launcher's exit.
  EXPECT_NE(facts.crashedClient, 0u);
  EXPECT_GT(facts.dumpsAfter, facts.dumpsBefore);
  EXPECT_NE(facts.restartedClient, 0u);
  EXPECT_NE(facts.restartedClient, facts.crashedClient);
  EXPECT_EQ(steps.back().name, "done");
  EXPECT_EQ(steps.back().status, StepStatus::Done) << steps.back().shows;

  // Every terminal spoke to the server as a healthy one does.
  const std::vector<std::string> errors = m_sim.ProtocolErrors();
  EXPECT_TRUE(errors.empty()) << errors.size() << " protocol errors, the first: " << errors.front();
}

}  // namespace
