// The message envelope: the 16-byte big-endian header, the body in the
// inline area or a pool block, and the single ownership of pool blocks.
#include "MsgWrapper.h"

#include "EnvelopeTestSupport.h"
#include "FailingHeap.h"
#include "MemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Byte sequences compare with ==, so headers and wire images are checked whole.
typedef std::vector<unsigned char> Bytes;

// Prefix of the level-2 trace CMsgBuf writes when a body needs a pool block; the body length in
// decimal follows it.
const std::string kBodyWarning = "Warning! Size of [exMsgBuf] is too long, exMsgSize = ";

// A body of `length` bytes running through every byte value, the control
// character 0x07 and bytes above 127 included.
std::string PatternBody(size_t length)
{
    // (i*7+1)%251 lies in 0..250 and the +1 moves it to 1..251: i=0 gives 2, i=1 gives 9. No byte
    // is zero, so the NUL that ExpectBody checks after the body cannot be mistaken for content,
    // and a copy that stopped at a zero would show.
    std::string body(length, '\0');
    for (size_t i = 0; i < length; ++i)
        body[i] = static_cast<char>((i * 7 + 1) % 251 + 1); // never 0
    return body;
}

Bytes HeaderBytes(const CMsgBuf& msg)
{
    // EncodeHeader's returned count is checked against 16 while the buffer is sized by HeaderSize.
    Bytes out(CMsgBuf::HeaderSize);
    EXPECT_EQ(16, msg.EncodeHeader(out.data()));
    return out;
}

// Tells an inline body from a pool block by whether the body address falls inside the CMsgBuf
// object's own bytes.
bool InlineBody(const CMsgBuf& msg)
{
    const char* body = msg.GetBody();
    const char* self = reinterpret_cast<const char*>(&msg);
    return body >= self && body < self + sizeof(CMsgBuf);
}

// The empty state: all three ids 0xFFFFFFFF, length 0, a non-null body that starts with NUL, no
// pool block and the body inline. headerVersion is left out, since Reset keeps it.
void ExpectEmpty(const CMsgBuf& msg)
{
    EXPECT_TRUE(msg.IsEmpty());
    EXPECT_EQ(0xFFFFFFFFu, msg.msgId);
    EXPECT_EQ(0xFFFFFFFFu, msg.senderId);
    EXPECT_EQ(0xFFFFFFFFu, msg.extraParam);
    EXPECT_EQ(0u, msg.GetBodyLength());
    ASSERT_NE(nullptr, msg.GetBody());
    EXPECT_EQ('\0', msg.GetBody()[0]);
    EXPECT_FALSE(msg.HasPoolBlock());
    EXPECT_TRUE(InlineBody(msg));
}

// Besides length and bytes, a NUL must sit just past the body, so a body of n bytes needs n+1
// bytes of storage; this is why pool blocks of at least length+1 are expected below.
void ExpectBody(const CMsgBuf& msg, const std::string& body)
{
    ASSERT_EQ(body.size(), msg.GetBodyLength());
    ASSERT_NE(nullptr, msg.GetBody());
    EXPECT_EQ(0, std::memcmp(body.data(), msg.GetBody(), body.size()));
    EXPECT_EQ('\0', msg.GetBody()[body.size()]);
}

// ---------------------------------------------------------------- ByteCursor

TEST(ByteCursor, ReadsBigEndianWordsAndStopsAtTheEnd)
{
    // 00 1E 84 A2 read big-endian is 0x001E84A2 = 2000034, and BE EF gives 0xBEEF. A read with too
    // few bytes left returns 0 without moving, yet a shorter read after it may still use the bytes
    // that remain.
    const unsigned char bytes[] = { 0x00, 0x1E, 0x84, 0xA2, 0xBE, 0xEF, 0x01, 0x02, 0x03 };
    ByteCursor in(bytes, sizeof(bytes));
    EXPECT_EQ(2000034u, in.ReadU32());
    EXPECT_EQ(0xBEEFu, in.ReadU16());
    EXPECT_EQ(6u, in.GetPosition());
    EXPECT_EQ(0u, in.ReadU32()); // three bytes left: 0, no advance
    EXPECT_EQ(6u, in.GetPosition());
    EXPECT_EQ(0x0102u, in.ReadU16());
    // With one byte left ReadU16 returns 0 and the position stays at 8, one short of the end.
    EXPECT_EQ(0u, in.ReadU16()); // one byte left
    EXPECT_EQ(8u, in.GetPosition());
}

