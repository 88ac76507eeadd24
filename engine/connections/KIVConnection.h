// A framed connection: whole envelopes (16-byte header, then the body)
// written to and read from one transport.
#pragma once

#include <ptlib.h>

#include <cstdint>

class CH323Transport;
class CMsgBuf;

// Channel indexes of a conference; the manager connection uses 0 as well.
enum KIVChannelIndex {
  KIVSignalChannel = 0,
  KIVVideoChannel = 1,
  KIVAudioChannel = 2,
  KIVDataChannel = 3,
  KIVChannelCount = 4
};

// No lock of its own: the connection manager lets one thread write and one
// thread read at a time, and closes (Close) from any thread; only deleting
// the connection needs both of them out of it.
class CKIVConnection : public PObject
{
public:
  // Takes ownership of the transport.
  CKIVConnection(CH323Transport* transport, int channelIndex, const PString& name,
                 int32_t userId, int32_t reserved = 0);
  // Closes the transport and deletes it.
  ~CKIVConnection() override;

  CKIVConnection(const CKIVConnection&) = delete;
  CKIVConnection& operator=(const CKIVConnection&) = delete;

  // The header, then the body in writes of at most 900 bytes. False when
  // any write fails (not traced: the callers trace).
  bool WriteMessage(const CMsgBuf& msg);
  // A header, then its body straight into the message, in reads of at most
  // 900 bytes. False, traced, on a failed read (the read time-out included)
  // and on a header announcing more than 65530 body bytes.
  bool ReadMessage(CMsgBuf& msg);
  // One datagram (audio channel); count becomes the number of bytes written.
  bool WriteDatagram(const void* data, PINDEX& count);
  // One datagram of at most count bytes; count becomes its length.
  bool ReadDatagram(void* data, PINDEX& count);

  void SetReadLimit(const PTimeInterval& timeout);
  void SetWriteLimit(const PTimeInterval& timeout);

  void SetDisplayName(const PString& name) { m_name = name; }
  const PString& DisplayName() const { return m_name; }
  void SetUserId(int32_t userId) { m_userId = userId; }
  int32_t GetUserId() const { return m_userId; }
  int GetChannelIndex() const { return m_channelIndex; }

  // The transport's error text of the group.
  PString ErrorText(int errorGroup) const;

  bool IsOpen() const;
  // Closes the transport when it is open; safe while another thread reads
  // or writes (that thread's call then fails).
  void Close();

  CH323Transport& GetTransport() const { return *m_transport; }

private:
  CH323Transport* m_transport;  // owned
  PString m_name;
  int32_t m_userId;
  int32_t m_reserved;           // always 0
  int m_channelIndex;
};
