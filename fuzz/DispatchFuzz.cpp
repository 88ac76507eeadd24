// A stream of bytes from a server, read by the framed connection
// (CKIVConnection::ReadMessage over an in-memory channel, in pieces of a
// fuzzed size), each message handed to the engine by the connection
// manager's delivery function as its receive loops do, and dispatched by
// the engine's dispatcher with the engine in one of its session states
// (not logged in, logged in to the manager, in a conference, both) and a
// fuzzed own member id. Reading stops at the first message the connection
// refuses, as the receive loop's does.
// Properties: not logged in and in no conference, no message is
// dispatched and no sink is told anything (messages wait for a session);
// in a session, every message the receipt hook queued is dispatched at
// once; and the engine can always be taken down afterwards.
#include "EngineFuzzSupport.h"

#include <cstdint>
#include <cstdlib>

using namespace enginefuzz;

namespace {

const uint32_t kOwnIds[] = {0, 327683, 327684, 0xFFFFFFFFu};

// Handled by the receipt hook at once, never queued.
bool IsBulk(uint32_t msgId)
{
  return msgId == e_msg_video_packet || msgId == e_msg_start_file_transfer ||
         msgId == e_msg_stop_file_transfer || msgId == e_msg_file_packet ||
         msgId == e_msg_ffplay_action;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  const SessionState state = static_cast<SessionState>(data[0] & 3);
  const uint32_t ownId = kOwnIds[(data[0] >> 2) & 3];
  const PINDEX piece = data[1] == 0 ? P_MAX_INDEX : data[1];

  FuzzEngine engine(state, ownId);
  MemoryConnection connection(data + 2, size - 2, piece);
  CMsgBuf msg;
  while (connection.Read(msg)) {
    const bool queued = !IsBulk(msg.msgId) &&
                        !(msg.msgId == CMsgBuf::NoId && msg.senderId == CMsgBuf::NoId &&
                          msg.extraParam == CMsgBuf::NoId);
    const unsigned dispatched = engine.Receive(msg);
    if (state == NotLoggedIn && dispatched != 0)
      std::abort();
    if (state != NotLoggedIn && queued && dispatched != 1)
      std::abort();
  }
  if (state == NotLoggedIn && (engine.mgr.calls != 0 || engine.mcu.calls != 0))
    std::abort();
  return 0;
}