TEST(ByteCursor, WritesBigEndianWordsOnlyWhereThereIsRoom)
{
    // The buffer has 9 bytes but the cursor is given 7, and the 0xCC fill shows which bytes were
    // written. After 4+2 bytes one byte of room is left, so both later appends write nothing, the
    // position stays 6 and bytes 6 to 8 keep 0xCC.
    unsigned char out[9];
    std::memset(out, 0xCC, sizeof(out));
    ByteCursor cursor(out, 7);
    cursor.AppendU32(0x00050003u);
    cursor.AppendU16(0x0100);
    cursor.AppendU32(0x11223344u); // one byte of room left: nothing written
    cursor.AppendU16(0x5566);
    EXPECT_EQ(6u, cursor.GetPosition());
    const unsigned char expected[9] = { 0x00, 0x05, 0x00, 0x03, 0x01, 0x00, 0xCC, 0xCC, 0xCC };
    EXPECT_EQ(0, std::memcmp(expected, out, sizeof(out)));
}

TEST(ByteCursor, CursorOverConstantBytesOnlyReads)
{
    unsigned char bytes[4] = { 1, 2, 3, 4 };
    // Over const bytes the cursor refuses appends, leaving position 0 and the data intact, but
    // reads normally: 01 02 03 04 comes back as 0x01020304.
    ByteCursor cursor(static_cast<const unsigned char*>(bytes), sizeof(bytes));
    cursor.AppendU32(0xFFFFFFFFu);
    EXPECT_EQ(0u, cursor.GetPosition());
    EXPECT_EQ(0x01020304u, cursor.ReadU32());
}

// ------------------------------------------------------- construction, reset

TEST(MsgBuf, NewBufferIsEmpty)
{
    // A default buffer carries header version 0x0100 together with the empty state.
    CMsgBuf msg;
    EXPECT_EQ(0x0100, msg.headerVersion);
    ExpectEmpty(msg);
}

TEST(MsgBuf, ConstructionFromFields)
{
    const std::string body = "goodbye!";
    // The field constructor sets extraParam to 0 and copies the 8-byte body inline; a null body
    // with length 0 gives a header-only message with an empty NUL-terminated body.
    CMsgBuf msg(1000002, 0x00050003u, body.data(), uint16_t(body.size()));
    EXPECT_EQ(0x0100, msg.headerVersion);
    EXPECT_EQ(1000002u, msg.msgId);
    EXPECT_EQ(0x00050003u, msg.senderId);
    EXPECT_EQ(0u, msg.extraParam);
    EXPECT_FALSE(msg.HasPoolBlock());
    ExpectBody(msg, body);

    CMsgBuf headerOnly(2000000, 0, nullptr, 0);
    EXPECT_EQ(2000000u, headerOnly.msgId);
    EXPECT_EQ(0u, headerOnly.senderId);
    EXPECT_EQ(0u, headerOnly.extraParam);
    ExpectBody(headerOnly, "");
}

TEST(MsgBuf, ConstructionFromFieldsPutsALargeBodyInAPoolBlock)
{
    // 30000 bytes exceed the inline area, so the constructor takes a pool block of at least 30001
    // bytes, room for the body and its NUL.
    const std::string body = PatternBody(30000);
    CMsgBuf msg(2000035, 7, body.data(), uint16_t(body.size()));
    EXPECT_TRUE(msg.HasPoolBlock());
    EXPECT_GE(CMemoryPool::GetInstance().GetBlockSize(msg.GetBody()), 30001u);
    ExpectBody(msg, body);
}

TEST(MsgBuf, ResetGivesTheBlockBackAndKeepsTheHeaderVersion)
{
    CMsgBuf msg;
    // Version 0x0200, ids 1, 2 and 3, and bodyLength 0x4E20 = 20000, too large for inline storage,
    // so Parse prepares a pool block. Reset returns that block (IsFree becomes true) and restores
    // the empty state, yet headerVersion stays 0x0200.
    const unsigned char header[16] = { 0x02, 0x00, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0x4E, 0x20 };
    ASSERT_TRUE(msg.Parse(header, sizeof(header))); // bodyLength 20000
    ASSERT_TRUE(msg.HasPoolBlock());
    void* block = msg.GetBody();

    msg.Reset();
    ExpectEmpty(msg);
    EXPECT_EQ(0x0200, msg.headerVersion);
    EXPECT_TRUE(CMemoryPool::GetInstance().IsFree(block));
}

