/*
 * Relays members' video packets to the members who asked to view them. HandleRequest records open
 * and close requests in viewers_, keyed by owner and stream 0 or 1. It asks the owner to start
 * uploading when the first viewer arrives and to stop when the last one leaves. Each viewing
 * member gets a Viewer with its own backlog and sending thread. Relay counts every incoming packet
 * and queues one shared copy for each viewer of that stream. It holds packets back until a
 * key-frame start for viewers that just joined or fell too far behind, and SendLoop drains each
 * backlog in one encoded write. A single mutex guards all maps, counters and viewer state.
 * changed_ is notified after changes so the waiting queries can recheck. Stop and MemberGone
 * remove viewers under the lock and join their threads only after releasing it.
 */
#include "KivSimVideo.h"

namespace kivsim {

namespace {

// Offset in a packet body of the stream number, which must be 0 or 1.
constexpr std::size_t kStreamByte = 12;
// Offset of the byte that equals 1 when a packet starts a key frame.
constexpr std::size_t kKeyStartByte = 9;
// Header bytes before the data; a valid body must be longer than this.
constexpr std::size_t kPacketHeader = 13;

}  // namespace

VideoRelay::VideoRelay(SendFunction send, SendEncodedFunction sendEncoded,
                       std::function<void(const std::string&)> error)
    : send_(std::move(send)), sendEncoded_(std::move(sendEncoded)), error_(std::move(error)) {}

VideoRelay::~VideoRelay() { Stop(); }

// Threads are joined outside the lock because SendLoop must take mutex_ to see its stop flag;
// joining while holding the lock would deadlock. While stopping_ is set, WaitWhileStalled returns.
// counters_ and last_ are kept.
void VideoRelay::Stop() {
  std::map<std::uint32_t, std::unique_ptr<Viewer>> queues;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queues.swap(queues_);
    viewers_.clear();
    stalled_.clear();
  }
  changed_.notify_all();
  for (auto& q : queues) StopViewer(std::move(q.second));
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;  // a started simulator may be started again
}

// The caller must not hold mutex_. stop is set under the lock so that SendLoop's wait predicate
// sees it, and join also waits for any sendEncoded_ call already in progress.
void VideoRelay::StopViewer(std::unique_ptr<Viewer> viewer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    viewer->stop = true;
  }
  viewer->wake.notify_all();
  changed_.notify_all();
  if (viewer->thread.joinable()) viewer->thread.join();
}

// Expects items sender, owner and stream. A wrong sender id is only reported, and memberId is used
// regardless. For example, member 7 sending "7","3","1" opens key (3,1); if 7 is its first viewer,
// owner 3 is asked to upload stream 1.
void VideoRelay::HandleRequest(std::uint32_t memberId, const ReceivedMessage& message) {
  const bool open = message.msgId() == e_msg_open_video;
  const char* name = open ? "open video" : "close video";
  if (!message.hasGroups || message.groups.size() != 1 || message.groups[0].size() != 3) {
    error_(std::string("conference: ") + name + " is not one group of three items");
    return;
  }
  if (ReadNumber(message.Item(0, 0)) != memberId)
    error_(std::string("conference: ") + name + " names " + message.Item(0, 0) +
           " as its sender, the member id is " + NumberText(memberId));
  const std::uint32_t owner = ReadNumber(message.Item(0, 1));
  const std::string streamText = message.Item(0, 2);
  if (streamText != "0" && streamText != "1") {
    error_(std::string("conference: ") + name + " of stream \"" + streamText + "\"");
    return;
  }
  const int stream = streamText == "1" ? 1 : 0;
  const Key key(owner, stream);
  bool first = false, last = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open) {
      std::set<std::uint32_t>& set = viewers_[key];
      first = set.empty();
      set.insert(memberId);
      // operator[] creates an empty slot. The new thread blocks on mutex_ until this block ends,
      // and raw stays valid because the unique_ptr outlives the thread until StopViewer joins it.
      std::unique_ptr<Viewer>& viewer = queues_[memberId];
      if (!viewer) {
        viewer.reset(new Viewer);
        Viewer* raw = viewer.get();
        viewer->thread = std::thread([this, memberId, raw] { SendLoop(memberId, raw); });
      }
      // A new viewer starts at the stream's next key frame.
      viewer->waitingForKey.insert(key);
    } else {
      auto it = viewers_.find(key);
      // Closing a stream that is not being viewed changes nothing; last is true only when this
      // removal emptied the set.
      last = it != viewers_.end() && it->second.count(memberId) && RemoveViewer(key, memberId);
    }
  }
  const std::string body = BuildBody({{NumberText(std::uint32_t(stream))}});
  // The owner is signalled after the lock is released, so send_ never runs under mutex_.
  if (first) send_(owner, kSignalChannel, e_msg_request_video_upload, body, 0, 0);
  if (last) send_(owner, kSignalChannel, e_msg_stop_video_upload, body, 0, 0);
}

