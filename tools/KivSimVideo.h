// The conference server's video relay: who watches which member stream
// (from the open and close video requests), the upload requests that follow
// from it, and the fan-out of each member's video packets to its viewers.
//
// - 2000002 [own id, member id, stream] from a terminal makes it a viewer of
//   that stream; the stream's first viewer makes the server send the owner
//   2000017 [stream] (upload). 2000003 [own id, member id, stream] ends it;
//   the last viewer leaving makes it send 2000018 [stream] (stop). A member
//   who leaves stops viewing everything and its own streams are forgotten.
// - Each video packet (the stream is byte 12 of the packet, the key-frame
//   start byte 9) goes to every viewer of its stream on the viewer's video
//   channel, sender the owner. Every viewer has its own sending thread and a
//   backlog of at most kBacklog packets, which the thread sends whole in one
//   write each time it wakes: when a viewer falls that far
//   behind, its waiting packets of that stream are thrown away and it gets
//   nothing more of the stream until the next key-frame start.
// - Video packets are not kept in the message log (hundreds a second):
//   counters per sending member, and the last packet, instead.
// - A stall stops reading a member's video channel, as a congested server
//   would, so that the terminal's own sending queue backs up.
#pragma once

#include "KivSim.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace kivsim {

struct VideoCounters {
  std::uint64_t packetsIn = 0;    // packets this member sent
  std::uint64_t bytesIn = 0;      // their body bytes
  std::uint64_t keyStartsIn = 0;  // of which first packets of key frames
  std::uint64_t packetsOut = 0;   // packets this member was sent as a viewer
  std::uint64_t dropped = 0;      // packets thrown away while it lagged behind
};

class VideoRelay {
 public:
  static constexpr std::size_t kBacklog = 200;
  using SendFunction = std::function<bool(std::uint32_t memberId, int channel, std::uint32_t msgId,
                                          const std::string& body, std::uint32_t senderId,
                                          std::uint32_t extraParam)>;
  // Messages already encoded, back to back, in one write to a member's channel.
  using SendEncodedFunction =
      std::function<bool(std::uint32_t memberId, int channel, const std::string& bytes)>;

  VideoRelay(SendFunction send, SendEncodedFunction sendEncoded,
             std::function<void(const std::string&)> error);
  ~VideoRelay();
  VideoRelay(const VideoRelay&) = delete;
  VideoRelay& operator=(const VideoRelay&) = delete;

  // --- For tests ---------------------------------------------------------
  VideoCounters Counters(std::uint32_t memberId) const;
  // Waits until the member has sent (packetsIn) at least 'count' packets.
  bool WaitForPacketsIn(std::uint32_t memberId, std::uint64_t count, milliseconds timeout) const;
  // Waits until the member has been sent (packetsOut) at least 'count' packets.
  bool WaitForPacketsOut(std::uint32_t memberId, std::uint64_t count, milliseconds timeout) const;
  // The member's latest video packet as it arrived.
  std::optional<ReceivedMessage> LastPacket(std::uint32_t memberId) const;
  std::set<std::uint32_t> Viewers(std::uint32_t owner, int stream) const;
  void SetStalled(std::uint32_t memberId, bool stalled);

  // --- For the conference server -----------------------------------------
  // Signal channel thread: 2000002 and 2000003 of a member.
  void HandleRequest(std::uint32_t memberId, const ReceivedMessage& message);
  // Video channel thread: one packet of a member.
  void Relay(std::uint32_t memberId, ReceivedMessage message);
  // The member's signal channel ended or it left.
  void MemberGone(std::uint32_t memberId);
  // Video channel thread, before each read: waits while the member is stalled
  // (until 'closed' says the connection ended).
  void WaitWhileStalled(std::uint32_t memberId, const std::function<bool()>& closed);
  void Stop();

 private:
  struct Viewer {
    std::deque<std::pair<std::uint32_t, std::shared_ptr<const std::string>>> backlog;  // owner, body
    std::set<std::pair<std::uint32_t, int>> waitingForKey;  // (owner, stream)
    std::thread thread;
    std::condition_variable wake;  // something to send, or stop
    bool stop = false;
  };
  using Key = std::pair<std::uint32_t, int>;  // owner, stream

  void SendLoop(std::uint32_t viewerId, Viewer* viewer);
  // With mutex_ held: removes a viewer from a stream; true when it was the last.
  bool RemoveViewer(const Key& key, std::uint32_t viewerId);
  void StopViewer(std::unique_ptr<Viewer> viewer);

  SendFunction send_;
  SendEncodedFunction sendEncoded_;
  std::function<void(const std::string&)> error_;
  mutable std::mutex mutex_;  // guards everything below
  mutable std::condition_variable changed_;
  std::map<Key, std::set<std::uint32_t>> viewers_;
  std::map<std::uint32_t, std::unique_ptr<Viewer>> queues_;
  std::map<std::uint32_t, VideoCounters> counters_;
  std::map<std::uint32_t, ReceivedMessage> last_;
  std::set<std::uint32_t> stalled_;
  bool stopping_ = false;
};

}  // namespace kivsim