// ------------------------------------------------------------ header coding

TEST(MsgBuf, EncodeHeaderOfAChatMessage)
{
    // The header is version (2 bytes), msgId (4), senderId (4), extraParam (4) and body length
    // (2), all big-endian: 01 00, 00 1E 84 A2 = 2000034, 00 05 00 03, 00 00 00 00, 00 0A = 10.
    // EncodeHeader writes just those 16 bytes and returns 16.
    CMsgBuf msg;
    ASSERT_TRUE(msg.SetPayload("0123456789", 10, 2000034, 0x00050003u, 0));
    unsigned char out[20];
    std::memset(out, 0xCC, sizeof(out));
    ASSERT_EQ(16, msg.EncodeHeader(out));
    const unsigned char expected[20] = { 0x01, 0x00, 0x00, 0x1E, 0x84, 0xA2, 0x00, 0x05, 0x00, 0x03,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x0A,
                                         0xCC, 0xCC, 0xCC, 0xCC }; // the body is never written
    EXPECT_EQ(0, std::memcmp(expected, out, sizeof(out)));
}

TEST(MsgBuf, EncodeHeaderOfAnEmptyBufferCarriesTheEmptyIds)
{
    CMsgBuf msg;
    // An empty buffer encodes its 0xFFFFFFFF ids and length 0 as they stand.
    const Bytes expected = { 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00 };
    EXPECT_EQ(expected, HeaderBytes(msg));
}

TEST(MsgBuf, EncodeHeaderRefusesNullOutputAndOverlongBody)
{
    // A null output gives 0. The field constructor accepts 65531 with a null body, yet
    // EncodeHeader then returns 0 and leaves every 0xCC byte in place, so a header never announces
    // more than 65530 bytes.
    CMsgBuf msg;
    ASSERT_TRUE(msg.SetPayload("x", 1, 1, 2, 3));
    EXPECT_EQ(0, msg.EncodeHeader(nullptr));

    CMsgBuf overlong(2000001, 1, nullptr, 65531);
    ASSERT_EQ(65531, overlong.GetBodyLength());
    unsigned char out[16];
    std::memset(out, 0xCC, sizeof(out));
    EXPECT_EQ(0, overlong.EncodeHeader(out));
    for (unsigned char b : out)
        EXPECT_EQ(0xCC, b);
}

// 00 0F 42 41 is 1000001. With all 5 announced body bytes present after the header, Parse copies
// them inline and NUL-terminates them, and encoding the parsed buffer gives back the first 16 wire
// bytes.
TEST(MsgBuf, ParseDecodesACompleteMessage)
{
    // Version 0x0203 (not ours: accepted), id 1000001, sender 0xFFFFFFFE,
    // extra 0x12345678, five body bytes with 0x07 and code-page bytes.
    const unsigned char wire[] = { 0x02, 0x03, 0x00, 0x0F, 0x42, 0x41, 0xFF, 0xFF, 0xFF, 0xFE,
                                   0x12, 0x34, 0x56, 0x78, 0x00, 0x05,
                                   0x41, 0x07, 0xB0, 0xA1, 0x5A };
    CMsgBuf msg;
    ASSERT_TRUE(msg.Parse(wire, sizeof(wire)));
    EXPECT_EQ(0x0203, msg.headerVersion);
    EXPECT_EQ(1000001u, msg.msgId);
    EXPECT_EQ(0xFFFFFFFEu, msg.senderId);
    EXPECT_EQ(0x12345678u, msg.extraParam);
    EXPECT_FALSE(msg.HasPoolBlock());
    ExpectBody(msg, "A\x07\xB0\xA1Z");
    EXPECT_EQ(Bytes(wire, wire + 16), HeaderBytes(msg));
}

