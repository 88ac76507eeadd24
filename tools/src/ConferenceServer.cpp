/*
 * Runs the simulated conference server's sockets: two TCP listeners (signal and video) and one UDP
 * audio socket, each polled by its own thread. Every accepted connection gets a Channel with its
 * own reader thread. That thread hands the first message to HandleOpening, which admits the member
 * and binds the connection to one of its channel slots, and every later message to HandleOpened,
 * which checks it and passes it on to video_, relays_ or rooms_ before it is logged. members_ and
 * channels_ are guarded by mutex_, and the configuration by state_.mutex. The rooms' lock is
 * always taken before mutex_, never while mutex_ is held. Start must succeed before the threads
 * exist, and Stop joins them all.
 */
#include "ConferenceServer.h"

#include <algorithm>

namespace kivsim {

namespace {

// How long each wait in the accept and audio loops lasts, so that stopping_ is seen within about
// 50 ms.
constexpr int kAcceptStepMs = 50;
// Size of the audio receive buffer; no UDP datagram payload is longer than 65535 bytes, so one
// read always fits one datagram.
constexpr std::size_t kMaxDatagram = 65536;

// Names a channel number for error text; before an opening, the number is the port's channel.
const char* ChannelName(int channel) {
  switch (channel) {
    case kSignalChannel: return "signal";
    case kVideoChannel: return "video";
    case kAudioChannel: return "audio";
    case kDataChannel: return "data";
    default: return "unknown";
  }
}

// Reads four bytes at 'offset' as a big-endian value, and the caller must ensure offset + 4 <=
// size. Example: bytes 00 00 01 02 give 258.
std::uint32_t BigEndianU32(const std::string& bytes, std::size_t offset) {
  const auto b = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[offset + i])); };
  return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

}  // namespace

// Wires the helpers back to this server through lambdas that capture this, so the helpers may call
// them only while the server lives. The rooms always write on the signal channel, while video_ and
// relays_ pick the channel themselves.
ConferenceServer::ConferenceServer(SimState& state, MembersChanged membersChanged)
    : state_(state),
      membersChanged_(std::move(membersChanged)),
      rooms_(
          state,
          [this](std::uint32_t memberId, std::uint32_t msgId, const std::string& body,
                 std::uint32_t senderId, std::uint32_t extraParam) {
            return SendToMember(memberId, kSignalChannel, msgId, body, senderId, extraParam);
          },
          [this](std::uint32_t memberId, std::string* name) { return IsJoined(memberId, name); }),
      video_([this](auto... a) { return SendToMember(a...); },
             [this](std::uint32_t memberId, int channel, const std::string& bytes) {
               // Bytes that are already encoded go out as they are, with no header built by
               // SendTo.
               return SendEncodedToMember(memberId, channel, bytes);
             },
             [this](const std::string& text) { state_.Error(text); }),
      relays_(
          state, [this](std::uint32_t memberId, int channel, std::uint32_t msgId,
                        const std::string& body, std::uint32_t senderId, std::uint32_t extraParam) {
            return SendToMember(memberId, channel, msgId, body, senderId, extraParam);
          },
          [this](std::uint32_t conferenceId) { return Members(conferenceId); },
          [this](std::uint32_t conferenceId) { return rooms_.Snapshot(conferenceId); },
          [this](std::uint32_t memberId, int channel) { CloseChannel(memberId, channel, milliseconds(0)); }),
      audioRelay_(
          [this](std::uint32_t from, std::vector<AudioRelay::Target>* targets) {
            // Fills the audio targets, and returns false when the sender is not a joined member.
            return AudioTargets(from, targets);
          },
          [this](const std::string& bytes, const AudioRelay::Target& target) {
            return SendAudio(target.memberId, bytes);
          }) {}

// Stops and joins every thread before the members they use are destroyed. A second Stop finds the
// threads already joined.
ConferenceServer::~ConferenceServer() { Stop(); }

