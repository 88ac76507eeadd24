// What the engine's fuzz targets share: an engine whose connection manager
// is put in one of the session's states (not logged in, logged in to the
// manager, in a conference, both) without any connection or thread, the
// receipt hook fed as the receive loops feed it, sinks that count what
// they are told, and an in-memory channel for the framed connection to
// read from.
#pragma once

#include "ConnectionMgr.h"
#include "KIVConnection.h"
#include "KIVProtocolImpl.h"
#include "KIVTransports.h"
#include "MCUCallback.h"
#include "MGRCallback.h"
#include "MessageCatalogue.h"
#include "MsgWrapper.h"

#include <ptlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>

namespace enginefuzz {

enum SessionState { NotLoggedIn = 0, LoggedIn = 1, InConference = 2, LoggedInAndInConference = 3 };

// The connection manager in a session state, delivering what it is handed
// through its own delivery function (as its receive loops do).
class StateConnectionMgr : public CConnectionMgr
{
public:
  void Enter(SessionState state, uint32_t ownMemberId)
  {
    SetSessionState(state == LoggedIn || state == LoggedInAndInConference,
                    state == InConference || state == LoggedInAndInConference, ownMemberId);
  }
  void Deliver(CMsgBuf& msg) { DeliverMessage(msg); }
  // Back to no session, so that logout and leave have nothing to close.
  void Leave() { SetSessionState(false, false, 0); }
};

// Counts the calls and remembers the last one (for the report of a
// failed property).
class CallCounter
{
public:
  unsigned calls = 0;
  const char* last = "";
  void Note(const char* what)
  {
    ++calls;
    last = what;
  }
};

class CountingMGRCallback : public CMGRCallback, public CallCounter
{
public:
  void OnConferenceListUpdated(std::list<ConferenceRecord>) override { Note("OnConferenceListUpdated"); }
  void OnConferenceOnlineNumsUpdated(int, int) override { Note("OnConferenceOnlineNumsUpdated"); }
  void OnMGROnlineMemberListUpdated(std::list<OnlineUserRecord>) override { Note("OnMGROnlineMemberListUpdated"); }
  void OnJoinConference(int, const PString&) override { Note("OnJoinConference"); }
  void OnClusterServerListUpdated(std::list<ServerRecord>) override { Note("OnClusterServerListUpdated"); }
};

class CountingMCUCallback : public CMCUCallback, public CallCounter
{
public:
  void OnMemberJoined(int, const PString&, int) override { Note("OnMemberJoined"); }
  void OnMemberLeft(int, const PString&) override { Note("OnMemberLeft"); }
  void OnSpeakingRightChanged(int, bool) override { Note("OnSpeakingRightChanged"); }
  void OnConferenceStatus(const PString&, const PString&, const PString&, const PString&,
                          const PString&) override { Note("OnConferenceStatus"); }
  void OnVideoLayoutSync(VideoLayoutRecord) override { Note("OnVideoLayoutSync"); }
  void OnChatMessage(int, const PString&, ChatFormat) override { Note("OnChatMessage"); }
  void OnRollingText(int, const PString&) override { Note("OnRollingText"); }
  void OnConferenceComingToEnd(const PString&) override { Note("OnConferenceComingToEnd"); }
  void OnDataConferenceLayout(int) override { Note("OnDataConferenceLayout"); }
  void OnConferenceModeChanged(bool) override { Note("OnConferenceModeChanged"); }
  void OnDataOperationRightChanged(int, bool) override { Note("OnDataOperationRightChanged"); }
  void OnApplyForSpeaking(const PString&, int) override { Note("OnApplyForSpeaking"); }
  void OnApplyDataOperationRight(const PString&, int) override { Note("OnApplyDataOperationRight"); }
  void OnMCUDisconnected() override { Note("OnMCUDisconnected"); }
  void OnMeetingOver() override { Note("OnMeetingOver"); }
  void OnKickedByChairman() override { Note("OnKickedByChairman"); }
  void OnChairmanChanged(int) override { Note("OnChairmanChanged"); }
};

// The engine in a session state, with counting sinks set.
class FuzzEngine : public CKIVProtocolImpl
{
public:
  FuzzEngine(SessionState state, uint32_t ownMemberId)
    : CKIVProtocolImpl(nullptr)
  {
    // What holds on to the connection manager goes with it and comes back
    // over the fuzz target's own.
    DestroyAudioManager();
    DestroyFileTransfer();
    m_state = new StateConnectionMgr;
    m_pConnectionMgr.reset(m_state);
    CreateFileTransfer();
    CreateAudioManager();
    m_state->SetMessageSink(this);
    m_state->SetDirectory(this);
    m_state->Enter(state, ownMemberId);
    if (state == InConference || state == LoggedInAndInConference)
      OpenConference();  // as joining does: the handlers act on this conference
    SetMGRCallback(&mgr);
    SetMCUCallback(&mcu);
  }
  ~FuzzEngine() override
  {
    SetMGRCallback(nullptr);
    SetMCUCallback(nullptr);
    m_state->Leave();
  }

  // As a receive loop hands a message over, then every message the
  // dispatcher will take now. Returns the number dispatched.
  unsigned Receive(CMsgBuf& msg)
  {
    m_state->Deliver(msg);
    unsigned dispatched = 0;
    while (DispatchReceivedMessage())
      ++dispatched;
    return dispatched;
  }

  CountingMGRCallback mgr;
  CountingMCUCallback mcu;

private:
  StateConnectionMgr* m_state;
};

// A channel that serves reads from a buffer, at most maxPerRead bytes each;
// at the end of the buffer a read fails as a time-out does.
class MemoryChannel : public PChannel
{
public:
  MemoryChannel(const uint8_t* data, size_t size, PINDEX maxPerRead)
    : m_data(data), m_size(size), m_maxPerRead(maxPerRead) {}

  bool IsOpen() const override { return m_open; }
  bool Close() override
  {
    m_open = false;
    return true;
  }
  bool Write(const void*, PINDEX len) override
  {
    SetLastWriteCount(len);
    return true;
  }
  bool Read(void* buf, PINDEX len) override
  {
    const size_t left = m_size - m_pos;
    if (left == 0 || len <= 0) {
      SetLastReadCount(0);
      return SetErrorValues(Timeout, 110, LastReadError);
    }
    const size_t count = std::min({static_cast<size_t>(len), left, static_cast<size_t>(m_maxPerRead)});
    std::memcpy(buf, m_data + m_pos, count);
    m_pos += count;
    SetLastReadCount(static_cast<PINDEX>(count));
    return true;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  PINDEX m_maxPerRead;
  bool m_open = true;
};

// A framed connection reading from memory (the transport owns the channel).
class MemoryConnection
{
public:
  MemoryConnection(const uint8_t* data, size_t size, PINDEX maxPerRead)
  {
    CH323TransportTCP* transport = new CH323TransportTCP(m_endpoint);
    transport->Open(new MemoryChannel(data, size, maxPerRead));
    m_connection = new CKIVConnection(transport, KIVSignalChannel, "", 0, 0);
  }
  ~MemoryConnection() { delete m_connection; }
  MemoryConnection(const MemoryConnection&) = delete;
  MemoryConnection& operator=(const MemoryConnection&) = delete;

  bool Read(CMsgBuf& msg) { return m_connection->ReadMessage(msg); }

private:
  CKIVEndpoint m_endpoint;
  CKIVConnection* m_connection;
};

}  // namespace enginefuzz
