// The file receiver: files stored whole under their confined names, page
// images in the folder of their sender's user id, files of the same name
// replaced, refusals reported as not stored, dropped incomplete files (the
// files of members who left after the grace time) and the progress rhythm.
#include "FileReceiver.h"
#include "FileTransferWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileTransferTestSupport.h"

using namespace kivtest;

namespace {

// One entry per host callback; lost entries reuse the struct, and OnFileLost always fills stored
// with false.
struct Received
{
  int32_t kind;
  uint32_t senderId;
  uint32_t transferId;
  bool stored;
};

// Keeps every callback in the order it came, so tests can compare whole sequences. The folders it
// hands out are set by SetUp or by each case loop before a receiver is built.
class RecordingHost : public CFileReceiverHost
{
public:
  PString GetPrintFolder() override { return printFolder; }
  PString GetDownloadFolder() override { return downloadFolder; }
  void OnReceiveProgress(uint32_t transferId, uint32_t bytes) override
  {
    progress.push_back({ transferId, bytes });
  }
  void OnFileReceived(int32_t kind, uint32_t senderId, uint32_t transferId, bool stored) override
  {
    received.push_back({ kind, senderId, transferId, stored });
  }
  void OnFileLost(int32_t kind, uint32_t senderId, uint32_t transferId) override
  {
    lost.push_back({ kind, senderId, transferId, false });
  }

  PString printFolder;
  PString downloadFolder;
  // Each pair is a transfer id and the byte count that was reported for it.
  std::vector<std::pair<uint32_t, uint32_t>> progress;
  std::vector<Received> received;
  std::vector<Received> lost;
};

const uint32_t kSender = 0x00050003;  // conference 5, user 3

// The struct is zeroed first, so fields left unset and the tail of name are zero. strncpy stops
// one byte short of the buffer, so the name always stays terminated, and a longer name is cut. The
// defaults are kind 1, transfer 9 and kSender as the announced sender.
FileTransferInfo Info(const char* name, uint32_t size, int32_t kind = 1, uint32_t transferId = 9,
                      uint32_t senderId = kSender)
{
  FileTransferInfo info;
  memset(&info, 0, sizeof(info));
  strncpy(info.name, name, sizeof(info.name) - 1);
  info.size = size;
  info.kind = kind;
  info.transferId = transferId;
  info.senderId = senderId;
  return info;
}

class FileReceiverTest : public ::testing::Test
{
protected:
  // Each test gets a fresh scratch root. The down and print folders are only named here; creating
  // them is left to the receiver, or to a test that needs one beforehand.
  void SetUp() override
  {
    root = ScratchFolder("recv");
    host.downloadFolder = Join(root, "down").c_str();
    host.printFolder = Join(root, "print").c_str();
  }

  // Sends bytes in packets of at most 876 data bytes.
  void Feed(CFileReceiver& receiver, const std::string& bytes, uint32_t transferId = 9,
            uint32_t senderId = kSender)
  {
    // The data goes out in packets of at most 876 bytes; for example, 2000 bytes go as 876, 876
    // and 248. Each packet must be accepted, and an empty string sends no packet at all.
    for (size_t at = 0; at < bytes.size(); at += 876) {
      const size_t n = std::min<size_t>(876, bytes.size() - at);
      EXPECT_TRUE(receiver.WriteReceivedPacket(transferId, senderId, n, bytes.data() + at));
    }
  }