// Binds the three sockets in order. Any failure closes all three, so a partial Start leaves
// nothing open, and it describes the failed port in *error when error is given.
bool ConferenceServer::Start(const std::string& address, std::uint16_t signalPort,
                             std::uint16_t videoPort, std::uint16_t audioPort,
                             std::string* error) {
  auto fail = [&](const char* what, std::uint16_t port) {
    if (error)
      *error = std::string("conference server: cannot bind the ") + what + " port " + address +
               ":" + std::to_string(port);
    signalListener_.Close();
    videoListener_.Close();
    audioSocket_.Close();
    return false;
  };
  if (!signalListener_.ListenTcp(address, signalPort)) return fail("signal", signalPort);
  if (!videoListener_.ListenTcp(address, videoPort)) return fail("video", videoPort);
  if (!audioSocket_.BindUdp(address, audioPort)) return fail("audio", audioPort);
  // The bound ports are read back from the sockets rather than taken from the arguments.
  signalPort_ = signalListener_.LocalPort();
  videoPort_ = videoListener_.LocalPort();
  audioPort_ = audioSocket_.LocalPort();
  // Cleared before the threads start, since each loop exits as soon as it sees the flag set.
  stopping_ = false;
  signalAcceptThread_ = std::thread([this] { AcceptLoop(signalListener_, kSignalChannel); });
  videoAcceptThread_ = std::thread([this] { AcceptLoop(videoListener_, kVideoChannel); });
  audioThread_ = std::thread([this] { AudioLoop(); });
  return true;
}

void ConferenceServer::Stop() {
  // The accept and audio threads see the flag within one poll step, so these joins return
  // promptly.
  stopping_ = true;
  for (std::thread* t : {&signalAcceptThread_, &videoAcceptThread_, &audioThread_})
    if (t->joinable()) t->join();
  signalListener_.Close();
  videoListener_.Close();
  audioSocket_.Close();
  std::vector<ChannelPtr> channels;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The channels are taken out under mutex_ but closed and joined without it, because each
    // channel thread takes mutex_ on its way out and would deadlock against a join made while the
    // lock is held.
    channels.swap(channels_);
  }
  // Closing ends each channel thread's blocking Read, so the joins below can finish.
  for (auto& c : channels) c->connection->Close();
  video_.Stop();
  for (auto& c : channels)
    if (c->thread.joinable()) c->thread.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Emptied only after every channel thread has ended, so no thread can re-create a member
    // afterwards. MemberGone was skipped on the way out because stopping_ is set.
    members_.clear();
  }
  rooms_.Clear();
}

// Accept thread of one port.
void ConferenceServer::AcceptLoop(Socket& listener, int portChannel) {
  while (!stopping_) {
    // A timeout or error just loops back so the stop flag is checked again.
    if (listener.WaitReadable(kAcceptStepMs) <= 0) continue;
    std::string peer;
    std::uint16_t peerPort = 0;
    Socket socket = listener.Accept(&peer, &peerPort);
    if (!socket.IsValid()) continue;
    auto channel = std::make_shared<Channel>();
    channel->portChannel = portChannel;
    channel->connection =
        std::make_shared<Connection>(std::move(socket), state_.nextConnectionId++, peer, peerPort);
    state_.Event(EventKind::Accepted, Side::Conference, portChannel, channel->connection->Id(), 0);
    std::lock_guard<std::mutex> lock(mutex_);
    // Joins and drops the channels whose threads have finished, so channels_ does not grow over a
    // long run. done is the thread's last write, so each join returns at once.
    for (auto it = channels_.begin(); it != channels_.end();) {
      if ((*it)->done) {
        (*it)->thread.join();
        it = channels_.erase(it);
      } else {
        ++it;
      }
    }
    // Checked again under mutex_: Stop takes channels_ under the same lock, so a channel added
    // after that would never be closed or joined.
    if (stopping_) {
      channel->connection->Close();
      continue;
    }
    channel->thread = std::thread([this, channel] { ChannelLoop(channel); });
    channels_.push_back(channel);
  }
}

