// Files between two terminals of one conference through the simulator:
// Alice's engine offers and sends, Bob's engine receives and stores; each
// has a file-sharing module (and Bob a whiteboard) that records what the
// engine tells it; a few cases bring Carol in as a third terminal. Files go
// through the real data channels, sender and receiver, and land in real
// folders. Every case runs against each reading of the protocol a server
// may take: 0 or another id as the sender of its own messages; a
// receiver's confirmation passed on as written or as the server's own, and
// the first receiver's only or every receiver's; several members' files to
// one receiver interleaved as they come or one at a time.
#include "EngineFileTransfer.h"
#include "EngineTestSupport.h"
#include "QuietModules.h"

#include <KivSimWire.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace enginetest;

const uint32_t kAlice = SimSetup::kAliceMember;  // 327683, user 3
const uint32_t kBob = SimSetup::kBobMember;      // 327684, user 4
const uint32_t kCarol = (SimSetup::kConferenceId << 16) | 6;  // 327686, user 6
const uint32_t kDataChannel = 3;

// What a module was told, by thread-safe lines.
class CallLog
{
public:
  void Add(const std::string& line)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
  }
  bool Has(const std::string& line)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
  }
  size_t Count(const std::string& prefix)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& l) {
      return l.rfind(prefix, 0) == 0;
    }));
  }
  std::vector<std::string> Lines()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }

private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

