// The connection manager: the receive loops, reconnection of the manager
// connection and of the conference channels, and the audio datagrams.
#include "ConnectionMgr.h"

#include "AdapterAddress.h"
#include "ConnectionMgrDetail.h"
#include "MD5.h"
#include "MessageCatalogue.h"
#include "MsgWrapper.h"
#include "XmlProcessor.h"

#include <cstring>
#include <memory>

using namespace ConnectionMgrDetail;

// ---------------------------------------------------------------------------
// Receive loops

void CConnectionMgr::DeliverMessage(CMsgBuf& msg)
{
  CReceivedMessageSink* sink = m_messageSink;
  if (sink != nullptr)
    sink->OnMessageReceived(msg);
}

// Reads manager messages until the thread stops. A failed read, or a slot with no open connection,
// leads to a pause, a closed slot and a fresh login. The account, digest and address for that
// login are copied under m_infoMutex first.
void CConnectionMgr::RunMGRReceiveLoop(CMGRMsgReceiveThread& thread)
{
  // One buffer serves every message. The sink gets it by reference, and the next read overwrites
  // it.
  std::unique_ptr<CMsgBuf> buffer(new CMsgBuf);

  while (thread.IsRunning()) {
    bool received = false;
    {
      // The slot's read mutex is held only around the read, and delivery runs after it is
      // released.
      PWaitAndSignal lock(m_managerSlot.readMutex);
      CKIVConnection* connection = m_managerSlot.connection;
      if (connection != nullptr && connection->IsOpen())
        received = connection->ReadMessage(*buffer);
    }
    if (received) {
      DeliverMessage(*buffer);
      continue;
    }

    // The loop ends when the thread is stopped or when manager reconnection is not allowed, so no
    // reconnect is attempted then.
    if (!thread.IsRunning() || !m_managerReconnectAllowed)
      break;
    PTRACE(2, "Try to reconnect to MGR after " << m_timings.managerReconnectDelay.GetSeconds()
              << " seconds ...");
    // A false result from Pause ends the loop before any reconnect.
    if (!thread.Pause(m_timings.managerReconnectDelay))
      break;

    // The old connection is closed before the login, even when the login then fails. The next
    // round then finds no open connection, skips the read and goes straight to another pause and
    // another login.
    CloseSlot(m_managerSlot);
    PString account;
    PString digest;
    PString address;
    {
      PWaitAndSignal lock(m_infoMutex);
      account = m_account;
      digest = m_passwordDigest;
      address = m_managerAddress;
    }
    // The exchange runs without the connection's mutexes, so that logout
    // is not held up by a slow server; the new connection is put in place
    // only while the thread still runs.
    CKIVConnection* connection = nullptr;
    // Only a zero result counts as success. Any other result leaves the slot closed for the next
    // round to retry.
    if (RunLoginExchange(account, digest, address, connection) == 0)
      ReplaceConnection(m_managerSlot, connection, &thread);
  }
}

// Builds "host:port" for a channel. In cluster mode the video channel goes to the directory's best
// media server: "mediahost" and port 9000 give "mediahost:9000". Otherwise, or when there is no
// directory or server, the joined conference's server address is used. Video gets its video port,
// and every other channel gets the signal port.
PString CConnectionMgr::ChannelAddress(int channel)
{
  if (channel == KIVVideoChannel && m_clusterMode) {
    CConnectionDirectory* directory = m_directory;
    PString address;
    WORD port = 0;
    if (directory != nullptr && directory->GetBestMediaServer(address, port))
      return address + ":" + PString(static_cast<unsigned>(port));
  }
  PWaitAndSignal lock(m_infoMutex);
  const ConferenceRecord& conference = m_joinedConference;
  if (channel == KIVVideoChannel)
    return conference.serverAddress + ":" + conference.videoPort;
  return conference.serverAddress + ":" + conference.signalPort;
}