// Channel thread: reads the terminal's messages until the connection ends.
void ConferenceServer::ChannelLoop(ChannelPtr channel) {
  Connection& connection = *channel->connection;
  for (;;) {
    // channel->channel stays -1 until HandleOpening sets it on this same thread.
    if (channel->channel == kVideoChannel)  // written by this thread only
      video_.WaitWhileStalled(channel->memberId, [&] { return connection.IsClosed(); });
    // While the member's signal channel is stalled, reading pauses. The 50 ms wait rechecks stop
    // and close even when no notification comes.
    if (channel->channel == kSignalChannel) {
      std::unique_lock<std::mutex> lock(stallMutex_);
      while (signalStalled_.count(channel->memberId) && !stopping_ && !connection.IsClosed())
        stallChanged_.wait_for(lock, milliseconds(50));
    }
    Header header;
    std::string body;
    const Connection::ReadResult result = connection.Read(header, body);
    // Invalid means the header announced an oversized body, and the stream can no longer be
    // followed, so the channel ends.
    if (result == Connection::ReadResult::Invalid) {
      state_.Error(std::string("conference: header on the ") + ChannelName(channel->portChannel) +
                   " port announces " + std::to_string(header.bodyLength) +
                   " body bytes (more than 65530)");
      break;
    }
    if (result == Connection::ReadResult::Closed) break;
    ReceivedMessage message;
    bool opened;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Before the opening is accepted, the message is filed under the port's channel.
      message.channel = channel->channel >= 0 ? channel->channel : channel->portChannel;
      message.peerId = channel->memberId;
      opened = channel->channel >= 0;
    }
    message.side = Side::Conference;
    message.connectionId = connection.Id();
    message.header = header;
    message.body = std::move(body);
    // Raw records (video and file packets) are not parameter groups.
    if (header.msgId != e_msg_video_packet && header.msgId != e_msg_file_packet &&
        !message.body.empty())
      message.hasGroups = ParseBody(message.body, message.groups);
    message.arrival = Clock::now();
    // A wrong header version is reported, but the message is still handled.
    if (header.version != kHeaderVersion)
      state_.Error("conference: message " + std::to_string(header.msgId) +
                   " has header version " + std::to_string(header.version));
    // Handled before it is logged: whoever waits for a message finds its
    // effects (answers, errors, members) already there.
    if (!opened)
      HandleOpening(*channel, message);
    else
      HandleOpened(*channel, message);
    // Video packets on an opened video channel are moved into the relay and never reach the log.
    if (opened && message.msgId() == e_msg_video_packet && message.channel == kVideoChannel) {
      video_.Relay(message.peerId, std::move(message));  // counted, not logged
      if (connection.IsClosed()) break;
      continue;
    }
    {
      // An opening names its channel and member.
      std::lock_guard<std::mutex> lock(mutex_);
      // After an opening is handled, the channel's index and member are known, so the log record
      // carries them.
      if (channel->channel >= 0) message.channel = channel->channel;
      message.peerId = channel->memberId;
    }
    state_.log.AddMessage(std::move(message));
    // A handler may have closed the connection, for example after a refused or malformed opening.
    if (connection.IsClosed()) break;
  }
  connection.Close();
  int opened;
  std::uint32_t memberId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A channel that was never admitted reports -1, so closing it never makes the member leave.
    opened = channel->opened ? channel->channel : -1;
    memberId = channel->memberId;
  }
  // The closing connection is passed along so that MemberGone ignores it when a reopened signal
  // channel has already replaced it.
  if (opened == kSignalChannel && !stopping_) MemberGone(memberId, &connection);
  state_.Event(EventKind::Closed, Side::Conference,
               channel->channel >= 0 ? channel->channel : channel->portChannel, connection.Id(),
               memberId);
  // Set last: AcceptLoop joins a thread once it sees done.
  channel->done = true;
}