// The caller holds mutex_. Drops the viewer's waiting marker and any queued packets of that
// stream, and returns true only when the set became empty and was erased. The viewer's queue and
// thread stay even if it now views nothing.
bool VideoRelay::RemoveViewer(const Key& key, std::uint32_t viewerId) {
  auto it = viewers_.find(key);
  if (it == viewers_.end() || it->second.erase(viewerId) == 0) return false;
  auto q = queues_.find(viewerId);
  if (q != queues_.end()) {
    Viewer& viewer = *q->second;
    viewer.waitingForKey.erase(key);
    for (auto b = viewer.backlog.begin(); b != viewer.backlog.end();) {
      const bool ofKey = b->first == key.first &&
                         (*b->second)[kStreamByte] == static_cast<char>(key.second);
      b = ofKey ? viewer.backlog.erase(b) : b + 1;
    }
  }
  if (!it->second.empty()) return false;
  viewers_.erase(it);
  return true;
}

void VideoRelay::MemberGone(std::uint32_t memberId) {
  std::vector<Key> stop;
  std::unique_ptr<Viewer> viewer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Key> keys;
    // Keys are copied first because RemoveViewer and erase change viewers_ while it is being
    // walked.
    for (auto& entry : viewers_) keys.push_back(entry.first);
    for (const Key& key : keys) {
      // Owners of streams this member was the last to view are told to stop after the lock is
      // released. Packets of its own streams already queued for other viewers stay in their
      // backlogs.
      if (key.first == memberId)
        viewers_.erase(key);  // its own streams: nobody is sent them any more
      else if (RemoveViewer(key, memberId))
        stop.push_back(key);
    }
    auto q = queues_.find(memberId);
    if (q != queues_.end()) {
      viewer = std::move(q->second);
      queues_.erase(q);
    }
    stalled_.erase(memberId);
  }
  changed_.notify_all();
  if (viewer) StopViewer(std::move(viewer));
  for (const Key& key : stop)
    send_(key.first, kSignalChannel, e_msg_stop_video_upload,
          BuildBody({{NumberText(std::uint32_t(key.second))}}), 0, 0);
}

// Taken by value so it can be moved into last_. Counters rise even when nobody views the stream.
void VideoRelay::Relay(std::uint32_t memberId, ReceivedMessage message) {
  const std::string& body = message.body;
  if (body.size() <= kPacketHeader) {
    error_("conference: video packet of " + std::to_string(body.size()) +
           " bytes (the header and at least one data byte are 14)");
    return;
  }
  const std::uint8_t streamByte = static_cast<std::uint8_t>(body[kStreamByte]);
  if (streamByte > 1) {
    error_("conference: video packet of stream " + std::to_string(streamByte));
    return;
  }
  const bool keyStart = body[kKeyStartByte] == 1;
  const Key key(memberId, streamByte);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    VideoCounters& c = counters_[memberId];
    ++c.packetsIn;
    c.bytesIn += body.size();
    if (keyStart) ++c.keyStartsIn;
    auto it = viewers_.find(key);
    if (it != viewers_.end()) {
      // One copy of the body is shared by all viewers rather than copied for each.
      auto shared = std::make_shared<const std::string>(body);
      for (std::uint32_t viewerId : it->second) {
        auto q = queues_.find(viewerId);
        if (q == queues_.end()) continue;
        Viewer& viewer = *q->second;
        if (viewer.waitingForKey.count(key)) {
          if (!keyStart) {
            ++counters_[viewerId].dropped;
            continue;
          }
          viewer.waitingForKey.erase(key);
        }
        // For example, if a full backlog holds 5 packets of this stream, dropped grows by 6.
        // Packets of other streams stay, so the backlog may remain near the limit.
        if (viewer.backlog.size() >= kBacklog) {
          // Too far behind: what waits of this stream is stale.
          std::uint64_t thrown = 1;  // this packet too
          for (auto b = viewer.backlog.begin(); b != viewer.backlog.end();) {
            const bool ofKey = b->first == memberId &&
                               static_cast<std::uint8_t>((*b->second)[kStreamByte]) == streamByte;
            if (ofKey) ++thrown;
            b = ofKey ? viewer.backlog.erase(b) : b + 1;
          }
          counters_[viewerId].dropped += thrown;
          viewer.waitingForKey.insert(key);
          continue;
        }
        viewer.backlog.emplace_back(memberId, shared);
        // Only the viewers given something are woken, not every sending thread.
        viewer.wake.notify_one();
      }
    }
    last_[memberId] = std::move(message);
  }
  changed_.notify_all();
}

