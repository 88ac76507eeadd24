// The framed connection: how envelopes are cut into writes and reads.
#include "ConnectionTestSupport.h"
#include "KIVConnection.h"
#include "KIVTransports.h"
#include "MsgWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using conntest::EnvelopeHeader;
using conntest::TraceCapture;

// A channel that records every write and read call and serves reads from
// a script, at most maxPerRead bytes each; an empty script fails the read.
class ScriptedChannel : public PChannel
{
public:
  // Each entry is the length a Write call was asked for, pushed before the failure check, so the
  // failing call is listed too.
  std::vector<PINDEX> writeSizes;
  // Only the bytes each call accepted, in order, so this holds exactly what a peer would receive.
  std::string written;
  std::vector<PINDEX> readSizes;
  std::string toRead;
  size_t readPosition = 0;
  // P_MAX_INDEX places no cap; a smaller value makes every read or write short.
  PINDEX maxPerRead = P_MAX_INDEX;
  PINDEX maxPerWrite = P_MAX_INDEX;
  bool emptyReads = false;  // reads succeed with nothing, as a closing peer's may
  // -1 matches no call number, so by default no write fails.
  int failWriteNumber = -1;  // the write call (from 0) that fails
  bool open = true;

  bool IsOpen() const override { return open; }
  bool Close() override
  {
    open = false;
    return true;
  }

  bool Write(const void* buf, PINDEX len) override
  {
    const int number = static_cast<int>(writeSizes.size());
    writeSizes.push_back(len);
    if (number == failWriteNumber) {
      SetLastWriteCount(0);
      return SetErrorValues(Miscellaneous, 0, LastWriteError);
    }
    // The last write count tells the connection how much was taken, and it must write the
    // remainder itself.
    const PINDEX count = std::min(len, maxPerWrite);
    written.append(static_cast<const char*>(buf), static_cast<size_t>(count));
    SetLastWriteCount(count);
    return true;
  }

  bool Read(void* buf, PINDEX len) override
  {
    readSizes.push_back(len);
    if (emptyReads) {
      SetLastReadCount(0);
      return true;
    }
    // Once the script is used up, the read fails as a timeout with error number 110, which is the
    // number the failed-read test expects in its trace line.
    const size_t left = toRead.size() - readPosition;
    if (left == 0) {
      SetLastReadCount(0);
      return SetErrorValues(Timeout, 110, LastReadError);
    }
    // Each read brings the least of what was asked, what is left in the script and the per-read
    // cap.
    const size_t count = std::min({ static_cast<size_t>(len), left, static_cast<size_t>(maxPerRead) });
    std::copy_n(toRead.data() + readPosition, count, static_cast<char*>(buf));
    readPosition += count;
    SetLastReadCount(static_cast<PINDEX>(count));
    return true;
  }
};

// A connection over a scripted channel (the transport owns the channel).
struct ScriptedConnection
{
  CKIVEndpoint endpoint;
  // The channel is handed to the transport in the constructor body; this pointer stays only to
  // inspect the recorded calls.
  ScriptedChannel* channel = new ScriptedChannel;
  CKIVConnection* connection;

  ScriptedConnection()
  {
    CH323TransportTCP* transport = new CH323TransportTCP(endpoint);
    transport->Open(channel);
    connection = new CKIVConnection(transport, 0, "", 0, 0);
  }
  ~ScriptedConnection() { delete connection; }
};

// The repeating letters make a misplaced or repeated piece show up when the written bytes are
// compared.
std::string Pattern(size_t length)
{
  std::string body(length, '\0');
  for (size_t i = 0; i < length; ++i)
    body[i] = static_cast<char>('a' + i % 26);
  return body;
}

TEST(KIVConnectionTest, BodyIsWrittenAfterTheHeaderInPiecesOf900)
{
  ScriptedConnection c;
  const std::string body = Pattern(2000);
  CMsgBuf msg(2000034, 0x00050003, body.data(), 2000);

  ASSERT_TRUE(c.connection->WriteMessage(msg));

  // The 16-byte header comes first, then 2000 body bytes in calls of at most 900: 900, 900 and the
  // last 200.
  EXPECT_EQ((std::vector<PINDEX>{ 16, 900, 900, 200 }), c.channel->writeSizes);
  // 01 00 | 00 1E 84 A2 | 00 05 00 03 | 00 00 00 00 | 07 D0
  const std::string header("\x01\x00\x00\x1E\x84\xA2\x00\x05\x00\x03\x00\x00\x00\x00\x07\xD0", 16);
  EXPECT_EQ(header + body, c.channel->written);
}