// Each thread serves one channel slot. The audio channel reads datagrams and never reconnects.
// Every other channel reads messages and reconnects after a failed read while conference
// reconnection is allowed.
void CConnectionMgr::RunMCUReceiveLoop(CMCUMsgReceiveThread& thread)
{
  const int channel = thread.GetChannel();
  ConnectionSlot& slot = m_channelSlots[channel];

  if (channel == KIVAudioChannel) {
    BYTE datagram[kMaxAudioDatagram];
    while (thread.IsRunning()) {
      bool open = false;
      bool received = false;
      // The count is set back to the buffer's full size before every read, because the read leaves
      // the datagram's length in it.
      PINDEX count = kMaxAudioDatagram;
      {
        PWaitAndSignal lock(slot.readMutex);
        CKIVConnection* connection = slot.connection;
        if (connection != nullptr && connection->IsOpen()) {
          open = true;
          received = connection->ReadDatagram(datagram, count);
        }
      }
      // While the audio connection is closed, the loop only pauses and looks again until the
      // thread stops.
      if (!open) {
        // The audio channel is never reopened.
        thread.Pause(kAudioIdleDelay);
        continue;
      }
      // A failed read on an open audio connection simply loops back to read again.
      if (received)
        HandleAudioDatagram(datagram, count);
    }
    return;
  }

  std::unique_ptr<CMsgBuf> buffer(new CMsgBuf);
  // Counts failed attempts since the last successful reopen. Only the signal channel gives up on
  // it.
  uint32_t reconnectCount = 0;

  while (thread.IsRunning()) {
    bool received = false;
    PString errorText;
    {
      PWaitAndSignal lock(slot.readMutex);
      CKIVConnection* connection = slot.connection;
      if (connection != nullptr && connection->IsOpen()) {
        received = connection->ReadMessage(*buffer);
        // The error text is taken while the read mutex still guards the connection, and it is used
        // only in the trace below.
        if (!received)
          errorText = connection->ErrorText(PChannel::LastReadError);
      }
    }
    if (received) {
      DeliverMessage(*buffer);
      // Received bytes are body plus header size. Video packets on the video channel are not
      // counted.
      if (!(channel == KIVVideoChannel && buffer->msgId == e_msg_video_packet))
        m_receivedBytes += static_cast<uint32_t>(buffer->GetBodyLength()) + CMsgBuf::HeaderSize;
      continue;
    }

    if (!thread.IsRunning())
      break;
    if (!m_conferenceReconnectAllowed) {
      // The meeting is over: the server closed the channel for good.
      PTRACE(2, kChannelNames[channel] << " channel closed by the server, not reconnecting");
      break;
    }
    ++reconnectCount;
    PTRACE(2, kChannelNames[channel] << " channel read error, error dicription: " << errorText
              << " ,Total reconnect times = " << reconnectCount
              << ", Try to reconnect to mcu after " << m_timings.channelReconnectDelay.GetSeconds()
              << " seconds ...");
    if (!thread.Pause(m_timings.channelReconnectDelay))
      break;

    CloseSlot(slot);
    // The address is computed again on every attempt, so in cluster mode each attempt may choose a
    // different media server.
    const PString address = ChannelAddress(channel);
    CKIVConnection* connection = nullptr;
    // Success needs both a zero from OpenChannel and ReplaceConnection accepting the new
    // connection.
    if (OpenChannel(connection, address, channel, GetUserName(), m_ownMemberId) == 0 &&
        ReplaceConnection(slot, connection, &thread)) {
      reconnectCount = 0;
      PWaitAndSignal lock(m_threadMutex);
      // The flags are set only when this thread is still the current one under m_threadMutex.
      if (IsCurrentThread(thread)) {
        if (channel == KIVDataChannel)
          m_fileSendingEnabled = true;
        if (channel == KIVSignalChannel)
          m_signalReopened = true;
      }
    }

    // Other channels keep retrying for as long as reconnection is allowed. The signal channel
    // stops once its consecutive failures reach kSignalReopenAttempts.
    if (channel == KIVSignalChannel && reconnectCount >= kSignalReopenAttempts) {
      // A thread that leave gave up on (it was in a reconnect attempt) must
      // not report the next conference's server as lost.
      PWaitAndSignal lock(m_threadMutex);
      if (IsCurrentThread(thread)) {
        m_conferenceReachable = false;
        PTRACE(2, "Reconnect to MCU timeout, connection index = " << channel);
      }
      break;
    }
  }
}

// Answers the two probe forms addressed to this member on the audio channel itself. Every other
// datagram goes to the audio sink.
void CConnectionMgr::HandleAudioDatagram(const BYTE* data, PINDEX length)
{
  // The own id is read once, so both comparisons and the reply use the same value.
  const uint32_t ownMemberId = m_ownMemberId;
  BYTE reply[12];
  PINDEX replyLength = 0;

  if (length == 8 && ReadBigEndian32(data) == ownMemberId) {
    // Echo probe: back as it came.
    std::memcpy(reply, data, 8);
    replyLength = 8;
  }
  else if (length == 12 && ReadBigEndian32(data) == 0 && ReadBigEndian32(data + 4) == ownMemberId) {
    // Delay probe {0, own id, x}: answered with {1, own id, x}.
    WriteBigEndian32(reply, 1);
    WriteBigEndian32(reply + 4, ownMemberId);
    std::memcpy(reply + 8, data + 8, 4);
    replyLength = 12;
  }

  // A probe is answered and is never passed to the sink.
  if (replyLength != 0) {
    SendAudioDatagram(reply, replyLength);
    return;
  }

  // The sink pointer is copied once, so the check and the call see the same pointer.
  CAudioDatagramSink* sink = m_audioSink;
  if (sink != nullptr)
    sink->OnAudioDatagram(data, length);
}
