// The file sender against a recording data channel: what goes on the wire
// for each file, the wait for the completion, cancels, failed writes and
// the files that cannot be opened.
#include "FileSender.h"
#include "FileTransferWire.h"
#include "MessageCatalogue.h"
#include "MsgWrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FileTransferTestSupport.h"

using namespace kivtest;

namespace {

// The channel's own member id. Every start body and every packet header in these tests carries it
// as the sender.
const uint32_t kOwnId = 0x00050003;

// One record per accepted write, with its body copied out of the message.
struct Written
{
  uint32_t msgId;
  uint32_t senderId;
  uint32_t extraParam;
  std::string body;
};

// Records the sender's writes under the mutex and notifies changed, so that WaitFor re-checks its
// condition from the test thread.
class RecordingChannel : public CFileChannel
{
public:
  uint32_t GetOwnMemberId() const override { return kOwnId; }
  // A write fails while the channel is closed, or when failWrite picks it. A failed write is
  // counted but not recorded. onWrite runs after the lock is released, so it can call back into
  // the sender without holding the mutex.
  bool WriteDataMessage(const CMsgBuf& msg) override
  {
    Written w{ msg.msgId, msg.senderId, msg.extraParam,
               std::string(msg.GetBody(), msg.GetBodyLength()) };
    bool ok;
    {
      std::lock_guard<std::mutex> lock(mutex);
      ok = open && !(failWrite && failWrite(w));
      if (ok)
        written.push_back(w);
      else
        ++failures;
    }
    changed.notify_all();
    if (ok && onWrite)
      onWrite(w);
    return ok;
  }
  // The close leaves the channel closed, so later writes fail, unless ReopenOnClose was called; in
  // that case it stays open and sending is enabled again.
  void CloseDataTransport() override
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++closes;
      // As the channel's receive thread does once its read fails.
      open = reopenOnClose;
    }
    if (reopenOnClose)
      SetFileSendingEnabled(true);
    changed.notify_all();
  }
  // Only data bytes count here: a 2000-byte file adds 2000, without the 8-byte headers.
  void AddSentBytes(uint32_t count) override { sentBytes += count; }
  // Each read is counted and notifies waiters, so a test can tell that the sender looked at its
  // list again.
  bool IsFileSendingEnabled() const override
  {
    ++enabledReads;
    changed.notify_all();
    return enabled;
  }
  // In the tests, enabled goes false once a file's last packet is written and comes back with its
  // completion, a cancel of the head, or a clear.
  void SetFileSendingEnabled(bool value) override
  {
    enabled = value;
    changed.notify_all();
  }

  // From the next close on the channel is reopened at once.
  void ReopenOnClose()
  {
    std::lock_guard<std::mutex> lock(mutex);
    reopenOnClose = true;
  }

  // Waits (generously) until the condition holds over what was written.
  bool WaitFor(const std::function<bool(const std::vector<Written>&)>& condition)
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is checked under the mutex. The call returns false if it never held within 20
    // s, which fails the ASSERT instead of hanging.
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return condition(written); });
  }
  std::vector<Written> Files()  // everything but heartbeats
  {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Written> out;
    for (const Written& w : written)
      if (w.msgId != e_msg_channel_heartbeat)
        out.push_back(w);
    return out;
  }

  std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<Written> written;
  bool open = true;
  bool reopenOnClose = false;  // under the mutex
  int closes = 0;
  int failures = 0;
  std::function<bool(const Written&)> failWrite;  // under the mutex
  std::function<void(const Written&)> onWrite;    // on the sender's thread, unlocked
  // Atomic because both the sender thread and the test thread read and write it.
  std::atomic<bool> enabled{ true };
  mutable std::atomic<unsigned> enabledReads{ 0 };  // the sender's looks at the list's head
  std::atomic<uint32_t> sentBytes{ 0 };
};

// Records failures and progress under its own mutex, since they arrive on the sender thread.
class RecordingHost : public CFileSenderHost
{
public:
  PString GetPrintFolder() override { return printFolder; }
  // A fixed icon index, so shared-file start bodies carry 17; page images carry 0 instead.
  int32_t GetFileIconIndex(const PString&) override { return 17; }
  void OnSendProgress(uint32_t transferId, uint32_t bytes) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    progress.push_back({ transferId, bytes });
  }
  void OnSendFailed(const FileTransferInfo& entry) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    failed.push_back(entry.transferId);
  }

  PString printFolder;
  std::mutex mutex;
  std::vector<std::pair<uint32_t, uint32_t>> progress;
  std::vector<uint32_t> failed;
};