  std::string root;
  RecordingHost host;
};

TEST_F(FileReceiverTest, AFileArrivesWholeUnderItsNameAndIsReportedOnce)
{
  CFileReceiver receiver(host);
  const std::string bytes = PatternBytes(2000);
  ASSERT_TRUE(receiver.StartReceivedFile(Info("report.bin", 2000), kSender));
  EXPECT_TRUE(receiver.IsReceiving());
  // 1752 is two full packets, so the file stays 248 bytes short.
  Feed(receiver, bytes.substr(0, 1752));
  EXPECT_TRUE(host.received.empty());
  EXPECT_EQ(ReadFileBytes(Join(root, "down/report.bin")), "<missing>")
      << "no file carries its name before its last byte";
  Feed(receiver, bytes.substr(1752));

  EXPECT_EQ(ReadFileBytes(Join(root, "down/report.bin")), bytes);
  EXPECT_EQ(FilesBelow(root), std::set<std::string>({ "down/report.bin" }));
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(host.received[0].kind, 1);
  EXPECT_EQ(host.received[0].senderId, kSender);
  EXPECT_EQ(host.received[0].transferId, 9u);
  EXPECT_TRUE(host.received[0].stored);
  EXPECT_FALSE(receiver.IsReceiving());
  // Once the file is whole, a packet of the same transfer and sender is refused.
  EXPECT_FALSE(receiver.WriteReceivedPacket(9, kSender, 3, "abc")) << "idle again";
}

TEST_F(FileReceiverTest, APageImageLandsInTheFolderOfItsSendersUserIdAndReplacesTheOldOne)
{
  CFileReceiver receiver(host);
  // The same page-image name is sent twice. Kind 0 makes it a page image, and its folder "3" is
  // the user part of kSender; the transfer id plays no part in where it lands.
  for (const char* content : { "first image", "second image" }) {
    ASSERT_TRUE(receiver.StartReceivedFile(Info("2.jpg", static_cast<uint32_t>(strlen(content)), 0,
                                                0x00010002), kSender));
    Feed(receiver, content, 0x00010002);
    EXPECT_EQ(ReadFileBytes(Join(root, "print/3/2.jpg")), content);
  }
  EXPECT_EQ(FilesBelow(root), std::set<std::string>({ "print/3/2.jpg" }));
  // Join builds paths with '/', while the receiver reports native ones, so the expected path has
  // its separators replaced.
  EXPECT_EQ(receiver.GetLastStoredPath(), PString(Join(root, "print/3/2.jpg").c_str()).Replace("/", PString(kPathSeparator), true));
  EXPECT_TRUE(host.progress.empty()) << "page images report no progress";
}

TEST_F(FileReceiverTest, ASharedFileReplacesTheFileOfItsNameAndHoldsExactlyTheBytesReceived)
{
  // The download folder is made here only so that the older file can be written before any
  // receiver exists.
  PDirectory::Create(host.downloadFolder);
  WriteFileBytes(Join(root, "down/a.txt"), "an older and longer file");
  CFileReceiver receiver(host);
  ASSERT_TRUE(receiver.StartReceivedFile(Info("a.txt", 5), kSender));
  Feed(receiver, "yo");
  EXPECT_EQ(ReadFileBytes(Join(root, "down/a.txt")), "an older and longer file")
      << "the old file stays until the new one is whole";
  Feed(receiver, "urs");
  EXPECT_EQ(ReadFileBytes(Join(root, "down/a.txt")), "yours");
  EXPECT_EQ(FilesBelow(root), std::set<std::string>({ "down/a.txt" }));
  // A 5-byte file gets a single progress report, at its end.
  EXPECT_EQ(host.progress, (std::vector<std::pair<uint32_t, uint32_t>>{ { 9, 5 } }));
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_TRUE(host.received[0].stored);
}

TEST_F(FileReceiverTest, AZeroByteFileCompletesAtItsStart)
{
  CFileReceiver receiver(host);
  // With size 0 the start alone completes the file: an empty file is written and reported without
  // any packet.
  EXPECT_TRUE(receiver.StartReceivedFile(Info("empty.txt", 0), kSender));
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(ReadFileBytes(Join(root, "down/empty.txt")), "");
  EXPECT_FALSE(receiver.IsReceiving());
}

TEST_F(FileReceiverTest, AnUnfinishedFileIsDroppedByTheNextStartAndByAbandon)
{
  CFileReceiver receiver(host);
  // Transfer 1 stops after 876 of its 2000 bytes. A start from the same sender ends it without a
  // report.
  ASSERT_TRUE(receiver.StartReceivedFile(Info("half.bin", 2000, 1, 1), kSender));
  Feed(receiver, PatternBytes(876), 1);
  ASSERT_TRUE(receiver.StartReceivedFile(Info("whole.bin", 3, 1, 2), kSender));
  EXPECT_FALSE(receiver.WriteReceivedPacket(1, kSender, 3, "old")) << "the old transfer is over";
  Feed(receiver, "new", 2);
  // Transfer 3 stops at 5 of its 10 bytes, and Abandon ends it. Only the one whole file stays on
  // disk, and only it is reported.
  ASSERT_TRUE(receiver.StartReceivedFile(Info("lost.bin", 10, 1, 3), kSender));
  Feed(receiver, "12345", 3);
  receiver.Abandon();
  EXPECT_EQ(FilesBelow(root), std::set<std::string>({ "down/whole.bin" }));
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(host.received[0].transferId, 2u);
}

TEST_F(FileReceiverTest, PacketsOfAnotherTransferOrSenderAndPacketsWhileIdleAreIgnored)
{
  CFileReceiver receiver(host);
  // Before any start, no transfer id and sender pair is accepted.
  EXPECT_FALSE(receiver.WriteReceivedPacket(0, 0, 3, "abc")) << "all-zero idle description";
  ASSERT_TRUE(receiver.StartReceivedFile(Info("x.bin", 3), kSender));
  // While x.bin is open, a packet with the wrong transfer id and then one with the wrong sender
  // are refused, and neither touches the file.
  EXPECT_FALSE(receiver.WriteReceivedPacket(10, kSender, 3, "abc"));
  EXPECT_FALSE(receiver.WriteReceivedPacket(9, kSender + 1, 3, "abc"));
  Feed(receiver, "xyz");
  EXPECT_EQ(ReadFileBytes(Join(root, "down/x.bin")), "xyz");
  EXPECT_EQ(host.received.size(), 1u);
}

// What a member may announce, and where it ends up: always inside the
// folder the kind names, or nowhere.
TEST_F(FileReceiverTest, HostileNamesAndSizesAreConfinedOrRefused)
{
  // One announced file per case, with the folder-relative path where it should end up.
  struct Case
  {
    const char* name;
    uint32_t size;
    int32_t kind;
    uint32_t announcedSender;  // item 5
    const char* stored;        // below root; null: refused
  };
  // The table shows how names are confined. Folder parts in either separator are cut away, and so
  // is anything up to the last colon; trailing dots and spaces are trimmed. Names that are empty,
  // name only a folder or "..", name a device with or without an extension, or contain control
  // characters, '?' or '|' are refused. Page images always go to the folder of the envelope's
  // user, whatever folder their name names.
  const Case cases[] = {
    { "..\\..\\evil.txt", 4, 1, kSender, "down/evil.txt" },
    { "../../evil.txt", 4, 1, kSender, "down/evil.txt" },
    { "C:\\Windows\\system.ini", 4, 1, kSender, "down/system.ini" },
    { "/etc/passwd", 4, 1, kSender, "down/passwd" },
    { "c:evil.txt", 4, 1, kSender, "down/evil.txt" },
    { "a.txt:hidden", 4, 1, kSender, "down/hidden" },
    { "trail. . ", 4, 1, kSender, "down/trail" },
    { "..", 4, 1, kSender, nullptr },
    { "sub\\..", 4, 1, kSender, nullptr },
    { "", 4, 1, kSender, nullptr },
    { "folder\\", 4, 1, kSender, nullptr },
    { "CON", 4, 1, kSender, nullptr },
    { "nul.txt", 4, 1, kSender, nullptr },
    { "Com1.log", 4, 1, kSender, nullptr },
    { "a\x01" "b", 4, 1, kSender, nullptr },
    { "what?.txt", 4, 1, kSender, nullptr },
    { "pipe|.txt", 4, 1, kSender, nullptr },
    // max_transfer_file_size is the file-sharing module's, applied when it
    // accepts an offer: what comes is stored whatever its size.
    { "big.bin", 1 << 20, 1, kSender, "down/big.bin" },
    { "..\\7\\1.jpg", 4, 0, kSender, "print/3/1.jpg" },
    // A member that queued the file under the id of an earlier conference
    // names that id; the file is the envelope's member's, as its packets are.
    { "2.jpg", 4, 0, 0x00070003, "print/3/2.jpg" },
    { "2.jpg", 4, 0, 0x00050007, "print/3/2.jpg" },
    { "\xb1\x5c.txt", 4, 1, kSender, "down/\xb1\x5c.txt" },  // a two-byte character ending in 0x5C
    { "a\x7f" "b.txt", 4, 1, kSender, "down/a\x7f" "b.txt" },  // DEL is allowed in a name
    { "odd.bin", 4, 2, kSender, "down/odd.bin" },  // any other kind is a shared file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("name ") + c.name);
    // A fresh folder per case, so FilesBelow sees only this case's file.
    const std::string folder = ScratchFolder("hostile");
    host.downloadFolder = Join(folder, "down").c_str();
    host.printFolder = Join(folder, "print").c_str();
    host.received.clear();
    host.progress.clear();
    // A new receiver per case, so no transfer carries over from the previous case.
    CFileReceiver receiver(host);
    const bool opened = receiver.StartReceivedFile(Info(c.name, c.size, c.kind, 9, c.announcedSender),
                                                   kSender);
    EXPECT_EQ(opened, c.stored != nullptr);
    // Packets carry the sender's own id, the envelope's.
    Feed(receiver, PatternBytes(c.size), 9, kSender);
    const std::set<std::string> found = FilesBelow(folder);
    // Stored or not, the file is over once its bytes are counted.
    ASSERT_EQ(host.received.size(), 1u);
    EXPECT_EQ(host.received[0].stored, c.stored != nullptr);
    EXPECT_EQ(host.received[0].transferId, 9u);
    EXPECT_EQ(host.received[0].senderId, kSender);
    if (c.stored == nullptr) {
      EXPECT_TRUE(found.empty());
      EXPECT_TRUE(host.progress.empty()) << "no progress of a file that is not being stored";
    }
    else {
      // Exactly one file per stored case: nothing is left over from a temporary file.
      EXPECT_EQ(found.size(), 1u);
      EXPECT_EQ(ReadFileBytes(Join(folder, c.stored)), PatternBytes(c.size));
    }
  }
}

// Two members' files interleaved by the server: each goes on where it
// was, a start from one member leaves the other's file alone, and packets
// of one never join the other's file even under the same transfer id.
TEST_F(FileReceiverTest, TwoMembersFilesInterleavedArriveWholeEachUnderItsOwnName)
{
  // Another member of the same conference, as user 4.
  const uint32_t kOther = 0x00050004;
  CFileReceiver receiver(host);
  const std::string big = PatternBytes(876 * 4, 1);
  ASSERT_TRUE(receiver.StartReceivedFile(Info("big.bin", static_cast<uint32_t>(big.size())), kSender));
  Feed(receiver, big.substr(0, 876 * 2));
  // Both members use transfer id 9, so only the sender id keeps their packets apart.
  ASSERT_TRUE(receiver.StartReceivedFile(Info("small.txt", 5, 1, 9, kOther), kOther));
  // Three bytes from the second member fall between the first member's packets.
  EXPECT_TRUE(receiver.WriteReceivedPacket(9, kOther, 3, "sma"));
  Feed(receiver, big.substr(876 * 2, 876));
  // These two bytes finish "small", the second member's file, while the first member's file is
  // still one packet short.
  EXPECT_TRUE(receiver.WriteReceivedPacket(9, kOther, 2, "ll"));
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(host.received[0].senderId, kOther);
  EXPECT_TRUE(host.received[0].stored);
  EXPECT_TRUE(receiver.IsReceiving()) << "the first member's file goes on";
  Feed(receiver, big.substr(876 * 3));

  ASSERT_EQ(host.received.size(), 2u);
  EXPECT_EQ(host.received[1].senderId, kSender);
  EXPECT_EQ(host.received[1].transferId, 9u);
  EXPECT_TRUE(host.received[1].stored);
  EXPECT_EQ(ReadFileBytes(Join(root, "down/big.bin")), big);
  EXPECT_EQ(ReadFileBytes(Join(root, "down/small.txt")), "small");
  EXPECT_EQ(FilesBelow(root), std::set<std::string>({ "down/big.bin", "down/small.txt" }));
  EXPECT_FALSE(receiver.IsReceiving());
}

// A member who leaves just after writing its last packet: the member list
// overtakes the file's last packets. The file is still stored and reported
// as any other, and the progress reaches its end.
TEST_F(FileReceiverTest, TheFileOfAMemberWhoLeftIsStoredWhenItsLastPacketsComeAfterTheMemberList)
{
  uint64_t now = 5000;
  // The clock is read through the lambda, so the test moves time by hand; 60000 ms is the grace
  // time.
  CFileReceiver receiver(host, [&now]() { return now; }, 60000);
  const std::string bytes = PatternBytes(150000, 3);
  ASSERT_TRUE(receiver.StartReceivedFile(Info("last.bin", 150000), kSender));
  // 154 packets are 134904 of the 150000 bytes.
  Feed(receiver, bytes.substr(0, 876 * 154));
  receiver.SenderLeft(kSender);
  now += 59999;  // a slow link: the rest comes just within the grace time
  // 59999 ms have passed since the member list, which is still short of the grace time, so the
  // file stays.
  receiver.DropFilesOfLeftMembers();
  EXPECT_TRUE(receiver.IsReceiving());
  // Ten more packets, up to 143664 bytes. They restart the grace time.
  Feed(receiver, bytes.substr(876 * 154, 876 * 10));
  now += 59999;  // counted from the last packet, not from the member list
  receiver.DropFilesOfLeftMembers();
  // The last 6336 bytes go as seven full packets and one of 204.
  Feed(receiver, bytes.substr(876 * 164));

  EXPECT_EQ(ReadFileBytes(Join(root, "down/last.bin")), bytes);
  EXPECT_EQ(FilesBelow(root), std::set<std::string>({ "down/last.bin" }));
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(host.received[0].senderId, kSender);
  EXPECT_EQ(host.received[0].transferId, 9u);
  EXPECT_TRUE(host.received[0].stored);
  ASSERT_FALSE(host.progress.empty());
  EXPECT_EQ(host.progress.back(), std::make_pair(9u, 150000u));
  EXPECT_FALSE(receiver.IsReceiving());
}

// What ends the unfinished file of a member who left, with its temporary
// file: no packet for the grace time, a new start from the same id, or
// this terminal leaving. Another member's file is never touched.
TEST_F(FileReceiverTest, TheUnfinishedFileOfAMemberWhoLeftEndsOnlyByGraceNewStartOrOwnLeave)
{
  // Each case has two open files: kSender's shared transfer 1, with 5 of its 10 bytes in, and
  // kOther's page image transfer 2, with 4 of its 8 bytes in.
  const uint32_t kOther = 0x00050004;
  const uint64_t kGrace = 60000;
  enum Ending { GraceAfterLastPacket, GraceLongBeforeLeaving, NewStart, OwnLeave };
  struct Case
  {
    const char* what;
    Ending ending;
  };
  const Case cases[] = {
    { "no packet for the grace time after the member list", GraceAfterLastPacket },
    { "the file had stalled long before its member left", GraceLongBeforeLeaving },
    { "the same id starts a new file", NewStart },
    { "this terminal leaves the conference", OwnLeave },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = ScratchFolder("left");
    host.downloadFolder = Join(folder, "down").c_str();
    host.printFolder = Join(folder, "print").c_str();
    host.received.clear();
    host.lost.clear();
    uint64_t now = 1000;
    CFileReceiver receiver(host, [&now]() { return now; }, kGrace);
    ASSERT_TRUE(receiver.StartReceivedFile(Info("gone.bin", 10, 1, 1), kSender));
    ASSERT_TRUE(receiver.StartReceivedFile(Info("2.jpg", 8, 0, 2, kOther), kOther));
    Feed(receiver, "12345", 1);
    Feed(receiver, "abcd", 2, kOther);
    ASSERT_EQ(FilesBelow(folder).size(), 2u) << "two temporary files";

    // Here the last packet lies three grace times back when the member leaves, so one drop right
    // after leaving ends the file: the time counts from the last packet.
    if (c.ending == GraceLongBeforeLeaving)
      now += kGrace * 3;
    receiver.SenderLeft(kSender);
    // An id with no file leaves both files as they were.
    receiver.SenderLeft(0x00050009);  // nobody's file: nothing changes
    if (c.ending == GraceLongBeforeLeaving) {
      receiver.DropFilesOfLeftMembers();
    }
    else {
      // One millisecond short of the grace time since the last packet, a drop removes nothing.
      now += kGrace - 1;
      receiver.DropFilesOfLeftMembers();
      ASSERT_EQ(FilesBelow(folder).size(), 2u) << "still within the grace time";
      switch (c.ending) {
        case GraceAfterLastPacket:
          // At exactly the grace time the file is dropped.
          now += 1;
          receiver.DropFilesOfLeftMembers();
          break;
        case NewStart:
          ASSERT_TRUE(receiver.StartReceivedFile(Info("anew.bin", 3, 1, 3), kSender));
          break;
        case OwnLeave:
          receiver.Abandon();
          break;
        default:
          break;
      }
    }

    // Whatever ended the file, its transfer takes no more packets.
    EXPECT_FALSE(receiver.WriteReceivedPacket(1, kSender, 5, "67890")) << "its file is gone";
    // OnFileLost is reported only when the grace time ends a file. A new start and Abandon end it
    // silently.
    if (c.ending == GraceAfterLastPacket || c.ending == GraceLongBeforeLeaving) {
      ASSERT_EQ(host.lost.size(), 1u) << "the host hears it will not come";
      EXPECT_EQ(host.lost[0].kind, 1);
      EXPECT_EQ(host.lost[0].senderId, kSender);
      EXPECT_EQ(host.lost[0].transferId, 1u);
    }
    else {
      EXPECT_TRUE(host.lost.empty());
    }
    // Abandon ends the other member's file too, so nothing stays on disk and nothing is reported.
    if (c.ending == OwnLeave) {
      EXPECT_TRUE(FilesBelow(folder).empty());
      EXPECT_TRUE(host.received.empty());
      continue;
    }
    // In the NewStart case, the new file's temporary file stands beside the other member's.
    EXPECT_EQ(FilesBelow(folder).size(), c.ending == NewStart ? 2u : 1u)
        << "its temporary file went with it";
    // The other member's page image goes on to its full 8 bytes, still in user 4's folder.
    Feed(receiver, "efgh", 2, kOther);
    if (c.ending == NewStart)
      Feed(receiver, "new", 3);
    std::set<std::string> expected = { "print/4/2.jpg" };
    if (c.ending == NewStart)
      expected.insert("down/anew.bin");
    EXPECT_EQ(FilesBelow(folder), expected);
    EXPECT_EQ(ReadFileBytes(Join(folder, "print/4/2.jpg")), "abcdefgh");
    for (const Received& r : host.received)
      EXPECT_NE(r.transferId, 1u) << "the dropped file is never reported";
  }
}

TEST_F(FileReceiverTest, WithoutAFolderNothingIsWrittenAnywhere)
{
  host.downloadFolder = "";
  host.printFolder = "";
  CFileReceiver receiver(host);
  // With no folder the start is refused, yet its packets are still accepted and counted, so each
  // file ends and is reported as not stored.
  EXPECT_FALSE(receiver.StartReceivedFile(Info("a.txt", 3), kSender));
  Feed(receiver, "abc");
  EXPECT_FALSE(receiver.StartReceivedFile(Info("1.jpg", 3, 0), kSender));
  Feed(receiver, "abc");
  EXPECT_TRUE(FilesBelow(root).empty());
  ASSERT_EQ(host.received.size(), 2u) << "both are over for their sender";
  EXPECT_FALSE(host.received[0].stored);
  EXPECT_FALSE(host.received[1].stored);
}

TEST_F(FileReceiverTest, MoreBytesThanAnnouncedDropTheFile)
{
  CFileReceiver receiver(host);
  ASSERT_TRUE(receiver.StartReceivedFile(Info("over.bin", 4), kSender));
  // A 6-byte packet for a 4-byte file is accepted, but the file is dropped: nothing stays on disk,
  // and it is reported as not stored.
  EXPECT_TRUE(receiver.WriteReceivedPacket(9, kSender, 6, "abcdef"));
  EXPECT_TRUE(FilesBelow(root).empty());
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_FALSE(host.received[0].stored);
}

TEST_F(FileReceiverTest, ProgressComesAtMostEvery201MsAndOnceAtTheEnd)
{
  uint64_t now = 1000;
  // The grace time is left at the receiver's own default; only the clock is injected.
  CFileReceiver receiver(host, [&now]() { return now; });
  const std::string bytes = PatternBytes(876 * 6);
  ASSERT_TRUE(receiver.StartReceivedFile(Info("p.bin", static_cast<uint32_t>(bytes.size())), kSender));
  const uint64_t steps[] = { 0, 100, 200, 201, 50, 300 };  // ms before each packet
  for (int i = 0; i < 6; ++i) {
    now += steps[i];
    receiver.WriteReceivedPacket(9, kSender, 876, bytes.data() + 876 * i);
  }
  // Packet times 1000 (clock starts), 1100, 1300 (report), 1501 (report),
  // 1551, 1851 (the end).
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
    { 9, 876 * 3 }, { 9, 876 * 4 }, { 9, 876 * 6 } };
  // A report needs at least 201 ms since the clock started or since the last report: 1300 - 1000 =
  // 300 and 1501 - 1300 = 201 both qualify, 1100 and 1551 do not. The end is always reported.
  EXPECT_EQ(host.progress, expected);
}

} // namespace
