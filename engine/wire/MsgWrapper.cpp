/*
 * Implements a cursor that reads and writes big-endian integers within a bounded area, and a
 * message buffer that holds a 16-byte header and a body. A body of up to MaxInlineBodyLength bytes
 * lives in the buffer's inline area, a longer one in a block of the process-wide pool, held with
 * its lease. SetBody alone chooses the area; the constructors, copy assignment, SetPayload and
 * Parse all go through it, and set the ids only once it succeeds. Every body is followed by a zero
 * byte.
 */
#include "MsgWrapper.h"

#include "MemoryPool.h"

#include <ptlib.h>

#include <cstring>

// ---------------------------------------------------------------- ByteCursor

ByteCursor::ByteCursor(unsigned char* start, size_t size)
    : m_start(start), m_writable(start), m_position(0), m_size(start != nullptr ? size : 0)
{
}

// Read-only: m_writable stays null, so the Append calls write nothing through this cursor. A null
// start is given size 0.
ByteCursor::ByteCursor(const unsigned char* start, size_t size)
    : m_start(start), m_writable(nullptr), m_position(0), m_size(start != nullptr ? size : 0)
{
}

uint32_t ByteCursor::ReadU32()
{
    // A read that would pass the end yields 0 and leaves the position where it was.
    if (GetRemaining() < 4)
        return 0;
    const unsigned char* p = m_start + m_position;
    m_position += 4;
    // Bytes 01 02 03 04 give 0x01020304.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t ByteCursor::ReadU16()
{
    if (GetRemaining() < 2)
        return 0;
    const unsigned char* p = m_start + m_position;
    m_position += 2;
    return uint16_t((p[0] << 8) | p[1]);
}

void ByteCursor::AppendU32(uint32_t value)
{
    // Nothing is written, and the position stays put, on a read-only cursor or when fewer than
    // four bytes remain.
    if (m_writable == nullptr || GetRemaining() < 4)
        return;
    unsigned char* p = m_writable + m_position;
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
    m_position += 4;
}

void ByteCursor::AppendU16(uint16_t value)
{
    if (m_writable == nullptr || GetRemaining() < 2)
        return;
    unsigned char* p = m_writable + m_position;
    p[0] = static_cast<unsigned char>(value >> 8);
    p[1] = static_cast<unsigned char>(value);
    m_position += 2;
}

// ------------------------------------------------------------------- CMsgBuf

CMsgBuf::CMsgBuf()
    : headerVersion(DefaultHeaderVersion), msgId(NoId), senderId(NoId), extraParam(NoId),
      bodyLength(0), m_body(m_inline), m_lease(0)
{
    // The pool is made before any buffer, so that it is destroyed after
    // every buffer of static lifetime that might still hold a block.
    CMemoryPool::GetInstance();
    // Even an empty body is zero-terminated.
    m_inline[0] = 0;
}

CMsgBuf::CMsgBuf(uint32_t msgId_, uint32_t senderId_, const void* body, uint16_t bodyLength_)
    : CMsgBuf()
{
    // A zero length passes a null body, so nothing is copied. If SetBody fails, the ids keep the
    // NoId values set by the delegated constructor.
    if (!SetBody(bodyLength_ != 0 ? body : nullptr, bodyLength_))
        return;
    msgId = msgId_;
    senderId = senderId_;
    extraParam = 0;
}

CMsgBuf::CMsgBuf(const CMsgBuf& other)
    : CMsgBuf()
{
    *this = other;
}

CMsgBuf& CMsgBuf::operator=(const CMsgBuf& other)
{
    if (this == &other)
        return *this;
    headerVersion = other.headerVersion;
    // A pooled source gets a new block of this buffer's own, never a shared one. On failure Reset
    // clears the body and ids, but headerVersion, copied above, stays.
    if (!SetBody(other.m_body, other.bodyLength)) {
        Reset();
        return *this;
    }
    msgId = other.msgId;
    senderId = other.senderId;
    extraParam = other.extraParam;
    return *this;
}

CMsgBuf::CMsgBuf(CMsgBuf&& other) noexcept
    : CMsgBuf()
{
    // Starts from an empty inline buffer.
    MoveFrom(other);
}

CMsgBuf& CMsgBuf::operator=(CMsgBuf&& other) noexcept
{
    if (this != &other)
        MoveFrom(other);
    return *this;
}

CMsgBuf::~CMsgBuf()
{
    ReleaseBlock();
}

void CMsgBuf::MoveFrom(CMsgBuf& other)
{
    ReleaseBlock();
    headerVersion = other.headerVersion;
    msgId = other.msgId;
    senderId = other.senderId;
    extraParam = other.extraParam;
    bodyLength = other.bodyLength;
    // A pooled body changes hands with its lease and is not copied. Pointing the source back at
    // its inline area keeps other.Reset below from returning the block to the pool.
    if (other.HasPoolBlock()) {
        m_body = other.m_body;
        m_lease = other.m_lease;
        other.m_body = other.m_inline;
        other.m_lease = 0;
    } else {
        // The + 1 carries the terminating zero.
        std::memcpy(m_inline, other.m_inline, size_t(bodyLength) + 1);
    }
    // The source ends empty with NoId ids and keeps its headerVersion.
    other.Reset();
}

void CMsgBuf::ReleaseBlock()
{
    if (!HasPoolBlock())
        return;
    // Passing the lease makes the pool refuse the call if this block was already returned and
    // handed to another holder.
    CMemoryPool::GetInstance().Free(m_body, m_lease);
    m_body = m_inline;
    m_lease = 0;
}

void CMsgBuf::Reset()
{
    ReleaseBlock();
    msgId = NoId;
    senderId = NoId;
    extraParam = NoId;
    bodyLength = 0;
    m_inline[0] = 0;
}

bool CMsgBuf::SetBody(const void* body, size_t length)
{
    char* area = m_inline;
    uint32_t lease = 0;
    if (length > MaxInlineBodyLength) {
        // One extra byte holds the terminating zero; a 20000-byte body, for example, asks for
        // 20001.
        area = static_cast<char*>(CMemoryPool::GetInstance().Alloc(uint32_t(length + 1), lease));
        if (area == nullptr) {
            ReleaseBlock();
            bodyLength = 0;
            m_inline[0] = 0;
            return false;
        }
    }
    // memmove: the source may be this buffer's own inline area.
    if (body != nullptr && length != 0)
        std::memmove(area, body, length);
    // Releasing only after the copy keeps a source that lies in the current block readable until
    // it has been copied.
    ReleaseBlock();
    m_body = area;
    m_lease = lease;
    bodyLength = static_cast<uint16_t>(length);
    // Every area has room for length + 1 bytes, inline or pooled.
    m_body[length] = 0;
    return true;
}

bool CMsgBuf::SetPayload(const void* body, size_t length, uint32_t msgId_, uint32_t senderId_,
                         uint32_t extraParam_)
{
    // A non-empty length needs a body; an empty body may be null.
    if (length > MaxBodyLength || (length != 0 && body == nullptr))
        return false;
    if (length > MaxInlineBodyLength)
        PTRACE(2, "Warning! Size of [exMsgBuf] is too long, exMsgSize = " << length);
    if (!SetBody(body, length)) {
        Reset();
        return false;
    }
    msgId = msgId_;
    senderId = senderId_;
    extraParam = extraParam_;
    return true;
}

bool CMsgBuf::Parse(const void* bytes, size_t count)
{
    // count is the whole wire message, header included.
    if (bytes == nullptr || count < HeaderSize || count > MaxBodyLength)
        return false;

    const unsigned char* wire = static_cast<const unsigned char*>(bytes);
    // The header is 2 + 4 + 4 + 4 + 2 = 16 bytes: version, message id, sender id, extra parameter
    // and body length.
    ByteCursor in(wire, HeaderSize);
    const uint16_t version = in.ReadU16();
    const uint32_t id = in.ReadU32();
    const uint32_t sender = in.ReadU32();
    const uint32_t extra = in.ReadU32();
    const uint16_t length = in.ReadU16();

    if (length > MaxBodyLength) {
        Reset();
        return false;
    }
    // Only a complete message carries its body; after the 16 header bytes
    // alone the framed connection reads the body into GetBody() itself.
    const void* body = count == HeaderSize + length ? wire + HeaderSize : nullptr;
    // With a null body, SetBody still sizes the area for length bytes and terminates it. After a
    // 16-byte header announcing 100 bytes, for example, bodyLength is 100 with nothing copied yet.
    if (!SetBody(body, length)) {
        Reset();
        return false;
    }
    // Storing the fields last means that a failed parse leaves the buffer reset, not half-filled.
    headerVersion = version;
    msgId = id;
    senderId = sender;
    extraParam = extra;
    return true;
}

int CMsgBuf::EncodeHeader(void* out) const
{
    // A return of 0 means that nothing was written.
    if (out == nullptr || bodyLength > MaxBodyLength)
        return 0;
    // Only the header is written here, never the body.
    ByteCursor cursor(static_cast<unsigned char*>(out), HeaderSize);
    cursor.AppendU16(headerVersion);
    cursor.AppendU32(msgId);
    cursor.AppendU32(senderId);
    cursor.AppendU32(extraParam);
    cursor.AppendU16(bodyLength);
    return static_cast<int>(HeaderSize);
}