// Counts the records with the given message id.
size_t Count(const std::vector<Written>& all, uint32_t msgId)
{
  size_t n = 0;
  for (const Written& w : all)
    n += w.msgId == msgId;
  return n;
}

// The start message's document, written out from the documented format.
std::string StartBody(uint32_t transferId, const char* name, uint32_t size, int kind, int icon,
                      uint32_t sender)
{
  // The body must match byte for byte, tabs and newlines included: i0 is the transfer id, i1 the
  // bare name, i2 the size, i3 the kind, i4 the icon and i5 the sender.
  return std::string("<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>1</ct>\n\t<p0>\n\t\t<ct>6</ct>\n") +
         "\t\t<i0>" + std::to_string(transferId) + "</i0>\n\t\t<i1>" + name + "</i1>\n" +
         "\t\t<i2>" + std::to_string(size) + "</i2>\n\t\t<i3>" + std::to_string(kind) +
         "</i3>\n\t\t<i4>" + std::to_string(icon) + "</i4>\n\t\t<i5>" + std::to_string(sender) +
         "</i5>\n\t</p0>\n</kiv>\n";
}

std::string PacketHeader(uint32_t transferId, uint32_t sender)
{
  // Transfer id then sender id, each with its most significant byte first; transfer 21, for
  // example, gives 00 00 00 15.
  const unsigned char b[8] = { static_cast<unsigned char>(transferId >> 24),
                               static_cast<unsigned char>(transferId >> 16),
                               static_cast<unsigned char>(transferId >> 8),
                               static_cast<unsigned char>(transferId),
                               static_cast<unsigned char>(sender >> 24),
                               static_cast<unsigned char>(sender >> 16),
                               static_cast<unsigned char>(sender >> 8),
                               static_cast<unsigned char>(sender) };
  return std::string(reinterpret_cast<const char*>(b), 8);
}

class FileSenderTest : public ::testing::Test
{
protected:
  void SetUp() override { root = ScratchFolder("send"); }
  void TearDown() override { Stop(); }

  // A fresh sender for each test, run on its own thread until running goes false. An empty clock
  // is passed on as it is.
  void Start(std::function<uint64_t()> clock = std::function<uint64_t()>())
  {
    sender.reset(new CFileSender(channel, host, clock));
    running = true;
    thread = std::thread([this] { sender->RunFileSender(running); });
  }
  // Joins the sender thread. TearDown calls this, so the thread ends before the sender, host and
  // channel go away.
  void Stop()
  {
    running = false;
    if (thread.joinable())
      thread.join();
  }
  std::string MakeFile(const char* name, const std::string& bytes)
  {
    const std::string path = Join(root, name);
    WriteFileBytes(path, bytes);
    return path;
  }

  std::string root;
  RecordingChannel channel;
  RecordingHost host;
  std::unique_ptr<CFileSender> sender;
  std::atomic<bool> running{ false };
  std::thread thread;
};

TEST_F(FileSenderTest, A2000ByteFileGoesAsAStartAndPacketsOf876876And248ThenWaits)
{
  const std::string bytes = PatternBytes(2000);
  const std::string path = MakeFile("report.bin", bytes);
  Start();
  // The same path is queued twice under ids 21 and 22; the second waits behind the first.
  sender->AddFileToSend(21, 1, path.c_str());
  sender->AddFileToSend(22, 1, path.c_str());
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_file_packet) == 3; }));
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) {
    return Count(w, e_msg_channel_heartbeat) >= 1 && w.back().msgId == e_msg_channel_heartbeat;
  })) << "waiting for the completion, the sender idles with heartbeats";

  std::vector<Written> files = channel.Files();
  ASSERT_EQ(files.size(), 4u) << "the second file waits for the first one's completion";
  EXPECT_EQ(files[0].msgId, e_msg_start_file_transfer);
  EXPECT_EQ(files[0].senderId, kOwnId);
  EXPECT_EQ(files[0].extraParam, 0u);
  EXPECT_EQ(files[0].body, StartBody(21, "report.bin", 2000, 1, 17, kOwnId));
  const size_t sizes[] = { 876, 876, 248 };
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(files[1 + i].msgId, e_msg_file_packet);
    // Each packet body is its data plus the 8-byte header.
    EXPECT_EQ(files[1 + i].body.size(), sizes[i] + 8);
    EXPECT_EQ(files[1 + i].body, PacketHeader(21, kOwnId) + bytes.substr(at, sizes[i]));
    at += sizes[i];
  }
  EXPECT_EQ(channel.sentBytes, 2000u);
  // After the last packet, sending is disabled until the completion comes.
  EXPECT_FALSE(channel.enabled);

  int32_t kind = -1;
  // A completion that names the head returns true, gives the file's kind, and lets the next file
  // go.
  EXPECT_TRUE(sender->CompleteFrontFile(21, &kind));
  EXPECT_EQ(kind, 1);
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_file_packet) == 6; }));
  EXPECT_EQ(channel.Files()[4].body, StartBody(22, "report.bin", 2000, 1, 17, kOwnId));
}