std::string Text(const std::string& name, long long a, long long b)
{
  return name + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

class RecordingFileShare : public QuietFileShare
{
public:
  void AllowFileTransfer(int value) override { log.Add("AllowFileTransfer(" + std::to_string(value) + ")"); }
  void OnFileInformation(FileTransferInfo info, const char* name) override
  {
    log.Add(std::string("OnFileInformation(") + info.name + "," + std::to_string(info.size) + "," + name + ")");
  }
  void OnSendProgress(int id, int bytes) override { log.Add(Text("OnSendProgress", id, bytes)); }
  void OnReceiveProgress(int id, int bytes) override { log.Add(Text("OnReceiveProgress", id, bytes)); }
  void OnTransferComplete(int id, bool ok) override { log.Add(Text("OnTransferComplete", id, ok)); }
  CallLog log;
};

class RecordingWhiteboard : public QuietWhiteboard
{
public:
  void Refresh(uint32_t id) override { log.Add("Refresh(" + std::to_string(id) + ")"); }
  CallLog log;
};

class Terminal : public CKIVProtocolImpl
{
public:
  explicit Terminal(PConfig* config, const ConnectionTimings& timings = ConnectionTimings())
    : CKIVProtocolImpl(config, timings, kDefaultBlockingWindowSeconds)
  {
  }
  ~Terminal() override
  {
    LeaveConference();
    m_pFileShare = nullptr;
    m_pWhiteboard = nullptr;
  }
  void Attach(CFileShare* fileShare, CWhiteboard* whiteboard)
  {
    m_pFileShare = fileShare;
    m_pWhiteboard = whiteboard;
  }
  CFileShareCallback& FileShareSide() { return *this; }
  size_t FilesToSend() { return m_pFileTransfer->Sender().GetSendList().GetCount(); }
  CPlaxCallback& WhiteboardSide() { return *this; }
};

// "kivfiles_<case>_<thread>_<name>" in the temporary folder, empty. The
// thread keeps two test runs at once on one machine (two checkouts) apart.
std::string Folder(const std::string& name)
{
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info->name();  // "Case/Reading"
  std::replace(test.begin(), test.end(), '/', '_');
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
      ("kivfiles_" + test + "_" + std::to_string(PThread::GetCurrentThreadId()) + "_" + name);
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> FilesIn(const std::string& folder)
{
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      names.insert(std::filesystem::relative(entry.path(), folder).generic_string());
  return names;
}

std::string Pattern(size_t size)
{
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

struct ServerReading
{
  const char* name;
  uint32_t serverSender;      // on the server's own messages
  bool completionFromServer;  // false: Bob's confirmation relayed unchanged
  bool everyConfirmation;     // false: the first receiver's only
  kivsim::FileRelay fileRelay;
};

class FileTransferTerminalsTest : public ::testing::TestWithParam<ServerReading>
{
protected:
  void SetUp() override
  {
    kivsim::SimConfig config = SimSetup::Config();
    config.serverSenderId = GetParam().serverSender;
    config.completionFromServer = GetParam().completionFromServer;
    config.everyConfirmation = GetParam().everyConfirmation;
    config.fileRelay = GetParam().fileRelay;
    std::string error;
    ASSERT_TRUE(sim.Start(config, &error)) << error;
    aliceFiles = Folder("alice_files");
    alicePrint = Folder("alice_print");
    bobDownload = Folder("bob_download");
    bobPrint = Folder("bob_print");
    aliceConfig.Get()->SetString("virtual_print_folder", alicePrint.c_str());
    bobConfig.Get()->SetString("download_folder", bobDownload.c_str());
    bobConfig.Get()->SetString("virtual_print_folder", bobPrint.c_str());
    alice.reset(new Terminal(aliceConfig.Get()));
    bob.reset(new Terminal(bobConfig.Get()));
    alice->Attach(&aliceShare, nullptr);
    bob->Attach(&bobShare, &bobBoard);
    ASSERT_EQ(JoinSim(*alice, sim, kAlice, "Alice"), 0);
    ASSERT_EQ(JoinSim(*bob, sim, kBob, "Bob"), 0);
    alice->SetMCUCallback(&aliceSink);
    bob->SetMCUCallback(&bobSink);
    ASSERT_TRUE(WaitUntil([&] { return alice->GetMemberCount() == 2 && bob->GetMemberCount() == 2; }));
    // The data channel's opening is not answered: the server may take it in
    // after the member lists have gone out, and a case may write to it at once.
    for (uint32_t member : { kAlice, kBob })
      ASSERT_TRUE(sim.WaitForEvent(
          [member](const kivsim::ConnectionEvent& e) {
            return e.kind == kivsim::EventKind::ChannelOpened && e.channel == kivsim::kDataChannel &&
                   e.peerId == member;
          },
          std::chrono::seconds(10)))
          << member;
  }
  void TearDown() override
  {
    carol.reset();
    alice.reset();
    bob.reset();
    std::error_code ignored;
    for (const std::string* folder : { &aliceFiles, &alicePrint, &bobDownload, &bobPrint, &bobFiles,
                                       &carolDownload, &carolPrint })
      if (!folder->empty())
        std::filesystem::remove_all(*folder, ignored);
  }

  // Alice offers a file to Bob, Bob asks for it, the server allows it and
  // Alice's module hands it to the engine.
  void OfferAndSend(uint32_t transferId, const std::string& path, uint32_t size)
  {
    Offer(*alice, kAlice, aliceShare, *bob, kBob, bobShare, transferId, path, size);
  }
  void Offer(Terminal& from, uint32_t fromId, RecordingFileShare& fromShare, Terminal& to,
             uint32_t toId, RecordingFileShare& toShare, uint32_t transferId, const std::string& path,
             uint32_t size)
  {
    FileTransferInfo info = {};
    const std::string name = std::filesystem::path(path).filename().string();
    strncpy(info.name, name.c_str(), sizeof(info.name) - 1);
    info.transferId = transferId;
    info.size = size;
    info.kind = 1;
    info.senderId = fromId;
    from.FileShareSide().SendFileInformation({ static_cast<int>(toId) }, info);
    ASSERT_TRUE(WaitUntil([&] { return toShare.log.Count("OnFileInformation(" + name) > 0; }));
    to.FileShareSide().RequestFileTransfer(static_cast<int>(transferId), static_cast<int>(fromId));
    const std::string allowed = "AllowFileTransfer(" + std::to_string(transferId) + ")";
    ASSERT_TRUE(WaitUntil([&] { return fromShare.log.Has(allowed); }));
    from.FileShareSide().SendFile(path.c_str(), static_cast<int>(transferId));
  }

  // Carol joins as a third terminal, with a file-sharing module and a
  // whiteboard of her own.
  void JoinCarol()
  {
    carolDownload = Folder("carol_download");
    carolPrint = Folder("carol_print");
    bobFiles = Folder("bob_files");
    bobConfig.Get()->SetString("virtual_print_folder", bobPrint.c_str());
    carolConfig.Get()->SetString("download_folder", carolDownload.c_str());
    carolConfig.Get()->SetString("virtual_print_folder", carolPrint.c_str());
    carol.reset(new Terminal(carolConfig.Get()));
    carol->Attach(&carolShare, &carolBoard);
    ASSERT_EQ(JoinSim(*carol, sim, kCarol, "Carol"), 0);
    carol->SetMCUCallback(&carolSink);
    ASSERT_TRUE(WaitUntil([&] {
      return alice->GetMemberCount() == 3 && bob->GetMemberCount() == 3 && carol->GetMemberCount() == 3;
    }));
    ASSERT_TRUE(sim.WaitForEvent(
        [](const kivsim::ConnectionEvent& e) {
          return e.kind == kivsim::EventKind::ChannelOpened && e.channel == kivsim::kDataChannel &&
                 e.peerId == kCarol;
        },
        std::chrono::seconds(10)));
  }

  // The start messages a member sent for a transfer since the mark.
  size_t StartsBy(uint32_t member, uint32_t transferId, uint64_t mark)
  {
    size_t count = 0;
    for (const kivsim::ReceivedMessage& m : sim.Messages(2000036))
      count += m.seq > mark && m.peerId == member && m.Item(0, 0) == std::to_string(transferId);
    return count;
  }

  // Bob's confirmations of a transfer since the mark. The simulator logs a
  // message once it has handled it: relayed on, the confirmation may reach
  // Alice before it is in the log, so the first one is waited for.
  size_t ConfirmationsBy(uint32_t member, uint32_t transferId, uint64_t mark)
  {
    sim.WaitForMessage(
        [&](const kivsim::ReceivedMessage& m) {
          return m.msgId() == 2000039 && m.peerId == member && m.Item(0, 0) == std::to_string(transferId);
        },
        milliseconds(10000), mark);
    size_t count = 0;
    for (const kivsim::ReceivedMessage& m : sim.Messages(2000039))
      count += m.seq > mark && m.peerId == member && m.Item(0, 0) == std::to_string(transferId);
    return count;
  }

  // The same without waiting, for a count that must stay 0 (after a marker).
  size_t CountConfirmations(uint32_t member, uint32_t transferId, uint64_t mark)
  {
    size_t count = 0;
    for (const kivsim::ReceivedMessage& m : sim.Messages(2000039))
      count += m.seq > mark && m.peerId == member && m.Item(0, 0) == std::to_string(transferId);
    return count;
  }

  // An empty page image from Alice, straight on Bob's data channel: once
  // Bob has confirmed it, he has dealt with everything before it there.
  bool WaitForConfirmedMarker(uint32_t transferId, uint64_t mark)
  {
    if (!sim.SendToMember(kBob, kDataChannel, 2000036,
                          { { std::to_string(transferId), "marker.jpg", "0", "0", "0", std::to_string(kAlice) } },
                          kAlice))
      return false;
    return bool(sim.WaitForMessage(
        [&](const kivsim::ReceivedMessage& m) {
          return m.msgId() == 2000039 && m.peerId == kBob && m.Item(0, 0) == std::to_string(transferId);
        },
        std::chrono::seconds(10), mark));
  }

  kivsim::Simulator sim;
  TempConfig aliceConfig{ "kivfiles_alice" };
  TempConfig bobConfig{ "kivfiles_bob" };
  std::string aliceFiles, alicePrint, bobDownload, bobPrint;
  TempConfig carolConfig{ "kivfiles_carol" };
  std::string bobFiles, carolDownload, carolPrint;
  RecordingFileShare aliceShare, bobShare, carolShare;
  RecordingWhiteboard bobBoard, carolBoard;
  ::testing::NiceMock<MockMCUCallback> aliceSink, bobSink, carolSink;
  std::unique_ptr<Terminal> alice, bob, carol;
};

TEST_P(FileTransferTerminalsTest, A2000ByteFileTravelsInPacketsOf876876And248AndBothSidesSeeTheEnd)
{
  const std::string bytes = Pattern(2000);
  const std::string path = aliceFiles + "/report.bin";
  WriteFile(path, bytes);
  const uint64_t mark = sim.LastSeq();
  OfferAndSend(21, path, 2000);

  ASSERT_TRUE(WaitUntil([&] { return aliceShare.log.Has("OnTransferComplete(21,1)"); }));
  EXPECT_TRUE(bobShare.log.Has("OnFileInformation(report.bin,2000,Alice)"));
  EXPECT_TRUE(bobShare.log.Has("OnReceiveProgress(21,2000)"));
  EXPECT_TRUE(aliceShare.log.Has("OnSendProgress(21,2000)"));
  EXPECT_TRUE(ReadFile(bobDownload + "/report.bin") == bytes) << "identical";
  EXPECT_EQ(FilesIn(bobDownload), std::set<std::string>({ "report.bin" }));

  std::vector<size_t> sizes;
  for (const kivsim::ReceivedMessage& m : sim.Messages(2000038))
    if (m.seq > mark && m.peerId == kAlice)
      sizes.push_back(m.body.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{ 884, 884, 256 }));
  EXPECT_EQ(sim.ProtocolErrors(), std::vector<std::string>());
}

TEST_P(FileTransferTerminalsTest, APageImageLandsInTheFolderOfItsSendersUserId)
{
  std::filesystem::create_directories(alicePrint + "/3");
  WriteFile(alicePrint + "/3/2.jpg", "jpeg of page 2");
  alice->WhiteboardSide().SendFile("2.jpg", 0x00010002);
  ASSERT_TRUE(WaitUntil([&] { return bobBoard.log.Has("Refresh(65538)"); }));
  EXPECT_EQ(ReadFile(bobPrint + "/3/2.jpg"), "jpeg of page 2");
  EXPECT_EQ(FilesIn(bobPrint), std::set<std::string>({ "3/2.jpg" }));
}

TEST_P(FileTransferTerminalsTest, ACancelInTheMiddleStopsTheFileAndTheNextOneArrivesAlone)
{
  const std::string big = aliceFiles + "/big.bin";
  WriteFile(big, Pattern(876 * 4000));
  const std::string small = aliceFiles + "/small.txt";
  WriteFile(small, "small file");
  const uint64_t mark = sim.LastSeq();
  OfferAndSend(31, big, 876 * 4000);
  ASSERT_TRUE(sim.WaitForMessage(
      [&](const kivsim::ReceivedMessage& m) { return m.msgId() == 2000038 && m.peerId == kAlice; },
      std::chrono::seconds(10), mark));
  EXPECT_TRUE(alice->FileShareSide().CancelFileSend(31));
  OfferAndSend(32, small, 10);
  ASSERT_TRUE(WaitUntil([&] { return aliceShare.log.Has("OnTransferComplete(32,1)"); }));
  EXPECT_FALSE(aliceShare.log.Has("OnTransferComplete(31,1)"));
  EXPECT_LT(sim.CountMessages(2000038), 4000u + 1u) << "the big file stopped early";
  EXPECT_EQ(FilesIn(bobDownload), std::set<std::string>({ "small.txt" }))
      << "the half big file was dropped when the next one started";
  EXPECT_EQ(ReadFile(bobDownload + "/small.txt"), "small file");
}

TEST_P(FileTransferTerminalsTest, TheDataChannelClosedInTheMiddleAndTheFileThenSentWhole)
{
  const std::string bytes = Pattern(876 * 10);
  const std::string path = aliceFiles + "/again.bin";
  WriteFile(path, bytes);
  sim.CloseDataChannelAfterPackets(kAlice, 3);
  OfferAndSend(41, path, static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(WaitUntil([&] { return aliceShare.log.Has("OnTransferComplete(41,1)"); },
                        milliseconds(30000)));
  EXPECT_TRUE(ReadFile(bobDownload + "/again.bin") == bytes) << "the file arrived whole and unchanged";
  EXPECT_EQ(FilesIn(bobDownload), std::set<std::string>({ "again.bin" }));
}

TEST_P(FileTransferTerminalsTest, HostileNamesFromTheWireStayInTheDownloadFolder)
{
  struct Case
  {
    const char* name;
    const char* stored;  // null: refused
    uint32_t size;
  };
  const Case cases[] = {
    { "..\\..\\evil.txt", "evil.txt", 4 },
    { "C:\\Windows\\win.ini", "win.ini", 4 },
    { "..", nullptr, 4 },
    { "nul", nullptr, 4 },
    // The limit is the file-sharing module's, applied when it accepts an
    // offer: the engine stores what comes.
    { "big.bin", "big.bin", 5000 },
  };
  bobConfig.Get()->SetInteger("max_transfer_file_size", 4096);
  uint32_t transferId = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(bobDownload);
    std::filesystem::create_directories(bobDownload);
    ++transferId;
    const uint64_t mark = sim.LastSeq();
    // Straight from the server, as a member's data channel would carry it.
    ASSERT_TRUE(sim.SendToMember(kBob, kDataChannel, 2000036,
                                 { { std::to_string(transferId), c.name, std::to_string(c.size), "1", "0",
                                     std::to_string(kAlice) } },
                                 kAlice));
    std::string packet;
    for (uint32_t v : { transferId, kAlice })
      for (int s = 24; s >= 0; s -= 8)
        packet += static_cast<char>((v >> s) & 0xFF);
    ASSERT_TRUE(sim.SendRawToMember(kBob, kDataChannel, 2000038, packet + std::string(c.size, 'x'), kAlice));
    // A file that needs no folder, after it on the same channel: once Bob
    // confirms it, he has dealt with the one before.
    ASSERT_TRUE(WaitForConfirmedMarker(transferId + 1000, mark));
    std::set<std::string> expected;
    if (c.stored != nullptr) {
      expected.insert(c.stored);
      EXPECT_EQ(ConfirmationsBy(kBob, transferId, mark), 1u);
      EXPECT_TRUE(bobShare.log.Has(Text("OnReceiveProgress", transferId, c.size)));
    }
    else {
      // Not on the disk: confirmed to nobody, and Bob's module hears that
      // it failed.
      EXPECT_EQ(CountConfirmations(kBob, transferId, mark), 0u);
      EXPECT_TRUE(bobShare.log.Has(Text("OnTransferComplete", transferId, 0)))
          << testing::PrintToString(bobShare.log.Lines());
      EXPECT_EQ(bobShare.log.Count("OnReceiveProgress(" + std::to_string(transferId) + ","), 0u);
    }
    EXPECT_EQ(FilesIn(bobDownload), expected);
  }
}

// max_transfer_file_size is the file-sharing module's to apply when it
// accepts an offer: a file Bob's module asked for is stored whatever its
// size, and both sides see it arrive.
TEST_P(FileTransferTerminalsTest, AFileBobsModuleAskedForIsStoredWhateverBobsLimit)
{
  bobConfig.Get()->SetInteger("max_transfer_file_size", 1000);  // bytes
  const std::string bytes = Pattern(2000);
  const std::string big = aliceFiles + "/big.bin";
  WriteFile(big, bytes);
  const uint64_t mark = sim.LastSeq();
  OfferAndSend(51, big, 2000);
  ASSERT_TRUE(WaitUntil([&] { return aliceShare.log.Has("OnTransferComplete(51,1)"); }))
      << testing::PrintToString(aliceShare.log.Lines());
  EXPECT_EQ(ConfirmationsBy(kBob, 51, mark), 1u);
  EXPECT_TRUE(bobShare.log.Has("OnReceiveProgress(51,2000)"));
  EXPECT_TRUE(ReadFile(bobDownload + "/big.bin") == bytes);
  EXPECT_EQ(FilesIn(bobDownload), std::set<std::string>({ "big.bin" }));
  EXPECT_EQ(sim.ProtocolErrors(), std::vector<std::string>());
}

// Bob's module asked for a file his engine cannot store (no download
// folder): it is not on his disk, so neither side may see it delivered.
// Bob's module hears that it failed; Alice's is never told it arrived.
TEST_P(FileTransferTerminalsTest, ASharedFileBobCannotStoreIsShownAsArrivedOnNeitherSide)
{
  bobConfig.Get()->SetString("download_folder", "");
  const std::string small = aliceFiles + "/small.txt";
  WriteFile(small, "small file");
  const uint64_t mark = sim.LastSeq();
  OfferAndSend(53, small, 10);
  ASSERT_TRUE(WaitUntil([&] { return bobShare.log.Has("OnTransferComplete(53,0)"); }))
      << testing::PrintToString(bobShare.log.Lines());
  ASSERT_TRUE(WaitForConfirmedMarker(1053, mark));
  EXPECT_EQ(CountConfirmations(kBob, 53, mark), 0u);
  EXPECT_EQ(bobShare.log.Count("OnReceiveProgress(53,"), 0u);
  EXPECT_FALSE(aliceShare.log.Has("OnTransferComplete(53,1)"))
      << testing::PrintToString(aliceShare.log.Lines());
  EXPECT_TRUE(FilesIn(bobDownload).empty());
}

TEST_P(FileTransferTerminalsTest, PacketsInAnotherMembersEnvelopeNeverJoinTheFile)
{
  const uint64_t mark = sim.LastSeq();
  ASSERT_TRUE(sim.SendToMember(kBob, kDataChannel, 2000036,
                               { { "61", "mix.bin", "8", "1", "0", std::to_string(kAlice) } }, kAlice));
  std::string header;
  for (uint32_t v : { 61u, kAlice })
    for (int s = 24; s >= 0; s -= 8)
      header += static_cast<char>((v >> s) & 0xFF);
  const uint32_t kCarol = kAlice + 2;
  ASSERT_TRUE(sim.SendRawToMember(kBob, kDataChannel, 2000038, header + "XXXX", kCarol));
  ASSERT_TRUE(sim.SendRawToMember(kBob, kDataChannel, 2000038, header + "abcd", kAlice));
  ASSERT_TRUE(sim.SendRawToMember(kBob, kDataChannel, 2000038, header + "efgh", kAlice));
  ASSERT_TRUE(WaitForConfirmedMarker(1061, mark));
  EXPECT_EQ(ReadFile(bobDownload + "/mix.bin"), "abcdefgh");
  EXPECT_EQ(ConfirmationsBy(kBob, 61, mark), 1u);
}

// A file of the same name in Bob's folder gives way to the one received;
// his module heard of the transfer once, when Alice offered it.
TEST_P(FileTransferTerminalsTest, AFileOfATakenNameReplacesTheOldOneWithoutASecondOffer)
{
  WriteFile(bobDownload + "/report.bin", "Bob's own report, longer than nothing at all");
  const std::string bytes = Pattern(2000);
  const std::string path = aliceFiles + "/report.bin";
  WriteFile(path, bytes);
  OfferAndSend(21, path, 2000);
  ASSERT_TRUE(WaitUntil([&] { return bobShare.log.Has("OnReceiveProgress(21,2000)"); }))
      << testing::PrintToString(bobShare.log.Lines());
  ASSERT_TRUE(WaitUntil([&] { return aliceShare.log.Has("OnTransferComplete(21,1)"); }))
      << testing::PrintToString(aliceShare.log.Lines());
  EXPECT_TRUE(ReadFile(bobDownload + "/report.bin") == bytes) << "exactly the bytes received";
  EXPECT_EQ(FilesIn(bobDownload), std::set<std::string>({ "report.bin" }));
  EXPECT_EQ(bobShare.log.Count("OnFileInformation("), 1u)
      << testing::PrintToString(bobShare.log.Lines());
}

TEST_P(FileTransferTerminalsTest, LeavingInTheMiddleOfAFileStopsItAtOnceAndTellsTheModuleOfEveryDroppedFile)
{
  const std::string big = aliceFiles + "/big.bin";
  const uint32_t bigSize = 876 * 60000;
  WriteFile(big, Pattern(bigSize));
  const std::string small = aliceFiles + "/small.txt";
  WriteFile(small, "small file");
  const uint64_t mark = sim.LastSeq();
  OfferAndSend(71, big, bigSize);
  alice->FileShareSide().SendFile(small.c_str(), 72);
  const auto first = sim.WaitForMessage(
      [&](const kivsim::ReceivedMessage& m) { return m.msgId() == 2000038 && m.peerId == kAlice; },
      std::chrono::seconds(10), mark);
  ASSERT_TRUE(first);

  std::thread leaving([&] { alice->LeaveConference(); });
  // The data channel carries everything in the order it was written: the
  // heartbeat of a sender with nothing to send comes after the last packet
  // it wrote, and it comes while the terminal is still saying goodbye.
  const auto idle = sim.WaitForMessage(
      [&](const kivsim::ReceivedMessage& m) {
        return m.msgId() == 2000012 && m.channel == kivsim::kDataChannel && m.peerId == kAlice;
      },
      std::chrono::seconds(10), first->seq);
  const bool goodbyeSeen = bool(sim.WaitForMessage(
      [&](const kivsim::ReceivedMessage& m) { return m.msgId() == 2000013 && m.peerId == kAlice; },
      std::chrono::seconds(10), mark));
  leaving.join();
  ASSERT_TRUE(goodbyeSeen);
  ASSERT_TRUE(idle) << "the file was still being sent when the channels closed";
  size_t packetsAfter = 0;
  for (const kivsim::ReceivedMessage& m : sim.Messages(2000038))
    packetsAfter += m.seq > idle->seq && m.peerId == kAlice;
  EXPECT_EQ(packetsAfter, 0u);
  EXPECT_TRUE(aliceShare.log.Has("OnTransferComplete(71,0)"));
  EXPECT_TRUE(aliceShare.log.Has("OnTransferComplete(72,0)"));
  EXPECT_FALSE(aliceShare.log.Has("OnTransferComplete(71,1)"));
}

// Alice's 150 kB file is on its way to Carol, held back half way as on a
// slow link, when Bob sends Carol a small file: the server passes Bob's on
// at once (interleaved) or after Alice's (one at a time). Both files arrive
// whole, each sender hears of its own, and Alice's file went once.
TEST_P(FileTransferTerminalsTest, TwoMembersFilesToOneReceiverBothArriveAndBothSendersHearOfThem)
{
  JoinCarol();
  const std::string big = Pattern(150000);
  const std::string bigPath = aliceFiles + "/alice150k.bin";
  WriteFile(bigPath, big);
  const std::string smallPath = bobFiles + "/bob.txt";
  WriteFile(smallPath, "Bob's small file");
  const uint64_t mark = sim.LastSeq();

  sim.HoldDataChannelAfterPackets(kAlice, 40);
  Offer(*alice, kAlice, aliceShare, *carol, kCarol, carolShare, 81, bigPath, 150000);
  // Alice's packets beyond the 40th wait at the server.
  ASSERT_TRUE(sim.WaitForMessage(
      [&](const kivsim::ReceivedMessage& m) {
        return m.msgId() == 2000038 && m.peerId == kAlice && m.body.size() == 884;
      },
      std::chrono::seconds(10), mark));
  Offer(*bob, kBob, bobShare, *carol, kCarol, carolShare, 82, smallPath, 16);
  ASSERT_TRUE(sim.WaitForMessage(
      [&](const kivsim::ReceivedMessage& m) { return m.msgId() == 2000038 && m.peerId == kBob; },
      std::chrono::seconds(10), mark));
  if (GetParam().fileRelay == kivsim::FileRelay::Interleaved) {
    ASSERT_TRUE(WaitUntil([&] { return bobShare.log.Has("OnTransferComplete(82,1)"); }))
        << "Bob's file went in between and arrived";
    EXPECT_FALSE(aliceShare.log.Has("OnTransferComplete(81,1)"));
  }
  sim.ReleaseDataChannel(kAlice);

  ASSERT_TRUE(WaitUntil([&] { return aliceShare.log.Has("OnTransferComplete(81,1)"); }, milliseconds(30000)))
      << testing::PrintToString(aliceShare.log.Lines());
  ASSERT_TRUE(WaitUntil([&] { return bobShare.log.Has("OnTransferComplete(82,1)"); }))
      << testing::PrintToString(bobShare.log.Lines());
  EXPECT_TRUE(ReadFile(carolDownload + "/alice150k.bin") == big) << "Alice's file whole";
  EXPECT_EQ(ReadFile(carolDownload + "/bob.txt"), "Bob's small file");
  EXPECT_EQ(FilesIn(carolDownload), std::set<std::string>({ "alice150k.bin", "bob.txt" }));
  EXPECT_TRUE(carolShare.log.Has("OnReceiveProgress(81,150000)"));
  EXPECT_TRUE(carolShare.log.Has("OnReceiveProgress(82,16)"));
  EXPECT_EQ(StartsBy(kAlice, 81, mark), 1u);
  EXPECT_EQ(sim.ProtocolErrors(), std::vector<std::string>());
}

// Alice's page image reaches Bob and Carol, and both confirm it: whether the
// server passes on one word or both, Alice's next page image goes once.
TEST_P(FileTransferTerminalsTest, APageImageConfirmedByTwoReceiversLetsTheNextOneGoOnce)
{
  JoinCarol();
  std::filesystem::create_directories(alicePrint + "/3");
  WriteFile(alicePrint + "/3/65536.jpg", "jpeg of page 0");
  WriteFile(alicePrint + "/3/65537.jpg", "jpeg of page 1");
  const uint64_t mark = sim.LastSeq();
  alice->WhiteboardSide().SendFile("65536.jpg", 0x00010000);
  alice->WhiteboardSide().SendFile("65537.jpg", 0x00010001);
  for (RecordingWhiteboard* board : { &bobBoard, &carolBoard })
    ASSERT_TRUE(WaitUntil([&] { return board->log.Has("Refresh(65537)"); }));
  EXPECT_EQ(ConfirmationsBy(kCarol, 0x00010001, mark), 1u);
  EXPECT_EQ(ConfirmationsBy(kBob, 0x00010001, mark), 1u);
  ASSERT_TRUE(WaitUntil([&] { return alice->FilesToSend() == 0; })) << "both page images were confirmed";
  // With nothing left to send, a word that came late can send nothing
  // again; a page sent again before went on the data channel ahead of the
  // heartbeat Alice's idle sender writes next.
  const uint64_t idleMark = sim.LastSeq();
  ASSERT_TRUE(sim.WaitForMessage(
      [&](const kivsim::ReceivedMessage& m) {
        return m.msgId() == 2000012 && m.channel == kivsim::kDataChannel && m.peerId == kAlice;
      },
      std::chrono::seconds(10), idleMark));
  EXPECT_EQ(StartsBy(kAlice, 0x00010000, mark), 1u);
  EXPECT_EQ(StartsBy(kAlice, 0x00010001, mark), 1u) << "the second page went once";
  EXPECT_EQ(ReadFile(carolPrint + "/3/65537.jpg"), "jpeg of page 1");
  EXPECT_EQ(ReadFile(bobPrint + "/3/65537.jpg"), "jpeg of page 1");
}

// The whiteboard's page images are not the file-sharing module's: a page
// larger than max_transfer_file_size is stored and shown all the same.
TEST_P(FileTransferTerminalsTest, APageImageLargerThanTheFileLimitReachesTheWhiteboard)
{
  bobConfig.Get()->SetInteger("max_transfer_file_size", 1000);
  const std::string image = Pattern(3000);
  std::filesystem::create_directories(alicePrint + "/3");
  WriteFile(alicePrint + "/3/131072.jpg", image);
  alice->WhiteboardSide().SendFile("131072.jpg", 0x00020000);
  ASSERT_TRUE(WaitUntil([&] { return bobBoard.log.Has("Refresh(131072)"); }))
      << testing::PrintToString(bobBoard.log.Lines());
  EXPECT_TRUE(ReadFile(bobPrint + "/3/131072.jpg") == image);
}

// A member who leaves in the middle of a file and sends nothing more of it:
// once the grace time after its last packet has passed (short here), the
// half file goes and nothing of it stays in Bob's folder; it was never
// confirmed nor shown as arrived, and Bob's module hears that it failed.
TEST_P(FileTransferTerminalsTest, TheHalfFileOfAMemberWhoLeavesIsDroppedWhenNothingMoreOfItComes)
{
  // Bob again, waiting 2 s for a left member's file.
  bob.reset();
  ConnectionTimings timings;
  timings.leftMemberFileGrace = PTimeInterval(2000);
  const uint64_t rejoined = sim.LastSeq();
  bob.reset(new Terminal(bobConfig.Get(), timings));
  bob->Attach(&bobShare, &bobBoard);
  ASSERT_EQ(JoinSim(*bob, sim, kBob, "Bob"), 0);
  bob->SetMCUCallback(&bobSink);
  ASSERT_TRUE(sim.WaitForEvent(
      [](const kivsim::ConnectionEvent& e) {
        return e.kind == kivsim::EventKind::ChannelOpened && e.channel == kivsim::kDataChannel &&
               e.peerId == kBob;
      },
      std::chrono::seconds(10), rejoined));

  const uint32_t kDave = (SimSetup::kConferenceId << 16) | 9;
  ASSERT_TRUE(sim.AddSimulatedMember(kDave, "Dave"));
  ASSERT_TRUE(WaitUntil([&] { return bob->GetMemberCount() == 3; }));
  const uint64_t mark = sim.LastSeq();
  ASSERT_TRUE(sim.SendToMember(kBob, kDataChannel, 2000036,
                               { { "91", "half.bin", "2000", "1", "0", std::to_string(kDave) } }, kDave));
  std::string packet;
  for (uint32_t v : { 91u, kDave })
    for (int s = 24; s >= 0; s -= 8)
      packet += static_cast<char>((v >> s) & 0xFF);
  ASSERT_TRUE(sim.SendRawToMember(kBob, kDataChannel, 2000038, packet + std::string(876, 'h'), kDave));
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(bobDownload).size() == 1; })) << "the half file, unnamed";
  EXPECT_EQ(FilesIn(bobDownload).count("half.bin"), 0u);

  ASSERT_TRUE(sim.RemoveSimulatedMember(kDave));
  ASSERT_TRUE(WaitUntil([&] { return bob->GetMemberCount() == 2; }));
  EXPECT_TRUE(WaitUntil([&] { return FilesIn(bobDownload).empty(); }, milliseconds(20000)))
      << testing::PrintToString(FilesIn(bobDownload));
  // What comes of it afterwards joins nothing: Bob has dealt with it once
  // he confirms a marker behind it.
  ASSERT_TRUE(sim.SendRawToMember(kBob, kDataChannel, 2000038, packet + std::string(1124, 'h'), kDave));
  ASSERT_TRUE(WaitForConfirmedMarker(1091, mark));
  EXPECT_TRUE(FilesIn(bobDownload).empty());
  EXPECT_EQ(bobShare.log.Count("OnReceiveProgress(91,"), 0u);
  EXPECT_TRUE(bobShare.log.Has("OnTransferComplete(91,0)")) << "Bob's module waits for it no more";
  for (const kivsim::ReceivedMessage& m : sim.Messages(2000039))
    EXPECT_FALSE(m.seq > mark && m.peerId == kBob && m.Item(0, 0) == "91") << "never confirmed";
}