// Checks the opening, which is one group of name, member id, channel index and "1". Problems are
// reported, and the connection is closed only on a wrong first message or a wrong index for the
// port. The upper 16 bits of the member id are its conference; for example, 0x00050003 is in
// conference 5.
void ConferenceServer::HandleOpening(Channel& channel, const ReceivedMessage& message) {
  const char* port = channel.portChannel == kSignalChannel ? "signal" : "video";
  if (message.msgId() != e_msg_open_channel) {
    state_.Error(std::string("conference: first message on the ") + port + " port is " +
                 std::to_string(message.msgId()) + ", not the channel opening");
    channel.connection->Close();
    return;
  }
  if (message.senderId() != 0 || message.extraParam() != 0)
    state_.Error("conference: channel opening with sender " + std::to_string(message.senderId()) +
                 " and extra " + std::to_string(message.extraParam()) + " (both must be 0)");
  if (!message.hasGroups || message.groups.size() != 1 || message.groups[0].size() != 4)
    state_.Error("conference: channel opening is not one group of four items");
  const std::string name = message.Item(0, 0);
  const std::uint32_t memberId = ReadNumber(message.Item(0, 1));
  const std::string indexText = message.Item(0, 2);
  // Only "0", "1" and "3" are read; any other text becomes -1 and fails the port check below.
  const int index = indexText == "0" ? 0 : indexText == "1" ? 1 : indexText == "3" ? 3 : -1;
  if (message.Item(0, 3) != "1") state_.Error("conference: channel opening item 3 is not \"1\"");
  // The signal port accepts the signal or data channel, and the video port accepts only the video
  // channel.
  const bool rightPort = channel.portChannel == kSignalChannel
                             ? (index == kSignalChannel || index == kDataChannel)
                             : index == kVideoChannel;
  if (!rightPort) {
    state_.Error(std::string("conference: channel index \"") + indexText + "\" opened on the " +
                 port + " port");
    channel.connection->Close();
    return;
  }
  const std::uint32_t conferenceId = memberId >> 16;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    channel.channel = index;
    channel.memberId = memberId;
  }
  // Simulated members take places too; asked before mutex_ (lock order).
  const std::uint32_t simulated = rooms_.SimulatedCount(conferenceId);

  OpeningScript script;
  bool known = false;
  bool locked = false;
  std::uint32_t roomSize = 0;
  std::uint32_t counted = 0;
  bool sharedBrowsing = false;
  bool silent = false;
  std::uint32_t serverSender = 0;
  {
    // The configuration is copied and the channel's script is consumed under state_.mutex, so each
    // script applies to one opening only.
    std::lock_guard<std::mutex> lock(state_.mutex);
    sharedBrowsing = state_.config.sharedBrowsing;
    silent = state_.conferenceSilent;
    serverSender = state_.config.serverSenderId;
    script = SimState::Take(state_.channelScripts[index]);
    for (const Conference& c : state_.config.conferences) {
      if (c.id == conferenceId) {
        known = true;
        locked = c.locked;
        roomSize = c.roomSize;
        counted = c.onlineCount;
        break;
      }
    }
  }
  const std::uint64_t id = channel.connection->Id();
  // Only the signal channel has a refusal answer, a group of "0", the reason and "0"; other
  // channels are simply closed.
  auto refuse = [&](int reason) {
    if (index == kSignalChannel)
      SendTo(*channel.connection, e_msg_open_channel_response,
             BuildBody({{"0", SignedText(reason), "0"}}));
    else
      channel.connection->Close();  // these channels have no answer to refuse with
    state_.Event(EventKind::ChannelRefused, Side::Conference, index, id, memberId, reason);
  };
  switch (script.fault) {
    case Fault::CloseAtOnce:
      channel.connection->Close();
      return;
    case Fault::NeverAnswer:
      // On other channels this fault has no effect, and the opening proceeds normally.
      if (index == kSignalChannel) return;  // stays unopened; nothing is ever answered
      break;
    case Fault::Refuse:
      refuse(script.code);
      return;
    case Fault::None:
      break;
  }
  if (!known) {
    // An unknown conference is refused with reason 2.
    refuse(2);
    return;
  }
  int refusal = 0;
  bool newlyJoined = false;
  bool stillJoined = false;
  std::shared_ptr<Connection> replaced;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Lock and room size are checked only on the signal channel. The member itself is left out of
    // the count, so a rejoin does not count against itself. Example: roomSize 10, counted 6,
    // simulated 2 and two others joined gives 10 >= 10, so the opening is refused with reason 3.
    if (index == kSignalChannel) {
      std::uint32_t joined = 0;
      for (auto& entry : members_)
        if (entry.second.joined && (entry.first >> 16) == conferenceId && entry.first != memberId)
          ++joined;
      if (locked)
        refusal = 4;
      else if (joined + counted + simulated >= roomSize)
        refusal = 3;
    }
    if (refusal == 0) {
      Member& member = members_[memberId];
      member.memberId = memberId;
      if (index == kSignalChannel) {
        member.name = name;
        // stillJoined marks a signal channel reopened while the member stayed joined, and the
        // rooms are told that it was reopened.
        newlyJoined = !member.joined;
        stillJoined = member.joined;
        member.joined = true;
      }
      // The previous connection in this slot is kept, to be closed after mutex_ is released.
      replaced = member.channels[index].lock();
      member.channels[index] = channel.connection;
      channel.opened = true;
      // When the server is silent, the channel still opens, but no answer is written.
      if (index == kSignalChannel && !silent) {
        // The answer is the channel's first message: written before the
        // channel can be found open, so that no keep-alive and nothing
        // sent to the member goes out ahead of it. Where shared browsing
        // is set up, every admitted terminal may open shared pages:
        // without this leave its browser opens none of its own. The
        // terminal handles it once its browser exists (it reads the
        // conference only after its windows are made).
        channel.connection->Send(e_msg_open_channel_response, serverSender, 0, BuildBody({{"1", "0", "0"}}));
        if (sharedBrowsing)
          channel.connection->Send(e_msg_allow_create_collaborative_viewing, serverSender, 0, std::string());
      }
    }
  }
  if (refusal != 0) {
    refuse(refusal);
    return;
  }
  // A reopened channel replaces the one the server still held.
  if (replaced && replaced != channel.connection) replaced->Close();
  if (index == kSignalChannel) {
    // After the answer, before the opening shows: whoever waits for it
    // finds the member lists already sent.
    rooms_.TerminalChanged(memberId, stillJoined);
  }
  state_.Event(EventKind::ChannelOpened, Side::Conference, index, id, memberId);
  // Fires only on a first join, not on a reopened signal channel.
  if (newlyJoined) membersChanged_(conferenceId);
}