TEST(MsgBuf, ParseOfHeaderAloneLeavesTheBodyForTheCaller)
{
    // The buffer first holds "xxxx"; the header then announces 00 1E 84 80 = 2000000, sender 9 and
    // 0x012C = 300 body bytes.
    CMsgBuf msg;
    ASSERT_TRUE(msg.SetPayload("xxxx", 4, 1, 1, 1));
    // bodyLength 300 and four bytes more than the header, but not all 300.
    const unsigned char wire[20] = { 0x01, 0x00, 0x00, 0x1E, 0x84, 0x80, 0, 0, 0, 9, 0, 0, 0, 0, 0x01, 0x2C,
                                     'a', 'b', 'c', 'd' };
    // Both 16 and 20 bytes fall short of the 300-byte body, and both succeed the same way: fields
    // and length 300 are set, a NUL-terminated 300-byte area is prepared inline, and none of the 4
    // body bytes given are copied.
    for (size_t count : { size_t(16), size_t(20) }) {
        SCOPED_TRACE(count);
        TraceCapture trace;
        ASSERT_TRUE(msg.Parse(wire, count));
        EXPECT_EQ(2000000u, msg.msgId);
        EXPECT_EQ(9u, msg.senderId);
        EXPECT_EQ(300u, msg.GetBodyLength());
        EXPECT_FALSE(msg.HasPoolBlock()); // 300 bytes fit inline
        EXPECT_TRUE(trace.Lines().empty());
        EXPECT_NE(0, std::memcmp(msg.GetBody(), "abcd", 4)); // nothing copied
        EXPECT_EQ('\0', msg.GetBody()[300]);
    }
    // The framed connection fills the body area itself.
    const std::string body = PatternBody(300);
    std::memcpy(msg.GetBody(), body.data(), body.size());
    ExpectBody(msg, body);
}

TEST(MsgBuf, ParseOfALargeHeaderPreparesAPoolBlock)
{
    CMsgBuf msg;
    // 00 1E 84 A3 is 2000035 and 0xFFFA = 65530, the largest length accepted, so the pool block
    // must hold at least 65531 bytes.
    const unsigned char header[16] = { 0x01, 0x00, 0x00, 0x1E, 0x84, 0xA3, 0, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0xFA };
    ASSERT_TRUE(msg.Parse(header, sizeof(header)));
    EXPECT_EQ(65530u, msg.GetBodyLength());
    ASSERT_TRUE(msg.HasPoolBlock());
    EXPECT_GE(CMemoryPool::GetInstance().GetBlockSize(msg.GetBody()), 65531u);
    const std::string body = PatternBody(65530);
    std::memcpy(msg.GetBody(), body.data(), body.size()); // the whole area is writable
    ExpectBody(msg, body);
}