TEST(KIVConnectionTest, EmptyBodyIsTheHeaderAlone)
{
  ScriptedConnection c;
  CMsgBuf msg(2000012, 7, nullptr, 0);
  ASSERT_TRUE(c.connection->WriteMessage(msg));
  EXPECT_EQ((std::vector<PINDEX>{ 16 }), c.channel->writeSizes);
  EXPECT_EQ(EnvelopeHeader(2000012, 7, 0, 0), c.channel->written);
}

TEST(KIVConnectionTest, AFailedWriteEndsTheMessageWithoutATraceLine)
{
  TraceCapture trace;
  ScriptedConnection c;
  // The first write is the header, so call number 1 is the first body piece. No third call is made
  // after it fails.
  c.channel->failWriteNumber = 1;  // the first body piece
  const std::string body = Pattern(1000);
  CMsgBuf msg(2000034, 1, body.data(), 1000);

  EXPECT_FALSE(c.connection->WriteMessage(msg));
  EXPECT_EQ((std::vector<PINDEX>{ 16, 900 }), c.channel->writeSizes);
  // The failure must not produce a trace line from any file whose name contains "KIVConnection".
  for (const TraceCapture::Line& line : trace.Lines())
    EXPECT_EQ(std::string::npos, line.file.find("KIVConnection")) << line.text;
}

// A write that takes fewer bytes than it was given is followed by one for
// the rest, so the peer gets the envelope whole.
struct ShortWriteCase
{
  PINDEX maxPerWrite;
  size_t bodyLength;
  std::vector<PINDEX> writeSizes;  // what each call was asked to write
};

class ShortWriteTest : public ::testing::TestWithParam<ShortWriteCase>
{
};

TEST_P(ShortWriteTest, TheRestIsWrittenUntilTheMessageIsWhole)
{
  const ShortWriteCase& c = GetParam();
  ScriptedConnection s;
  s.channel->maxPerWrite = c.maxPerWrite;
  const std::string body = Pattern(c.bodyLength);
  // The body length is carried as uint16_t, the type of the message's length.
  CMsgBuf msg(2000034, 0x00050003, body.data(), static_cast<uint16_t>(c.bodyLength));

  ASSERT_TRUE(s.connection->WriteMessage(msg));
  EXPECT_EQ(c.writeSizes, s.channel->writeSizes);
  // However short the writes were, the peer's bytes are the whole envelope, header then body.
  EXPECT_EQ(EnvelopeHeader(2000034, 0x00050003, 0, static_cast<uint16_t>(c.bodyLength)) + body,
            s.channel->written);
}

// For the 500-byte cap with an 1800-byte body: 900 is asked and 500 taken, leaving 1300. Again 900
// is asked and 500 taken, leaving 800. Then 800 is asked and 500 taken, and the last 300 is asked.
// Each ask is the smaller of 900 and what is left.
INSTANTIATE_TEST_SUITE_P(Pieces, ShortWriteTest, ::testing::Values(
    // 10 of the header, then its last 6; the body in pieces of 900 asked.
    ShortWriteCase{ 10, 5, { 16, 6, 5 } },
    ShortWriteCase{ 700, 1000, { 16, 900, 300 } },
    ShortWriteCase{ 500, 1800, { 16, 900, 900, 800, 300 } },
    ShortWriteCase{ 1, 2, { 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 2, 1 } }));

// A read that brings nothing ends the message instead of asking again
// without end.
TEST(KIVConnectionTest, AReadThatBringsNothingFailsTheMessage)
{
  ScriptedConnection c;
  // Each read succeeds with zero bytes. The single header read shows the connection gives up at
  // once rather than asking again.
  c.channel->emptyReads = true;
  CMsgBuf msg;
  EXPECT_FALSE(c.connection->ReadMessage(msg));
  EXPECT_EQ((std::vector<PINDEX>{ 16 }), c.channel->readSizes);
}

TEST(KIVConnectionTest, BodyIsReadInPiecesOfAtMost900)
{
  ScriptedConnection c;
  const std::string body = Pattern(2000);
  c.channel->toRead = EnvelopeHeader(2000034, 0x00050003, 9, 2000) + body;
  c.channel->maxPerRead = 700;
  CMsgBuf msg;

  ASSERT_TRUE(c.connection->ReadMessage(msg));

  // Header (16), then 900 asked, 700 come; 900 asked again, 700 come; the
  // last 600.
  EXPECT_EQ((std::vector<PINDEX>{ 16, 900, 900, 600 }), c.channel->readSizes);
  EXPECT_EQ(2000034u, msg.msgId);
  EXPECT_EQ(0x00050003u, msg.senderId);
  EXPECT_EQ(9u, msg.extraParam);
  ASSERT_EQ(2000, msg.GetBodyLength());
  EXPECT_EQ(body, std::string(msg.GetBody(), 2000));
  // The body buffer holds a NUL just past its last byte, so the body can also be read as a C
  // string.
  EXPECT_EQ('\0', msg.GetBody()[2000]);
}