TEST_F(FileSenderTest, AZeroByteFileIsOnlyAnnouncedAndWaitsForItsCompletion)
{
  const std::string path = MakeFile("empty.txt", "");
  Start();
  sender->AddFileToSend(5, 1, path.c_str());
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_start_file_transfer) == 1; }));
  // A zero-byte file still disables sending after its start, since its completion is awaited like
  // any other's.
  ASSERT_TRUE(channel.WaitFor([this](const std::vector<Written>&) { return !channel.enabled; }));
  Stop();
  EXPECT_EQ(Count(channel.Files(), e_msg_file_packet), 0u);
  EXPECT_EQ(channel.Files()[0].body, StartBody(5, "empty.txt", 0, 1, 17, kOwnId));
  EXPECT_FALSE(channel.enabled);
  // The file stays in the list until its completion.
  EXPECT_EQ(sender->GetSendList().GetCount(), 1u);
}

// Idle, the sender beats once a second: files queued or cancelled while it
// waits for a completion wake it but add no heartbeat.
TEST_F(FileSenderTest, WhileNothingIsSentAHeartbeatGoesOnceASecondHoweverOftenTheListChanges)
{
  const std::string path = MakeFile("empty.txt", "");
  std::atomic<uint64_t> now{ 5000 };
  // The clock is frozen at 5000 until the test moves it, so time alone brings no extra heartbeat.
  Start([&now]() { return now.load(); });
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_channel_heartbeat) == 1; }));
  sender->AddFileToSend(81, 1, path.c_str());
  ASSERT_TRUE(channel.WaitFor([this](const std::vector<Written>&) { return !channel.enabled; }));
  for (uint32_t id : { 82u, 83u }) {
    // Adding a file wakes the sender; the rising count of enabled reads proves it looked, while
    // the lack of new heartbeats shows a wake does not beat.
    const unsigned reads = channel.enabledReads;
    sender->AddFileToSend(id, 1, path.c_str());
    ASSERT_TRUE(channel.WaitFor([&](const std::vector<Written>&) { return channel.enabledReads > reads; }))
        << "the sender looked at the list again";
  }
  // 83 is not the head, so removing it leaves 81 waiting. Completing 81 then starts 82.
  EXPECT_TRUE(sender->RemoveFileToSend(83));
  EXPECT_TRUE(sender->CompleteFrontFile(81, nullptr));
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_start_file_transfer) == 2; }));
  // Within the same second: the one heartbeat after the first file, none for
  // the list's changes.
  {
    std::lock_guard<std::mutex> lock(channel.mutex);
    std::vector<uint32_t> ids;  // up to the second file's start
    int starts = 0;
    for (size_t i = 0; i < channel.written.size() && starts < 2; ++i) {
      ids.push_back(channel.written[i].msgId);
      starts += ids.back() == e_msg_start_file_transfer;
    }
    const std::vector<uint32_t> expected = { e_msg_channel_heartbeat, e_msg_start_file_transfer,
                                             e_msg_channel_heartbeat, e_msg_start_file_transfer };
    EXPECT_EQ(ids, expected);
  }
  // The second passes: the next heartbeat comes.
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_channel_heartbeat) == 3; }))
      << "the heartbeat after the second file";
  // Moving the clock one idle interval on brings the next heartbeat.
  now += CFileSender::IdleIntervalMs;
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_channel_heartbeat) == 4; }));
  // Only the two zero-byte starts were written; 83 was removed before it began.
  EXPECT_EQ(channel.Files().size(), 2u);
}