// 0xFFFB in longBody announces 65531 body bytes, one past the largest length. The 65531-byte input
// is all zero, so its header announces no body and the refusal comes from the input size alone.
// The first three refusals leave the earlier content; the announced 65531 instead leaves the
// buffer empty.
TEST(MsgBuf, ParseRefusals)
{
    const unsigned char longBody[16] = { 1, 0, 0, 0x1E, 0x84, 0xA2, 0, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0xFB };
    const std::vector<unsigned char> big(65531, 0);

    struct Case
    {
        const char* name;
        const unsigned char* bytes;
        size_t count;
        bool keepsContent; // refused before the buffer is touched
    };
    const Case cases[] = {
        { "15 bytes", longBody, 15, true },
        { "null bytes", nullptr, 16, true },
        { "65531 bytes", big.data(), 65531, true },
        { "bodyLength 65531", longBody, 16, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMsgBuf msg;
        ASSERT_TRUE(msg.SetPayload("keep", 4, 11, 12, 13));
        EXPECT_FALSE(msg.Parse(c.bytes, c.count));
        if (c.keepsContent) {
            EXPECT_EQ(11u, msg.msgId);
            ExpectBody(msg, "keep");
        } else {
            ExpectEmpty(msg);
        }
    }
}

TEST(MsgBuf, EncodedMessageParsesBackUnchanged)
{
    // A 2000-byte pattern followed by a control byte and bytes above 127 must cross the round trip
    // unchanged; EncodeHeader's 16 bytes followed by the body form the wire image that Parse reads
    // back.
    const std::string body = PatternBody(2000) + "\x07" "12 \xC4\xE3\xBA\xC3";
    CMsgBuf sent;
    ASSERT_TRUE(sent.SetPayload(body.data(), body.size(), 2000034, 0x00050003u, 0x00050007u));
    Bytes wire = HeaderBytes(sent);
    wire.insert(wire.end(), sent.GetBody(), sent.GetBody() + sent.GetBodyLength());

    CMsgBuf received;
    ASSERT_TRUE(received.Parse(wire.data(), wire.size()));
    EXPECT_EQ(0x0100, received.headerVersion);
    EXPECT_EQ(2000034u, received.msgId);
    EXPECT_EQ(0x00050003u, received.senderId);
    EXPECT_EQ(0x00050007u, received.extraParam);
    ExpectBody(received, body);
}

// ---------------------------------------------------------------- SetPayload

TEST(MsgBuf, SetPayloadAtTheInlineBoundary)
{
    // 16367 is the longest inline body and 16368 the shortest pooled one, so the inline area holds
    // 16367 bytes plus the NUL. A pooled body logs one MsgWrapper warning with its length and gets
    // a block of at least length+1 bytes; an inline body logs nothing.
    struct Case
    {
        size_t length;
        bool pooled;
    };
    const Case cases[] = { { 0, false }, { 1, false }, { 16367, false }, { 16368, true }, { 65530, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string body = PatternBody(c.length);
        CMsgBuf msg;
        TraceCapture trace;
        ASSERT_TRUE(msg.SetPayload(body.data(), body.size(), 2000034, 5, 6));
        EXPECT_EQ(0x0100, msg.headerVersion);
        EXPECT_EQ(2000034u, msg.msgId);
        EXPECT_EQ(5u, msg.senderId);
        EXPECT_EQ(6u, msg.extraParam);
        EXPECT_EQ(c.pooled, msg.HasPoolBlock());
        EXPECT_EQ(!c.pooled, InlineBody(msg));
        ExpectBody(msg, body);
        // TextsFrom keeps only lines from MsgWrapper, because a pooled body can also bring the
        // pool's own heap warning.
        const std::vector<std::string> warnings = trace.TextsFrom("MsgWrapper");
        if (c.pooled) {
            EXPECT_EQ(std::vector<std::string>{ kBodyWarning + std::to_string(c.length) }, warnings);
            EXPECT_GE(CMemoryPool::GetInstance().GetBlockSize(msg.GetBody()), c.length + 1);
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST(MsgBuf, BodyOf16368BytesTakesABlockOf16369Bytes)
{
    // With the free list held the block is new from the heap, so its recorded size equals the
    // request: 16368 body bytes plus the NUL gives 16369. The trace order shows CMsgBuf warns
    // before it asks the pool, which then logs its heap warning.
    FreeListHold hold; // the block must come from the heap, so its size shows
    const std::string body = PatternBody(16368);
    CMsgBuf msg;
    TraceCapture trace;
    ASSERT_TRUE(msg.SetPayload(body.data(), body.size(), 2000035, 1, 0));
    EXPECT_EQ(16369u, CMemoryPool::GetInstance().GetBlockSize(msg.GetBody()));

    const std::vector<TraceCapture::Line> lines = trace.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(2u, lines[0].level);
    EXPECT_NE(std::string::npos, lines[0].file.find("MsgWrapper"));
    EXPECT_EQ("Warning! Size of [exMsgBuf] is too long, exMsgSize = 16368", lines[0].text);
    EXPECT_EQ(2u, lines[1].level);
    EXPECT_EQ("Warning! allocating heap memory in CMemoryPool, size = 16369", lines[1].text);
}

TEST(MsgBuf, SetPayloadRefusalsKeepThePreviousContent)
{
    const std::string big = PatternBody(65531);
    struct Case
    {
        const char* name;
        const void* body;
        size_t length;
    };
    const Case cases[] = {
        { "65531 bytes", big.data(), 65531 },
        { "null body of 5 bytes", nullptr, 5 },
        { "far too long", big.data(), size_t(1) << 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMsgBuf msg;
        // A 20000-byte previous body sits in a pool block, whose pointer and in-use state are
        // checked after each refusal.
        const std::string previous = PatternBody(20000);
        ASSERT_TRUE(msg.SetPayload(previous.data(), previous.size(), 2000034, 3, 4));
        const void* block = msg.GetBody();
        TraceCapture trace;
        // Each refused call returns false and changes nothing: ids, body, block and its in-use
        // state are kept, and nothing is traced.
        EXPECT_FALSE(msg.SetPayload(c.body, c.length, 1, 1, 1));
        EXPECT_EQ(2000034u, msg.msgId);
        EXPECT_EQ(3u, msg.senderId);
        EXPECT_EQ(4u, msg.extraParam);
        EXPECT_EQ(block, msg.GetBody());
        EXPECT_FALSE(CMemoryPool::GetInstance().IsFree(block));
        ExpectBody(msg, previous);
        EXPECT_TRUE(trace.Lines().empty());
    }
}

// A null body with length 0 is accepted and replaces the stale 10-byte body; the header shows 00
// 1E 84 A9 = 2000041, sender 0x00050003, extra 0x00050009 and length 0.
TEST(MsgBuf, SetPayloadOfAnEmptyBodyMakesAHeaderOnlyMessage)
{
    CMsgBuf msg;
    ASSERT_TRUE(msg.SetPayload("stale body", 10, 9, 9, 9));
    ASSERT_TRUE(msg.SetPayload(nullptr, 0, 2000041, 0x00050003u, 0x00050009u));
    EXPECT_EQ(2000041u, msg.msgId);
    EXPECT_EQ(0x00050009u, msg.extraParam);
    ExpectBody(msg, "");
    const Bytes expected = { 0x01, 0x00, 0x00, 0x1E, 0x84, 0xA9, 0x00, 0x05,
                             0x00, 0x03, 0x00, 0x05, 0x00, 0x09, 0x00, 0x00 };
    EXPECT_EQ(expected, HeaderBytes(msg));
}

TEST(MsgBuf, SetPayloadMayTakeItsBodyFromItself)
{
    // SetPayload must copy correctly from its own body: at 100 bytes the source is the inline area
    // shifted by one byte, at 40000 it lies in the pool block being replaced. The second call
    // copies the whole body onto itself.
    for (size_t length : { size_t(100), size_t(40000) }) {
        SCOPED_TRACE(length);
        const std::string body = PatternBody(length);
        CMsgBuf msg;
        ASSERT_TRUE(msg.SetPayload(body.data(), body.size(), 1, 2, 3));
        // Drop the first byte, and then refill from the whole own body.
        ASSERT_TRUE(msg.SetPayload(msg.GetBody() + 1, length - 1, 1, 2, 3));
        ExpectBody(msg, body.substr(1));
        ASSERT_TRUE(msg.SetPayload(msg.GetBody(), msg.GetBodyLength(), 1, 2, 3));
        ExpectBody(msg, body.substr(1));
    }
}

// Going from a 40000-byte pooled body to a 5-byte inline one returns the block at once; the later
// Reset must not return it again, so the free count stays as it was.
TEST(MsgBuf, RefillingGivesTheOldBlockBackOnce)
{
    CMemoryPool& pool = CMemoryPool::GetInstance();
    CMsgBuf msg;
    const std::string large = PatternBody(40000);
    ASSERT_TRUE(msg.SetPayload(large.data(), large.size(), 1, 1, 1));
    void* first = msg.GetBody();
    ASSERT_TRUE(msg.SetPayload("small", 5, 2, 2, 2));
    EXPECT_TRUE(pool.IsFree(first));
    EXPECT_TRUE(InlineBody(msg));
    const size_t freeCount = pool.GetFreeCount();
    msg.Reset();
    EXPECT_EQ(freeCount, pool.GetFreeCount());
}

// --------------------------------------------------------- copy and move

TEST(MsgBuf, CopyTakesItsOwnBlock)
{
    // Parse prepares a 30000-byte (0x7530) pooled area that is filled by hand. Copy construction
    // takes a separate block and copies version 0x0107, ids and body, and destroying the copy
    // returns only its own block; copy assignment likewise gives the target its own block.
    CMemoryPool& pool = CMemoryPool::GetInstance();
    const std::string body = PatternBody(30000);
    CMsgBuf original;
    // Version 0x0107, id 2000034, sender 0x00050003, extra 1, bodyLength 30000.
    const unsigned char header[16] = { 0x01, 0x07, 0x00, 0x1E, 0x84, 0xA2, 0x00, 0x05,
                                       0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x75, 0x30 };
    ASSERT_TRUE(original.Parse(header, sizeof(header)));
    std::memcpy(original.GetBody(), body.data(), body.size());

    void* originalBlock = original.GetBody();
    void* copyBlock = nullptr;
    {
        CMsgBuf copy(original);
        copyBlock = copy.GetBody();
        EXPECT_NE(originalBlock, copyBlock);
        EXPECT_EQ(0x0107, copy.headerVersion);
        EXPECT_EQ(2000034u, copy.msgId);
        EXPECT_EQ(0x00050003u, copy.senderId);
        EXPECT_EQ(1u, copy.extraParam);
        ExpectBody(copy, body);
        EXPECT_EQ(HeaderBytes(original), HeaderBytes(copy));
    }
    EXPECT_TRUE(pool.IsFree(copyBlock));
    EXPECT_FALSE(pool.IsFree(originalBlock));
    ExpectBody(original, body);

    CMsgBuf assigned;
    ASSERT_TRUE(assigned.SetPayload("x", 1, 5, 5, 5));
    assigned = original;
    EXPECT_NE(originalBlock, assigned.GetBody());
    ExpectBody(assigned, body);
    assigned = assigned; // self-assignment keeps everything
    ExpectBody(assigned, body);
    EXPECT_FALSE(pool.IsFree(assigned.GetBody()));
}

// Move construction passes the block pointer over with no pool call, so the free count is
// unchanged, and leaves the source empty. Move assignment returns the target's old block, adding
// one to the free count, takes the source's inline body and empties the source.
TEST(MsgBuf, MoveHandsTheBlockOver)
{
    CMemoryPool& pool = CMemoryPool::GetInstance();
    const std::string body = PatternBody(30000);
    CMsgBuf source;
    ASSERT_TRUE(source.SetPayload(body.data(), body.size(), 2000034, 3, 4));
    void* block = source.GetBody();

    const size_t freeBefore = pool.GetFreeCount();
    CMsgBuf target(std::move(source));
    EXPECT_EQ(block, target.GetBody());
    ExpectBody(target, body);
    EXPECT_EQ(2000034u, target.msgId);
    ExpectEmpty(source);
    EXPECT_EQ(freeBefore, pool.GetFreeCount());

    CMsgBuf small;
    ASSERT_TRUE(small.SetPayload("inline", 6, 7, 8, 9));
    target = std::move(small); // the target's block goes back, once
    EXPECT_TRUE(pool.IsFree(block));
    EXPECT_EQ(freeBefore + 1, pool.GetFreeCount());
    ExpectBody(target, "inline");
    EXPECT_EQ(7u, target.msgId);
    ExpectEmpty(small);
}

// A received queue holds buffers by value and returns each block explicitly
// when a message leaves it for good; the buffer's own destruction follows.
TEST(MsgBuf, QueueByValueReturnsEachBlockExactlyOnce)
{
    // Four bodies of 17000 to 26000 bytes are all pooled. push_back copies each buffer, so every
    // queued copy owns its own block and the local buffer returns its block when it leaves scope.
    CMemoryPool& pool = CMemoryPool::GetInstance();
    std::deque<CMsgBuf> queue;
    std::vector<std::string> bodies;
    for (int i = 0; i < 4; ++i) {
        bodies.push_back(PatternBody(17000 + size_t(i) * 3000));
        CMsgBuf received;
        ASSERT_TRUE(received.SetPayload(bodies.back().data(), bodies.back().size(), 2000034 + i, 1, 0));
        queue.push_back(received);
    }
    std::vector<const void*> blocks;
    for (const CMsgBuf& msg : queue)
        blocks.push_back(msg.GetBody());

    int dispatched = 0;
    while (!queue.empty()) {
        CMsgBuf& front = queue.front();
        // Messages leave in the order they were queued, so the i-th dispatched one carries the
        // i-th body.
        ExpectBody(front, bodies[size_t(dispatched)]);
        front.Reset(); // the dispatcher gives the block back...
        queue.pop_front(); // ...and the buffer's destruction does not again
        ++dispatched;
    }
    for (const void* block : blocks)
        EXPECT_TRUE(pool.IsFree(block));

    // Four later messages get four different blocks: none was listed twice.
    std::vector<CMsgBuf> later(4);
    // Four equal requests must get four distinct blocks, which would fail if a block had been
    // listed as free twice.
    for (CMsgBuf& msg : later)
        ASSERT_TRUE(msg.SetPayload(bodies[0].data(), bodies[0].size(), 1, 1, 1));
    for (size_t i = 0; i < later.size(); ++i)
        for (size_t j = i + 1; j < later.size(); ++j)
            EXPECT_NE(later[i].GetBody(), later[j].GetBody());
}

TEST(MsgBuf, AStrayReturnOfTheBodyCannotMakeTwoMessagesShareIt)
{
    CMemoryPool& pool = CMemoryPool::GetInstance();
    // The hold empties the free list, so the block returned by the stray Free is the only one
    // listed and second must reuse it, as the ASSERT_EQ confirms. Destroying first must leave that
    // block in use, and a third message must get a different one.
    FreeListHold hold;
    const std::string body = PatternBody(20000);
    void* block = nullptr;
    CMsgBuf second;
    {
        CMsgBuf first;
        ASSERT_TRUE(first.SetPayload(body.data(), body.size(), 1, 1, 1));
        block = first.GetBody();
        // Wrong use: the block goes back behind the buffer's back...
        ASSERT_TRUE(pool.Free(block));
        // ...and another message takes it.
        ASSERT_TRUE(second.SetPayload(body.data(), body.size(), 2, 2, 2));
        ASSERT_EQ(block, second.GetBody());
    } // the first buffer's destruction must not return the second's body
    EXPECT_FALSE(pool.IsFree(block));
    CMsgBuf third;
    ASSERT_TRUE(third.SetPayload(body.data(), body.size(), 3, 3, 3));
    EXPECT_NE(block, third.GetBody());
    ExpectBody(second, body);
}

// ------------------------------------------------------- exhausted heap

TEST(MsgBuf, WhenThePoolCannotSupplyABlockTheBufferIsLeftEmpty)
{
    const std::string body = PatternBody(50000);
    FreeListHold hold;
    // With the free list held and the heap refusing 50001 bytes (50000 plus the NUL), no block can
    // be had.
    FailingHeap::Refuse refuse(50001); // the block for a body of 50000 bytes

    CMsgBuf byPayload;
    ASSERT_TRUE(byPayload.SetPayload("previous", 8, 1, 2, 3));
    // Failing for lack of a block leaves the buffer empty, losing even "previous", unlike the
    // argument refusals that keep the earlier content.
    EXPECT_FALSE(byPayload.SetPayload(body.data(), body.size(), 2000034, 5, 6));
    ExpectEmpty(byPayload);

    CMsgBuf byParse;
    // 0xC350 = 50000 announced body bytes; Parse that cannot get the block also leaves the buffer
    // empty, as does the field constructor, whose header then cannot be encoded.
    const unsigned char header[16] = { 1, 0, 0, 0x1E, 0x84, 0xA2, 0, 0, 0, 5, 0, 0, 0, 0, 0xC3, 0x50 };
    EXPECT_FALSE(byParse.Parse(header, sizeof(header)));
    ExpectEmpty(byParse);

    CMsgBuf byFields(2000034, 5, body.data(), uint16_t(body.size()));
    ExpectEmpty(byFields);
    EXPECT_EQ(0, byFields.EncodeHeader(nullptr));
}

TEST(MsgBuf, ACopyThatCannotGetABlockIsEmpty)
{
    const std::string body = PatternBody(50000);
    CMsgBuf original;
    ASSERT_TRUE(original.SetPayload(body.data(), body.size(), 2000034, 5, 6));

    // The original takes its block before the hold, so only the copies meet the refusal.
    FreeListHold hold;
    FailingHeap::Refuse refuse(50001);
    // A copy or copy assignment that cannot get its own 50001-byte block is left empty, and the
    // original keeps its body.
    CMsgBuf copy(original);
    ExpectEmpty(copy);
    CMsgBuf assigned;
    ASSERT_TRUE(assigned.SetPayload("x", 1, 1, 1, 1));
    assigned = original;
    ExpectEmpty(assigned);
    ExpectBody(original, body);
}

} // namespace