TEST(KIVConnectionTest, HeaderArrivingInPiecesIsCompletedFirst)
{
  ScriptedConnection c;
  c.channel->toRead = EnvelopeHeader(1000002, 3, 0, 4) + "abcd";
  c.channel->maxPerRead = 10;
  CMsgBuf msg;

  ASSERT_TRUE(c.connection->ReadMessage(msg));
  // The header comes as 10 bytes, then the missing 6 are asked for, and only then the 4 body
  // bytes.
  EXPECT_EQ((std::vector<PINDEX>{ 16, 6, 4 }), c.channel->readSizes);
  EXPECT_EQ("abcd", std::string(msg.GetBody(), msg.GetBodyLength()));
}

TEST(KIVConnectionTest, EmptyBodyNeedsNoBodyRead)
{
  ScriptedConnection c;
  c.channel->toRead = EnvelopeHeader(2000012, 5, 0, 0);
  CMsgBuf msg;
  ASSERT_TRUE(c.connection->ReadMessage(msg));
  EXPECT_EQ((std::vector<PINDEX>{ 16 }), c.channel->readSizes);
  EXPECT_EQ(0, msg.GetBodyLength());
  EXPECT_EQ(2000012u, msg.msgId);
}

TEST(KIVConnectionTest, OversizeBodyLengthIsAnInvalidPacketAndNothingMoreIsRead)
{
  TraceCapture trace;
  ScriptedConnection c;
  // A declared length of 65531 is rejected on the header alone. The 100 bytes that follow are
  // never asked for, and the trace line appears once.
  c.channel->toRead = EnvelopeHeader(2000034, 1, 0, 65531) + Pattern(100);
  CMsgBuf msg;

  EXPECT_FALSE(c.connection->ReadMessage(msg));
  EXPECT_EQ((std::vector<PINDEX>{ 16 }), c.channel->readSizes);
  EXPECT_EQ(1u, trace.Count("CKIVConnection received invalid packet!"));
}

TEST(KIVConnectionTest, AFailedReadIsTracedWithTheErrorNumber)
{
  TraceCapture trace;
  ScriptedConnection c;
  // The header and 20 body bytes arrive, then the read for the remaining 30 finds the script
  // empty. The channel's error number 110 is what the trace line reports.
  c.channel->toRead = EnvelopeHeader(2000034, 1, 0, 50) + Pattern(20);  // body cut short
  CMsgBuf msg;

  EXPECT_FALSE(c.connection->ReadMessage(msg));
  const TraceCapture::Line line = trace.FindPrefix("CKIVConnection read data error");
  EXPECT_EQ("CKIVConnection read data error, error code = 110", line.text);
  EXPECT_EQ(2u, line.level);
}

TEST(KIVConnectionTest, DestroyingTheConnectionClosesItsTransport)
{
  TraceCapture trace;
  {
    ScriptedConnection c;
    EXPECT_TRUE(c.connection->IsOpen());
  }
  // The close trace line comes from destroying the connection, with nothing else closing the
  // channel. The "H323\t" at its start is part of the captured text.
  const TraceCapture::Line line = trace.FindPrefix("H323\tCH323Transport::Close");
  EXPECT_EQ("H323\tCH323Transport::Close", line.text);
  EXPECT_EQ(3u, line.level);
}

TEST(KIVConnectionTest, KeepsItsNameUserIdAndChannel)
{
  CKIVEndpoint endpoint;
  // The transport is never opened, so the connection reports closed while keeping the channel
  // index, user id and name it was given.
  CKIVConnection connection(new CH323TransportTCP(endpoint), 3, "Alice", 0x00050003, 0);
  EXPECT_EQ(3, connection.GetChannelIndex());
  EXPECT_EQ(0x00050003, connection.GetUserId());
  EXPECT_EQ(PString("Alice"), connection.DisplayName());
  connection.SetDisplayName("Bob");
  EXPECT_EQ(PString("Bob"), connection.DisplayName());
  EXPECT_FALSE(connection.IsOpen());
}

} // namespace
