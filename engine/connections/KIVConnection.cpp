/*
 * Carries framed messages and raw datagrams over an H.323 transport that the connection owns and
 * deletes. WriteMessage sends the encoded header and then the body in pieces of at most 900 bytes.
 * ReadMessage reads the fixed header, lets the message parse it, and then reads the body into the
 * message's own buffer. Both loop until each part is complete, because a transport call may move
 * fewer bytes than asked. Any failure or empty transfer ends the message with false.
 */
#include "KIVConnection.h"

#include "KIVTransports.h"
#include "MsgWrapper.h"

#include <algorithm>

namespace {

// Bodies go out and come in in pieces of at most this many bytes.
const PINDEX kPieceSize = 900;

} // namespace

CKIVConnection::CKIVConnection(CH323Transport* transport, int channelIndex, const PString& name,
                               int32_t userId, int32_t reserved)
  : m_transport(transport),
    m_name(name),
    m_userId(userId),
    m_reserved(reserved),
    m_channelIndex(channelIndex)
{
}

CKIVConnection::~CKIVConnection()
{
  // The transport is closed before it is deleted.
  if (m_transport != nullptr) {
    Close();
    delete m_transport;
  }
}

bool CKIVConnection::WriteMessage(const CMsgBuf& msg)
{
  BYTE header[CMsgBuf::HeaderSize];
  // A header of any other length could not be framed, so nothing is written.
  if (msg.EncodeHeader(header) != static_cast<int>(CMsgBuf::HeaderSize))
    return false;

  PINDEX written = 0;
  while (written < static_cast<PINDEX>(CMsgBuf::HeaderSize)) {
    if (!m_transport->Write(header + written, CMsgBuf::HeaderSize - written))
      return false;
    const PINDEX count = m_transport->GetLastWriteCount();
    if (count <= 0)
      return false;
    written += count;
  }

  const char* body = msg.GetBody();
  const PINDEX length = msg.GetBodyLength();
  written = 0;
  while (written < length) {
    // Example: a 2000-byte body asks for 900, 900 and 200 bytes, and more calls follow when the
    // transport takes fewer.
    if (!m_transport->Write(body + written, std::min(length - written, kPieceSize)))
      return false;
    const PINDEX count = m_transport->GetLastWriteCount();
    if (count <= 0)
      return false;
    written += count;
  }
  return true;
}

bool CKIVConnection::ReadMessage(CMsgBuf& msg)
{
  BYTE header[CMsgBuf::HeaderSize];
  PINDEX received = 0;
  while (received < static_cast<PINDEX>(CMsgBuf::HeaderSize)) {
    if (!m_transport->Read(header + received, CMsgBuf::HeaderSize - received)) {
      PTRACE(2, "CKIVConnection read data error, error code = "
                << m_transport->GetErrorNumber(PChannel::LastReadError));
      return false;
    }
    const PINDEX count = m_transport->GetLastReadCount();
    if (count <= 0)
      return false;  // a read that brings nothing would be asked again without end
    received += count;
  }

  // GetBodyLength below is read only after Parse has taken the header.
  if (!msg.Parse(header, CMsgBuf::HeaderSize)) {
    PTRACE(2, "CKIVConnection received invalid packet!");
    return false;
  }

  char* body = msg.GetBody();
  const PINDEX length = msg.GetBodyLength();
  received = 0;
  while (received < length) {
    if (!m_transport->Read(body + received, std::min(length - received, kPieceSize))) {
      PTRACE(2, "CKIVConnection read data error, error code = "
                << m_transport->GetErrorNumber(PChannel::LastReadError));
      return false;
    }
    const PINDEX count = m_transport->GetLastReadCount();
    if (count <= 0)
      return false;
    received += count;
  }
  return true;
}

bool CKIVConnection::WriteDatagram(const void* data, PINDEX& count)
{
  const bool ok = m_transport->Write(data, count);
  // The caller learns how many bytes went out, even on failure.
  count = m_transport->GetLastWriteCount();
  return ok;
}

bool CKIVConnection::ReadDatagram(void* data, PINDEX& count)
{
  const bool ok = m_transport->Read(data, count);
  // A failed read reports 0 bytes, so the caller never uses a count left over from an earlier
  // read.
  count = ok ? m_transport->GetLastReadCount() : 0;
  return ok;
}

void CKIVConnection::SetReadLimit(const PTimeInterval& timeout)
{
  m_transport->SetReadTimeout(timeout);
}

void CKIVConnection::SetWriteLimit(const PTimeInterval& timeout)
{
  m_transport->SetWriteTimeout(timeout);
}

PString CKIVConnection::ErrorText(int errorGroup) const
{
  // The caller's group number is passed on as the transport's error group without a check.
  return m_transport->GetErrorText(static_cast<PChannel::ErrorGroup>(errorGroup));
}

bool CKIVConnection::IsOpen() const
{
  return m_transport->IsOpen();
}

void CKIVConnection::Close()
{
  if (m_transport->IsOpen())
    m_transport->Close();
}