// Validates a message on an admitted channel and routes it. Sender mismatches are reported, but
// the message is still handled.
void ConferenceServer::HandleOpened(Channel& channel, const ReceivedMessage& message) {
  int index;
  std::uint32_t memberId;
  bool opened;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    index = channel.channel;
    memberId = channel.memberId;
    opened = channel.opened;
  }
  const std::string id = std::to_string(message.msgId());
  // Reached, for example, after a NeverAnswer opening, which leaves the signal channel unopened.
  if (!opened) {
    state_.Error("conference: message " + id + " on a " + ChannelName(index) +
                 " channel whose opening was not accepted");
    return;
  }
  if (message.senderId() != memberId)
    state_.Error("conference: message " + id + " on the " + ChannelName(index) +
                 " channel has sender " + std::to_string(message.senderId()) +
                 ", the member id is " + std::to_string(memberId));
  switch (message.msgId()) {
    case e_msg_open_channel:
      state_.Error(std::string("conference: a second channel opening on one ") +
                   ChannelName(index) + " channel");
      break;
    case e_msg_channel_heartbeat:
      if (!message.body.empty()) state_.Error("conference: channel heartbeat with a body");
      break;
    case e_msg_leave_conference:
      if (index != kSignalChannel)
        state_.Error(std::string("conference: leave on the ") + ChannelName(index) + " channel");
      // The body is only checked; the member leaves even when it is malformed.
      if (!message.hasGroups || message.groups.size() != 1 || message.groups[0].size() != 1 ||
          message.groups[0][0] != NumberText(memberId))
        state_.Error("conference: leave body is not one group holding the member id");
      // A null connection skips the replacement check, so a leave always takes effect for a joined
      // member.
      MemberGone(memberId, nullptr);
      state_.Event(EventKind::Left, Side::Conference, index, channel.connection->Id(), memberId);
      break;
    case e_msg_open_video:
    case e_msg_close_video:
      // Video open and close count only on the signal channel; elsewhere they are just logged.
      if (index == kSignalChannel) video_.HandleRequest(memberId, message);
      break;
    case e_msg_video_packet:
      if (index != kVideoChannel)
        state_.Error(std::string("conference: video packet on the ") + ChannelName(index) +
                     " channel");
      break;
    default:
      // The relays get first refusal, and only unclaimed ids are tried as room requests.
      if (relays_.Handle(memberId, index, message)) break;
      if (ConferenceRooms::IsRequest(message.msgId())) {
        if (index != kSignalChannel)
          state_.Error("conference: request " + id + " on the " + ChannelName(index) +
                       " channel (requests go on the signal channel)");
        else
          rooms_.HandleRequest(memberId, message, true);
      }
      break;  // anything else is recorded only
  }
}