// A viewer's sending thread: everything waiting goes out in one write, so
// that a viewer of several busy streams keeps up with hundreds of packets a
// second instead of paying a write (and a wake) for each.
void VideoRelay::SendLoop(std::uint32_t viewerId, Viewer* viewer) {
  // The backlog is swapped out so that encoding and writing run without the lock while Relay keeps
  // queueing.
  std::deque<std::pair<std::uint32_t, std::shared_ptr<const std::string>>> batch;
  std::string bytes;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      viewer->wake.wait(lock, [&] { return viewer->stop || !viewer->backlog.empty(); });
      // stop is checked first, so packets still queued at stop are discarded.
      if (viewer->stop) return;
      batch.swap(viewer->backlog);
    }
    bytes.clear();
    for (const auto& packet : batch)
      bytes += EncodeMessage(e_msg_video_packet, packet.first, 0, *packet.second);
    const std::uint64_t count = batch.size();
    batch.clear();
    // packetsOut rises only when the write reports success; a failed batch is not retried.
    if (sendEncoded_(viewerId, kVideoChannel, bytes)) {
      std::lock_guard<std::mutex> lock(mutex_);
      counters_[viewerId].packetsOut += count;
    }
    changed_.notify_all();
  }
}

// Returns once the member is unstalled, Stop runs or closed() is true. closed() is called with
// mutex_ held, and its changes are not notified, so each wait is capped at 50 ms.
void VideoRelay::WaitWhileStalled(std::uint32_t memberId, const std::function<bool()>& closed) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (stalled_.count(memberId) && !stopping_ && !closed())
    changed_.wait_for(lock, milliseconds(50));
}

void VideoRelay::SetStalled(std::uint32_t memberId, bool stalled) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stalled)
      stalled_.insert(memberId);
    else
      stalled_.erase(memberId);
  }
  changed_.notify_all();
}

// Returns a copy, with all counts zero for an unknown member.
VideoCounters VideoRelay::Counters(std::uint32_t memberId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counters_.find(memberId);
  return it == counters_.end() ? VideoCounters() : it->second;
}

// The predicate is checked under the lock after each notification; the result is false if the
// timeout passes before count is reached.
bool VideoRelay::WaitForPacketsIn(std::uint32_t memberId, std::uint64_t count,
                                  milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    auto it = counters_.find(memberId);
    return it != counters_.end() && it->second.packetsIn >= count;
  });
}

bool VideoRelay::WaitForPacketsOut(std::uint32_t memberId, std::uint64_t count,
                                   milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    auto it = counters_.find(memberId);
    return it != counters_.end() && it->second.packetsOut >= count;
  });
}

// Only packets that passed Relay's checks are stored, and a copy is returned.
std::optional<ReceivedMessage> VideoRelay::LastPacket(std::uint32_t memberId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = last_.find(memberId);
  if (it == last_.end()) return std::nullopt;
  return it->second;
}

std::set<std::uint32_t> VideoRelay::Viewers(std::uint32_t owner, int stream) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = viewers_.find(Key(owner, stream));
  return it == viewers_.end() ? std::set<std::uint32_t>() : it->second;
}

}  // namespace kivsim