TEST_F(FileSenderTest, APageImageIsReadFromTheFolderOfTheOwnUserIdAndAnnouncedByItsName)
{
  // The page image is read from the print folder's "3" subfolder, named for the user part of
  // kOwnId.
  PDirectory::Create(Join(root, "3").c_str());
  WriteFileBytes(Join(root, "3/2.jpg"), "jpeg bytes");
  host.printFolder = root.c_str();
  Start();
  sender->AddFileToSend(0x00010002, 0, "2.jpg");
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_file_packet) == 1; }));
  const std::vector<Written> files = channel.Files();
  // A page image goes with kind 0, icon 0 and its bare name.
  EXPECT_EQ(files[0].body, StartBody(0x00010002, "2.jpg", 10, 0, 0, kOwnId));
  EXPECT_EQ(files[1].body, PacketHeader(0x00010002, kOwnId) + "jpeg bytes");
  int32_t kind = -1;
  EXPECT_TRUE(sender->CompleteFrontFile(0x00010002, &kind));
  EXPECT_EQ(kind, 0);
}

TEST_F(FileSenderTest, APathWithFoldersIsAnnouncedByItsBareName)
{
  PDirectory::Create(Join(root, "deep").c_str());
  const std::string path = Join(root, "deep/notes.txt");
  WriteFileBytes(path, "abc");
  Start();
  sender->AddFileToSend(8, 1, path.c_str());
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_file_packet) == 1; }));
  EXPECT_EQ(channel.Files()[0].body, StartBody(8, "notes.txt", 3, 1, 17, kOwnId));
}

TEST_F(FileSenderTest, FilesThatCannotBeOpenedLeaveTheListOnlySharedOnesAreReported)
{
  const std::string good = MakeFile("good.txt", "ok");
  // With an empty print folder the page image cannot be opened and leaves the list without a
  // report; the missing shared file is reported.
  host.printFolder = "";  // page images would be read from the drive's root
  Start();
  sender->AddFileToSend(1, 1, Join(root, "missing.txt").c_str());
  sender->AddFileToSend(2, 0, "1.jpg");
  sender->AddFileToSend(3, 1, good.c_str());
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_file_packet) == 1; }));
  const std::vector<Written> files = channel.Files();
  EXPECT_EQ(files[0].body, StartBody(3, "good.txt", 2, 1, 17, kOwnId));
  std::lock_guard<std::mutex> lock(host.mutex);
  EXPECT_EQ(host.failed, std::vector<uint32_t>({ 1 }));
}

TEST_F(FileSenderTest, CancellingTheFileBeingSentStopsItBeforeItsNextPacketAndTheNextStartsAtOnce)
{
  const std::string big = MakeFile("big.bin", PatternBytes(876 * 5));
  const std::string small = MakeFile("small.bin", "tiny");
  // Runs on the sender thread just after the first packet of 31, so the cancel lands between that
  // packet and the next.
  channel.onWrite = [this](const Written& w) {
    if (w.msgId == e_msg_file_packet && w.body.compare(0, 8, PacketHeader(31, kOwnId)) == 0) {
      EXPECT_TRUE(sender->RemoveFileToSend(31));  // after its first packet
    }
  };
  Start();
  sender->AddFileToSend(31, 1, big.c_str());
  sender->AddFileToSend(32, 1, small.c_str());
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_start_file_transfer) == 2 && Count(w, e_msg_file_packet) == 2; }));
  const std::vector<Written> files = channel.Files();
  // Start 31, one packet of 31, then 32 starts at once, with no wait for a completion of the
  // cancelled file.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[1].body.compare(0, 8, PacketHeader(31, kOwnId)), 0);
  EXPECT_EQ(files[3].body, PacketHeader(32, kOwnId) + "tiny");
}