// Marks a member as left at most once: an unknown or already-left member returns early. A signal
// close that was already replaced by a reopened channel is also ignored. The rooms, video and
// listeners are then told outside mutex_.
void ConferenceServer::MemberGone(std::uint32_t memberId, const Connection* signalConnection) {
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = members_.find(memberId);
    if (it == members_.end() || !it->second.joined) return;
    if (signalConnection) {
      auto current = it->second.channels[kSignalChannel].lock();
      if (current && current.get() != signalConnection) return;  // already replaced
    }
    it->second.joined = false;
    changed = true;
  }
  if (!changed) return;
  rooms_.TerminalChanged(memberId, false);
  video_.MemberGone(memberId);
  membersChanged_(memberId >> 16);
}

// Used by the rooms while their lock is held, which matches the lock order, since mutex_ is taken
// after it.
bool ConferenceServer::IsJoined(std::uint32_t memberId, std::string* name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = members_.find(memberId);
  if (it == members_.end() || !it->second.joined) return false;
  if (name) *name = it->second.name;
  return true;
}

// Audio thread: records every datagram and learns where members' audio
// comes from (RTP source id, echo and delay replies carry the member id).
void ConferenceServer::AudioLoop() {
  // One buffer is reused for every read; assign copies out just the n bytes received.
  std::string buffer(kMaxDatagram, '\0');
  while (!stopping_) {
    if (audioSocket_.WaitReadable(kAcceptStepMs) <= 0) continue;
    std::string address;
    std::uint16_t port = 0;
    const int n = audioSocket_.RecvFrom(&buffer[0], buffer.size(), &address, &port);
    if (n < 0) continue;  // e.g. a port-unreachable report on Windows
    ReceivedDatagram d;
    d.bytes.assign(buffer.data(), static_cast<std::size_t>(n));
    d.fromAddress = address;
    d.fromPort = port;
    d.arrival = Clock::now();
    // The sender's address is learned before relaying, so the member's own first packet already
    // registers where to reach it.
    LearnAudioSender(d.bytes, address, port);
    if (audioRelay_.Take(d.bytes)) continue;  // media is counted, not logged
    state_.log.AddDatagram(std::move(d));
  }
}