// Alice sends a 150,000-byte file and leaves once its last packet is
// written; the member list without her reaches Bob before the file's last
// tenth, which the server passes on late (held back, as on a slow link).
// Every byte reaches Bob: he stores the file whole, sees its progress to
// the end and confirms it.
TEST_P(FileTransferTerminalsTest, AMemberWhoLeavesWithItsLastPacketsOnTheirWayStillDeliversItsFile)
{
  const uint32_t size = 150000;
  const std::string bytes = Pattern(size);
  const std::string path = aliceFiles + "/last.bin";
  WriteFile(path, bytes);
  const uint64_t mark = sim.LastSeq();
  const int packets = static_cast<int>((size + 875) / 876);  // 172, the last of 204 bytes
  sim.HoldDataChannelAfterPackets(kAlice, packets - packets / 10);
  OfferAndSend(93, path, size);
  ASSERT_TRUE(sim.WaitForMessage(
      [&](const kivsim::ReceivedMessage& m) {
        return m.msgId() == 2000038 && m.peerId == kAlice && m.body.size() == 8 + size % 876;
      },
      std::chrono::seconds(20), mark))
      << "Alice wrote her last packet";

  alice->LeaveConference();
  ASSERT_TRUE(WaitUntil([&] { return bob->GetMemberCount() == 1; })) << "Bob's member list lost Alice";
  EXPECT_EQ(FilesIn(bobDownload).count("last.bin"), 0u) << "the last tenth is still on its way";
  EXPECT_FALSE(bobShare.log.Has(Text("OnReceiveProgress", 93, size)));
  sim.ReleaseDataChannel(kAlice);

  ASSERT_TRUE(WaitUntil([&] { return bobShare.log.Has(Text("OnReceiveProgress", 93, size)); },
                        milliseconds(20000)))
      << testing::PrintToString(bobShare.log.Lines());
  EXPECT_TRUE(ReadFile(bobDownload + "/last.bin") == bytes) << "Alice's file whole";
  EXPECT_EQ(FilesIn(bobDownload), std::set<std::string>({ "last.bin" }));
  EXPECT_EQ(ConfirmationsBy(kBob, 93, mark), 1u);
  EXPECT_EQ(sim.ProtocolErrors(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Readings, FileTransferTerminalsTest,
    ::testing::Values(
        ServerReading{ "ServerZeroCompletionRelayed", 0, false, false, kivsim::FileRelay::Interleaved },
        ServerReading{ "ServerOtherIdCompletionRelayed", 4242, false, false, kivsim::FileRelay::Interleaved },
        ServerReading{ "ServerZeroCompletionFromServer", 0, true, false, kivsim::FileRelay::Interleaved },
        ServerReading{ "ServerOtherIdCompletionFromServer", 4242, true, false, kivsim::FileRelay::Interleaved },
        ServerReading{ "EveryConfirmationRelayed", 0, false, true, kivsim::FileRelay::Interleaved },
        ServerReading{ "EveryConfirmationFromServerOneAtATime", 4242, true, true,
                       kivsim::FileRelay::OneAtATime },
        ServerReading{ "FirstConfirmationOneAtATime", 0, false, false, kivsim::FileRelay::OneAtATime }),
    [](const ::testing::TestParamInfo<ServerReading>& info) { return std::string(info.param.name); });

}  // namespace