TEST_F(FileSenderTest, ACancelWhileWaitingForTheCompletionLetsTheNextFileGo)
{
  const std::string a = MakeFile("a.txt", "aaa");
  Start();
  sender->AddFileToSend(41, 1, a.c_str());
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_file_packet) == 1; }));
  // Sending is disabled for 41's completion; cancelling the head re-enables it, and 42 goes.
  ASSERT_TRUE(channel.WaitFor([this](const std::vector<Written>&) { return !channel.enabled; }));
  sender->AddFileToSend(42, 1, a.c_str());
  EXPECT_TRUE(sender->RemoveFileToSend(41));
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_file_packet) == 2; }));
  EXPECT_EQ(channel.Files()[2].body, StartBody(42, "a.txt", 3, 1, 17, kOwnId));
}

TEST_F(FileSenderTest, AFailedWriteClosesTheChannelAndTheFileIsSentWholeOnceItIsBack)
{
  const std::string bytes = PatternBytes(2000);
  const std::string path = MakeFile("again.bin", bytes);
  int packets = 0;
  // Only the second packet fails; packets counted after it get through.
  channel.failWrite = [&packets](const Written& w) {
    return w.msgId == e_msg_file_packet && ++packets == 2;  // the second packet fails
  };
  Start();
  sender->AddFileToSend(51, 1, path.c_str());
  // The failed write closes the channel. With every write failing while it is closed, failures
  // keep growing.
  ASSERT_TRUE(channel.WaitFor([this](const std::vector<Written>&) { return channel.failures >= 2; }))
      << "while the channel is closed the sender tries again now and then";
  EXPECT_EQ(channel.Files().size(), 2u) << "start and first packet";
  // The next close reopens the channel, and the sender then resends the file from its start
  // message.
  channel.ReopenOnClose();
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_file_packet) == 4; }));
  const std::vector<Written> files = channel.Files();
  // Start, first packet, then a second start and three packets that carry all 2000 bytes again.
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(files[2].body, StartBody(51, "again.bin", 2000, 1, 17, kOwnId));
  std::string resent;
  for (size_t i = 3; i < 6; ++i)
    resent += files[i].body.substr(8);
  EXPECT_EQ(resent, bytes);
}

TEST_F(FileSenderTest, ClearingTheListOnLeaveDropsEveryFileAndEnablesSending)
{
  const std::string a = MakeFile("a.txt", "aaa");
  Start();
  sender->AddFileToSend(61, 1, a.c_str());
  ASSERT_TRUE(channel.WaitFor([this](const std::vector<Written>&) { return !channel.enabled; }));
  sender->AddFileToSend(62, 1, a.c_str());
  // Clearing empties the list, including the head whose completion was awaited, and enables
  // sending at once.
  sender->ClearFilesToSend();
  EXPECT_TRUE(channel.enabled);
  EXPECT_EQ(sender->GetSendList().GetCount(), 0u);
  // Read without the channel's lock; the sender may write a heartbeat at the same time.
  const size_t heartbeats = Count(channel.written, e_msg_channel_heartbeat);
  ASSERT_TRUE(channel.WaitFor([heartbeats](const std::vector<Written>& w) {
    return Count(w, e_msg_channel_heartbeat) > heartbeats;
  }));
  EXPECT_EQ(Count(channel.Files(), e_msg_start_file_transfer), 1u) << "62 never started";
}

TEST_F(FileSenderTest, SendProgressComesAbout200MsApartAndAtTheEnd)
{
  const std::string path = MakeFile("p.bin", PatternBytes(876 * 5));
  uint64_t now = 0;
  std::mutex clockMutex;
  Start([&]() {
    std::lock_guard<std::mutex> lock(clockMutex);
    // Each reading adds 90 ms, so the sender's own readings drive the time.
    return now += 90;  // every reading is 90 ms later
  });
  sender->AddFileToSend(71, 1, path.c_str());
  ASSERT_TRUE(channel.WaitFor([](const std::vector<Written>& w) { return Count(w, e_msg_file_packet) == 5; }));
  Stop();
  // Readings: 90 at the start, then 180, 270, 360, 450, 540 after each
  // packet: more than 200 ms at 360 (packet 3), then not until the end.
  std::lock_guard<std::mutex> lock(host.mutex);
  // 360 - 90 = 270 is over 200, so packet 3 is reported; 540 - 360 = 180 is not, yet the end is
  // always reported.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = { { 71, 876 * 3 }, { 71, 876 * 5 } };
  EXPECT_EQ(host.progress, expected);
}