// Derives a member id from a datagram's shape. An 8-byte datagram carries it at offset 0. A
// 12-byte datagram whose first word is 1 carries it at offset 4. A packet of at least 12 bytes
// whose top two bits are 10 carries it at offset 8, unless its second byte is one of the excluded
// values.
void ConferenceServer::LearnAudioSender(const std::string& bytes, const std::string& address,
                                        std::uint16_t port) {
  std::uint32_t memberId = 0;
  if (bytes.size() == 8) {
    memberId = BigEndianU32(bytes, 0);  // echo reply
  } else if (bytes.size() == 12 && BigEndianU32(bytes, 0) == 1) {
    memberId = BigEndianU32(bytes, 4);  // delay reply
  } else if (bytes.size() >= 12 && (std::uint8_t(bytes[0]) & 0xC0) == 0x80) {
    const std::uint8_t type = std::uint8_t(bytes[1]);
    if (type != 192 && type != 195 && !(type >= 200 && type <= 207))
      memberId = BigEndianU32(bytes, 8);  // RTP source id: the member id
  }
  // An id of 0 or an unknown member records nothing. The member need not be joined, and the latest
  // address wins.
  if (memberId == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = members_.find(memberId);
  if (it == members_.end()) return;
  it->second.audioAddress = address;
  it->second.audioPort = port;
}

// The targets are the other joined members of the sender's conference (same upper 16 bits) that
// have sent audio at least once, so that a port is known.
bool ConferenceServer::AudioTargets(std::uint32_t from,
                                    std::vector<AudioRelay::Target>* targets) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto sender = members_.find(from);
  if (sender == members_.end() || !sender->second.joined) return false;
  for (const auto& entry : members_) {
    const Member& m = entry.second;
    if (m.memberId == from || !m.joined || m.audioPort == 0 || (m.memberId >> 16) != (from >> 16))
      continue;
    targets->push_back(AudioRelay::Target{m.memberId, m.audioAddress, m.audioPort});
  }
  return true;
}

// The address is copied under mutex_ and silence is checked under state_.mutex, each lock released
// before the next. Writes on the shared socket are serialised by audioSendMutex_.
bool ConferenceServer::SendAudio(std::uint32_t memberId, const std::string& bytes) {
  std::string address;
  std::uint16_t port = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = members_.find(memberId);
    if (it == members_.end() || it->second.audioPort == 0) return false;
    address = it->second.audioAddress;
    port = it->second.audioPort;
  }
  {
    std::lock_guard<std::mutex> lock(state_.mutex);
    if (state_.conferenceSilent) return false;
  }
  std::lock_guard<std::mutex> lock(audioSendMutex_);
  return audioSocket_.SendTo(bytes.data(), bytes.size(), address, port);
}

// Waiters are notified after the lock is released; they recheck the set themselves.
void ConferenceServer::SetSignalStalled(std::uint32_t memberId, bool stalled) {
  {
    std::lock_guard<std::mutex> lock(stallMutex_);
    if (stalled)
      signalStalled_.insert(memberId);
    else
      signalStalled_.erase(memberId);
  }
  stallChanged_.notify_all();
}

// Sends a heartbeat on each open channel that has written nothing for the configured interval. For
// example, with 1000 ms and a last send 1200 ms ago, one goes out. An interval of 0 or less
// disables this. Sends happen outside mutex_, and a send that fails, as when silent, is not
// counted.
void ConferenceServer::Tick() {
  relays_.Tick();
  milliseconds interval;
  {
    std::lock_guard<std::mutex> lock(state_.mutex);
    interval = milliseconds(state_.config.keepAliveMs);
  }
  if (interval.count() <= 0) return;
  std::vector<std::shared_ptr<Connection>> idle;
  const Clock::time_point now = Clock::now();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : channels_)
      if (c->opened && !c->done && !c->connection->IsClosed()) idle.push_back(c->connection);
  }
  for (auto& c : idle)
    if (now - c->LastSend() >= interval && SendTo(*c, e_msg_channel_heartbeat, std::string()))
      ++keepAlivesSent_;
}

