// The message envelope: a 16-byte big-endian header and a body of at most
// 65530 bytes. Every signalling message and media packet exchanged with the
// manager server and the conference server travels in it.
//
// Header on the wire (big-endian, no padding):
//   offset 0  u16 headerVersion  0x0100 in every message we build; not checked on receipt
//   offset 2  u32 msgId          1000000.. manager server, 2000000.. conference server
//   offset 6  u32 senderId       member id of the sender (0 in login/channel opening)
//   offset 10 u32 extraParam     per-message value (0 where a message has none)
//   offset 14 u16 bodyLength     0 to 65530 body bytes follow, without terminator
#pragma once

#include <cstddef>
#include <cstdint>

// Big-endian reader and writer over a caller's buffer, used by the header
// codec. A read past the end gives 0 and does not advance; a write with too
// little room writes nothing and does not advance. A cursor made over
// constant bytes only reads (its writes do nothing).
class ByteCursor
{
public:
    ByteCursor(unsigned char* start, size_t size);
    ByteCursor(const unsigned char* start, size_t size);

    uint32_t ReadU32();
    uint16_t ReadU16();
    void AppendU32(uint32_t value);
    void AppendU16(uint16_t value);

    size_t GetPosition() const { return m_position; }
    size_t GetRemaining() const { return m_size - m_position; }

private:
    const unsigned char* m_start;
    unsigned char* m_writable; // null for a read-only cursor
    size_t m_position;
    size_t m_size;
};

// One message in memory: the decoded header fields and the body.
//
// The body sits in the inline area when it has at most 16367 bytes, and in a
// block of the engine's CMemoryPool (bodyLength + 1 bytes) otherwise. After
// every operation the body pointer is valid and the byte after the body is
// 0, so a parameter-group body reads as a C string.
//
// Ownership of a pool block is single: the buffer that took it is the only
// one that gives it back, and it does so exactly once, when it is reset,
// refilled, moved from or destroyed. Never hand GetBody() to
// CMemoryPool::Free: call Reset() to give the block back early (the
// received queue does so when a message leaves it for good).
//
// A CMsgBuf has no lock: it belongs to one thread at a time; queues hand it
// over under their own mutexes.
class CMsgBuf
{
public:
    static constexpr size_t HeaderSize = 16;
    static constexpr uint32_t MaxBodyLength = 65530;
    static constexpr size_t InlineAreaSize = 16368;
    static constexpr uint32_t MaxInlineBodyLength = InlineAreaSize - 1; // 16367
    static constexpr uint16_t DefaultHeaderVersion = 0x0100;
    static constexpr uint32_t NoId = 0xFFFFFFFFu; // the ids of an empty buffer

    // Empty: headerVersion 0x0100, the three ids -1, no body.
    CMsgBuf();

    // headerVersion 0x0100, extraParam 0, `bodyLength` stored; the body is
    // copied when `body` is not null. When the pool cannot supply the block
    // of a body above 16367 bytes the buffer stays empty (IsEmpty()).
    CMsgBuf(uint32_t msgId, uint32_t senderId, const void* body, uint16_t bodyLength);

    // All five header fields and the body (into the inline area or a new
    // pool block). When the pool cannot supply the block the copy is empty.
    CMsgBuf(const CMsgBuf& other);
    CMsgBuf& operator=(const CMsgBuf& other);

    // Takes over the other buffer's pool block; the other buffer is left empty.
    CMsgBuf(CMsgBuf&& other) noexcept;
    CMsgBuf& operator=(CMsgBuf&& other) noexcept;

    // Gives the pool block, if any, back to the pool.
    ~CMsgBuf();

    // Pool block back to the pool; ids -1; no body; headerVersion kept.
    void Reset();

    // Fills the buffer with a message to send. False, buffer unchanged, when
    // `bodyLength` is above 65530 or a body of non-zero length is null.
    // A body above 16367 bytes is traced and goes into a pool block; when
    // the pool cannot supply it, false and the buffer is left empty.
    // `body` may point into this buffer's own body.
    bool SetPayload(const void* body, size_t bodyLength, uint32_t msgId, uint32_t senderId,
                    uint32_t extraParam);

    // Decodes a received header (and body). False, buffer unchanged, unless
    // 16 <= count <= 65530; false, buffer empty, when the header's bodyLength
    // is above 65530 or the pool cannot supply the block of a large body.
    // The body is copied from byte 16 on only when count == 16 + bodyLength;
    // otherwise the body area (GetBody(), bodyLength bytes) is left for the
    // caller to fill, as the framed connection does after parsing 16 bytes.
    bool Parse(const void* bytes, size_t count);

    // Writes the 16 header bytes (never the body) and returns 16; returns 0
    // and writes nothing when bodyLength is above 65530 or `out` is null.
    int EncodeHeader(void* out) const;

    uint16_t GetBodyLength() const { return bodyLength; }
    char* GetBody() { return m_body; }
    const char* GetBody() const { return m_body; }

    // True after construction, Reset, a move away or a failed refill.
    bool IsEmpty() const { return msgId == NoId && senderId == NoId && extraParam == NoId; }
    // True when the body lives in a pool block rather than the inline area.
    bool HasPoolBlock() const { return m_body != m_inline; }

    // Header fields: plain data, free to read and write.
    uint16_t headerVersion;
    uint32_t msgId;
    uint32_t senderId;
    uint32_t extraParam;

private:
    // Makes the buffer hold a body of `length` bytes (copied from `body`
    // when not null), acquiring the new area before the old one goes back so
    // that `body` may alias the current body. Returns false, leaving the
    // body empty and the ids untouched, when the pool cannot supply a block.
    bool SetBody(const void* body, size_t length);
    void ReleaseBlock();
    void MoveFrom(CMsgBuf& other);

    uint16_t bodyLength; // changed only together with the body area
    char m_inline[InlineAreaSize];
    char* m_body;        // m_inline, or a pool block of bodyLength + 1 bytes
    uint32_t m_lease;    // lease number of the pool block held
};