// A server that passes on every receiver's confirmation: the second one
// names a file that has left the head, and the file now at the head,
// waiting for its own confirmation, is not sent again.
TEST_F(FileSenderTest, ASecondConfirmationOfAFileDoesNotSendTheNextFileTwice)
{
  const std::string a = MakeFile("a.txt", "aaa");
  const std::string b = MakeFile("b.txt", "bbb");
  Start();
  sender->AddFileToSend(81, 1, a.c_str());
  sender->AddFileToSend(82, 1, b.c_str());
  ASSERT_TRUE(channel.WaitFor([this](const std::vector<Written>& w) {
    return Count(w, e_msg_file_packet) == 1 && !channel.enabled;
  }));
  // The completion names the head, so 81 leaves the list and 82 starts.
  EXPECT_TRUE(sender->CompleteFrontFile(81, nullptr)) << "the first receiver's word";
  ASSERT_TRUE(channel.WaitFor([this](const std::vector<Written>& w) {
    return Count(w, e_msg_file_packet) == 2 && !channel.enabled;
  }));
  int32_t kind = -1;
  // 81 is no longer the head, so this returns false but still gives the kind of the last completed
  // file.
  EXPECT_FALSE(sender->CompleteFrontFile(81, &kind)) << "the second receiver's word";
  EXPECT_EQ(kind, 1);
  EXPECT_FALSE(channel.enabled) << "82 still waits for its own confirmation";

  // A heartbeat written after the second word: the sender looked at its
  // list since, and had nothing to send.
  const size_t heartbeats = Count(channel.written, e_msg_channel_heartbeat);
  ASSERT_TRUE(channel.WaitFor([heartbeats](const std::vector<Written>& w) {
    return Count(w, e_msg_channel_heartbeat) > heartbeats;
  }));
  const std::vector<Written> files = channel.Files();
  EXPECT_EQ(Count(files, e_msg_start_file_transfer), 2u) << "82 started once";
  EXPECT_EQ(sender->GetSendList().GetCount(), 1u);

  EXPECT_TRUE(sender->CompleteFrontFile(82, &kind));
  // Completing 82 enables sending and leaves the list empty.
  EXPECT_TRUE(channel.enabled);
  EXPECT_EQ(sender->GetSendList().GetCount(), 0u);
}

// The list alone: a completion that does not name the head removes
// nothing and leaves the wait as it was; cancelling the head ends it.
TEST(FileSendListTest, CompletionsAndCancelsOfTheHeadAndOfOthers)
{
  // The channel serves only as the flag the list switches.
  RecordingChannel flag;
  CFileSendList list(flag);
  list.Add(1, 1, "a", kOwnId);
  list.Add(2, 0, "b", kOwnId);
  list.Add(3, 1, "c", kOwnId);
  // The kind that CompleteFront reports when its id is not the head.
  list.SetLastCompletedKind(1);

  // FinishSending of the head starts the wait and disables sending.
  EXPECT_TRUE(list.FinishSending(1));
  EXPECT_FALSE(flag.enabled);
  int32_t kind = -1;
  EXPECT_FALSE(list.CompleteFront(2, &kind)) << "not the head";
  EXPECT_FALSE(flag.enabled) << "the head's confirmation is still awaited";
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(list.GetCount(), 3u);

  EXPECT_TRUE(list.Remove(3)) << "not the head: the wait goes on";
  EXPECT_FALSE(flag.enabled);
  EXPECT_FALSE(list.Remove(3));
  FileTransferInfo head;
  // While the head's completion is awaited, PeekHead gives nothing to send.
  EXPECT_FALSE(list.PeekHead(head)) << "waiting";
  EXPECT_TRUE(list.Remove(1)) << "the head: nothing to wait for";
  EXPECT_TRUE(flag.enabled);
  ASSERT_TRUE(list.PeekHead(head));
  EXPECT_EQ(head.transferId, 2u);
  EXPECT_STREQ(head.name, "b");
  EXPECT_EQ(head.senderId, kOwnId);
  // FinishSending with an id that is not the head returns false and leaves sending enabled.
  EXPECT_FALSE(list.FinishSending(7)) << "cancelled meanwhile";
  EXPECT_TRUE(flag.enabled);

  // A 400-character path is accepted by Add; Clear then removes it with the rest.
  const std::string longPath(400, 'p');
  list.Add(4, 1, longPath.c_str(), kOwnId);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
}

} // namespace