std::uint32_t ConferenceServer::JoinedCount(std::uint32_t conferenceId) const {
  // The simulated count is asked first, before mutex_, to keep the lock order, and it is included
  // in the total.
  std::uint32_t n = rooms_.SimulatedCount(conferenceId);
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : members_)
    if (entry.second.joined && (entry.first >> 16) == conferenceId) ++n;
  return n;
}

// Lists only joined terminals, never simulated members.
std::vector<std::uint32_t> ConferenceServer::Members(std::uint32_t conferenceId) const {
  std::vector<std::uint32_t> out;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : members_)
    if (entry.second.joined && (entry.first >> 16) == conferenceId) out.push_back(entry.first);
  return out;
}

std::shared_ptr<Connection> ConferenceServer::MemberChannel(std::uint32_t memberId, int channel) {
  // Audio is UDP and has no connection slot. An expired weak pointer yields null.
  if (channel < 0 || channel > 3 || channel == kAudioChannel) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = members_.find(memberId);
  if (it == members_.end()) return nullptr;
  return it->second.channels[channel].lock();
}

bool ConferenceServer::SendToMember(std::uint32_t memberId, int channel, std::uint32_t msgId,
                                    const std::string& body, std::uint32_t senderId,
                                    std::uint32_t extraParam) {
  std::shared_ptr<Connection> connection = MemberChannel(memberId, channel);
  return connection && SendTo(*connection, msgId, body, senderId, extraParam);
}

bool ConferenceServer::SendEncodedToMember(std::uint32_t memberId, int channel,
                                           const std::string& bytes) {
  std::shared_ptr<Connection> connection = MemberChannel(memberId, channel);
  // Silence is checked here because SendEncoded bypasses SendTo.
  return connection && !Silent() && connection->SendEncoded(bytes);
}

// The rooms tell the members first. A negative closeAfter leaves the channels open, 0 closes them
// at once, and a positive value schedules the closes, with the signal channel last. The return
// value is the rooms' count of members told.
int ConferenceServer::EndMeeting(std::uint32_t conferenceId, milliseconds closeAfter) {
  int told = 0;
  const std::vector<std::uint32_t> terminals = rooms_.EndMeeting(conferenceId, &told);
  if (closeAfter.count() >= 0)
    for (std::uint32_t memberId : terminals)
      for (int channel : {kDataChannel, kVideoChannel, kSignalChannel})
        CloseChannel(memberId, channel, closeAfter);
  return told;
}

// Returns 1 when a close was done or scheduled. A scheduled close holds only a weak pointer to the
// connection found now, so a channel reopened meanwhile is not touched, and a connection already
// freed is skipped.
int ConferenceServer::CloseChannel(std::uint32_t memberId, int channel, milliseconds delay) {
  if (channel < 0 || channel > 3 || channel == kAudioChannel) return 0;
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = members_.find(memberId);
    if (it != members_.end()) connection = it->second.channels[channel].lock();
  }
  if (!connection || connection->IsClosed()) return 0;
  if (delay.count() <= 0) {
    connection->Close();
  } else {
    std::weak_ptr<Connection> weak = connection;
    state_.scheduler.RunAfter(delay, [weak] {
      if (auto live = weak.lock()) live->Close();
    });
  }
  return 1;
}

bool ConferenceServer::Silent() {
  std::lock_guard<std::mutex> lock(state_.mutex);
  return state_.conferenceSilent;
}

// Every server write that goes through here stops while the server is silent, and the send then
// returns false.
bool ConferenceServer::SendTo(Connection& connection, std::uint32_t msgId, const std::string& body,
                              std::uint32_t senderId, std::uint32_t extraParam) {
  std::uint32_t serverSender = 0;
  {
    std::lock_guard<std::mutex> lock(state_.mutex);
    if (state_.conferenceSilent) return false;
    serverSender = state_.config.serverSenderId;
  }
  // Sender 0 marks what the server says itself; a member's message keeps
  // its member's id.
  return connection.Send(msgId, senderId == 0 ? serverSender : senderId, extraParam, body);
}

}  // namespace kivsim
