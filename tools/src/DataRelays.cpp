/*
 * Relays the data activities between the members of a conference, with the server's own
 * bookkeeping in between. Handle receives each message, counts its bytes for the once-a-second
 * network report and dispatches on its id. File starts and packets first pass the slow-link hold
 * (heldFrom_), then go per receiver through RelayFileMessage, which sends them at once or queues
 * them behind another sender's file in progress. Confirmations, requests, offers and scroll
 * positions are checked against the membership and room state from the Members and Room callbacks.
 * Each public method takes mutex_ once; the private helpers expect it held and read SimState's
 * configuration under that state's own mutex.
 */
#include "DataRelays.h"

#include <algorithm>

namespace kivsim {

namespace {

// The data activities' ids (the rest of the catalogue is in KivSimWire.h).
constexpr std::uint32_t kWhiteboardAction = 2000035;
constexpr std::uint32_t kStartFileTransfer = 2000036;
constexpr std::uint32_t kStopFileTransfer = 2000037;
constexpr std::uint32_t kFilePacket = 2000038;
constexpr std::uint32_t kCompleteFileTransfer = 2000039;
constexpr std::uint32_t kFileInformation = 2000040;
constexpr std::uint32_t kRequestFileTransfer = 2000041;
constexpr std::uint32_t kAllowFileTransfer = 2000042;
constexpr std::uint32_t kBrowseAction = 2000043;
constexpr std::uint32_t kAppSharingAction = 2000044;
constexpr std::uint32_t kVoteAction = 2000045;
constexpr std::uint32_t kMediaPlaybackAction = 2000048;
constexpr std::uint32_t kSetScrollPosition = 2000050;
constexpr std::uint32_t kStartNetworkReport = 2000055;
constexpr std::uint32_t kStopNetworkReport = 2000056;
constexpr std::uint32_t kTerminalsNetworkStatus = 2000057;

// Added to each message's body size in the traffic totals, so a message with an empty body still
// counts 16 bytes.
constexpr std::size_t kHeaderBytes = 16;

std::uint32_t BigEndianU32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // Reads four bytes most significant first; bytes 00 00 01 02 give 258. The caller must have
  // checked that offset + 4 does not pass the end.
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
  return value;
}

std::string Who(std::uint32_t memberId) { return "member " + std::to_string(memberId); }

}  // namespace

DataRelays::DataRelays(SimState& state, Send send, Members members, Room room, Close close)
    : state_(state),
      send_(std::move(send)),
      members_(std::move(members)),
      room_(std::move(room)),
      close_(std::move(close)),
      lastReport_(Clock::now()) {}

bool DataRelays::Handle(std::uint32_t from, int channel, const ReceivedMessage& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Every message is counted as sent before dispatch, even those that return false, such as the
  // network-report requests.
  traffic_[from].sent += kHeaderBytes + m.body.size();
  switch (m.msgId()) {
    case kStartFileTransfer:
      // A start or packet off the data channel is logged as a protocol error but is still
      // processed.
      if (channel != kDataChannel) state_.Error(Who(from) + ": file start off the data channel");
      OnStartMessage(from, m);
      return true;
    case kFilePacket:
      if (channel != kDataChannel) state_.Error(Who(from) + ": file packet off the data channel");
      OnPacketMessage(from, m);
      return true;
    case kCompleteFileTransfer:
      OnComplete(from, m);
      return true;
    case kRequestFileTransfer:
      OnRequest(from, m);
      return true;
    case kFileInformation: {
      // An offer goes to the member it names, in the same conference only.
      // A simulated member is listed like any other, so terminals offer it
      // files too; having no terminal, it gets none (as with chat).
      const std::uint32_t to = m.extraParam();
      const std::vector<std::uint32_t> others = Others(from);
      if (std::find(others.begin(), others.end(), to) != others.end()) {
        Relay(to, kSignalChannel, m, from);
      } else {
        // from >> 16 is the sender's conference. An absent addressee is only an error when it is
        // not a simulated member of the room; offers to simulated members are dropped without a
        // word.
        const RoomState room = room_(from >> 16);
        const RoomMember* named = room.Find(to);
        if (named == nullptr || !named->simulated)
          state_.Error(Who(from) + ": file offer for " + Who(to) + ", who is not in its conference");
      }
      return true;
    }
    case kSetScrollPosition: {
      const RoomState room = room_(from >> 16);
      // Only the chairman with synchronisation on may move the others' scroll position. Anyone
      // else is logged and the message is dropped, still returning true.
      if (room.chairmanId != from || !room.chairmanSync) {
        state_.Error(Who(from) + ": scroll position without being the synchronising chairman");
        return true;
      }
      for (std::uint32_t to : Others(from)) Relay(to, kSignalChannel, m, from);
      return true;
    }
    case kWhiteboardAction:
    case kStopFileTransfer:
    case kBrowseAction:
    case kAppSharingAction:
    case kVoteAction:
    case kMediaPlaybackAction:
      // Action records go to everyone else, on the channel they came on.
      for (std::uint32_t to : Others(from)) Relay(to, channel, m, from);
      return true;
    case kStartNetworkReport:
      // Returning false lets the rooms answer the request too; this only records who gets Tick's
      // reports.
      reportTo_.insert(from);
      return false;
    case kStopNetworkReport:
      reportTo_.erase(from);
      return false;
    default:
      return false;
  }
}

void DataRelays::OnStartMessage(std::uint32_t from, const ReceivedMessage& m) {
  // While a member's data channel is held, its starts queue in arrival order together with its
  // packets, for ReleaseDataChannel to replay.
  auto held = heldFrom_.find(from);
  if (held != heldFrom_.end())
    held->second.push_back(m);
  else
    OnStart(from, m);
}

void DataRelays::OnPacketMessage(std::uint32_t from, const ReceivedMessage& m) {
  auto held = heldFrom_.find(from);
  if (held != heldFrom_.end()) {
    held->second.push_back(m);
    return;
  }
  OnPacket(from, m);
  // The countdown runs only on packets that are relayed, so with 2 the third packet waits.
  // Reaching zero creates the empty heldFrom_ entry, and that entry is what marks the member as
  // held.
  auto hold = holdAfter_.find(from);
  if (hold != holdAfter_.end() && --hold->second == 0) {
    holdAfter_.erase(hold);
    heldFrom_[from];
  }
}

void DataRelays::OnStart(std::uint32_t from, const ReceivedMessage& m) {
  // Items used: 0 is the transfer id, 2 the size, 3 the kind and 5 the sender. A malformed start
  // is dropped; a start that names another sender is logged but still relayed.
  if (!m.hasGroups || m.groups.empty() || m.groups[0].size() < 6) {
    state_.Error(Who(from) + ": file start is not one group of six items");
    return;
  }
  if (ReadNumber(m.Item(0, 5)) != from)
    state_.Error(Who(from) + ": file start names sender " + m.Item(0, 5));
  Transfer t;
  t.transferId = ReadNumber(m.Item(0, 0));
  t.size = ReadNumber(m.Item(0, 2));
  t.kind = static_cast<std::int32_t>(ReadNumber(m.Item(0, 3)));
  // Kind 0 goes to every other member joined now. Any other kind goes only to the members who sent
  // a transfer request, or to nobody when none did.
  if (t.kind == 0) {
    t.recipients = Others(from);
  } else {
    // The requesters stay until the file is confirmed: a file started
    // again (its data channel was lost) goes to them again.
    auto it = requesters_.find({from, t.transferId});
    if (it != requesters_.end()) t.recipients.assign(it->second.begin(), it->second.end());
  }
  // Clearing the pair lets a restarted transfer with the same id be confirmed again.
  completed_.erase({from, t.transferId});
  // Each sender has one transfer record, so a new start replaces the previous one along with its
  // relayed count.
  transfers_[from] = t;
  for (std::uint32_t to : t.recipients) RelayFileMessage(to, m, from);
  // An empty file with no recipients will get no packets, so it is confirmed here; a non-empty one
  // waits for OnPacket to reach its size.
  if (t.size == 0 && t.recipients.empty()) {
    completed_.insert({from, t.transferId});
    send_(from, kSignalChannel, kCompleteFileTransfer,
          BuildBody({{NumberText(t.transferId), NumberText(from)}}), 0, 0);
  }
}

void DataRelays::OnPacket(std::uint32_t from, const ReceivedMessage& m) {
  auto it = transfers_.find(from);
  // The first 8 body bytes carry the transfer id and the sender, big-endian; the rest is file
  // data.
  if (m.body.size() < 8 || it == transfers_.end()) {
    state_.Error(Who(from) + ": file packet without a file start");
    return;
  }
  Transfer& t = it->second;
  if (BigEndianU32(m.body, 0) != t.transferId || BigEndianU32(m.body, 4) != from)
    state_.Error(Who(from) + ": file packet of another transfer or sender");
  if (m.body.size() > 884) state_.Error(Who(from) + ": file packet longer than 884 bytes");
  // Only the bytes after the 8-byte prefix count toward the size; an 884-byte packet adds 876.
  t.relayed += m.body.size() - 8;
  for (std::uint32_t to : t.recipients) RelayFileMessage(to, m, from);
  // Nobody to receive it: the server confirms it itself.
  if (t.recipients.empty() && t.relayed >= t.size && !completed_.count({from, t.transferId})) {
    completed_.insert({from, t.transferId});
    send_(from, kSignalChannel, kCompleteFileTransfer,
          BuildBody({{NumberText(t.transferId), NumberText(from)}}), 0, 0);
  }
  auto fault = closeAfter_.find(from);
  // Counts down on each packet that passed the start check, after that packet has gone out. With
  // 3, the third packet is delivered and then the channel closes.
  if (fault != closeAfter_.end() && --fault->second == 0) {
    closeAfter_.erase(fault);
    close_(from, kDataChannel);
  }
}

void DataRelays::OnComplete(std::uint32_t from, const ReceivedMessage& m) {
  if (!m.hasGroups || m.groups.empty() || m.groups[0].size() < 2) {
    state_.Error(Who(from) + ": file completion is not one group of two items");
    return;
  }
  const std::uint32_t transferId = ReadNumber(m.Item(0, 0));
  const std::uint32_t sender = ReadNumber(m.Item(0, 1));
  // One confirmation per file, from the first member that has it whole,
  // or every receiver's.
  bool fromServer = false;
  bool every = false;
  {
    std::lock_guard<std::mutex> config(state_.mutex);
    fromServer = state_.config.completionFromServer;
    every = state_.config.everyConfirmation;
  }
  // The first confirmation of a (sender, transfer) pair always goes through; later ones go through
  // only with everyConfirmation set. The pair is taken from the message, not from transfers_.
  if (!completed_.insert({sender, transferId}).second && !every) return;
  // Once confirmed, the requesters are forgotten, so a later start of the same non-zero-kind
  // transfer has no recipients.
  requesters_.erase({sender, transferId});
  // Relayed as the receiver wrote it, or passed on as the server's own word.
  send_(sender, kSignalChannel, kCompleteFileTransfer, m.body, fromServer ? 0 : from, 0);
}

void DataRelays::OnRequest(std::uint32_t from, const ReceivedMessage& m) {
  // Items: 0 is the requester's own id, which must match the message's sender; 1 is the file's
  // sender; 2 is the transfer id.
  if (!m.hasGroups || m.groups.empty() || m.groups[0].size() < 3 ||
      ReadNumber(m.Item(0, 0)) != from) {
    state_.Error(Who(from) + ": transfer request is not [own id, sender, transfer]");
    return;
  }
  const std::uint32_t sender = ReadNumber(m.Item(0, 1));
  const std::uint32_t transferId = ReadNumber(m.Item(0, 2));
  const std::vector<std::uint32_t> others = Others(from);
  if (std::find(others.begin(), others.end(), sender) == others.end()) {
    state_.Error(Who(from) + ": transfer request to " + Who(sender) + ", not in its conference");
    return;
  }
  // Repeated requests from one member collapse in the set. Requesters are copied into a transfer
  // only when its start arrives, so a request made after the start does not join the file already
  // under way.
  requesters_[{sender, transferId}].insert(from);
  // The sender may go ahead (whiteboard ready, the file's transfer id).
  send_(sender, kSignalChannel, kAllowFileTransfer,
        BuildBody({{"1", NumberText(transferId)}}), 0, 0);
}

void DataRelays::Relay(std::uint32_t to, int channel, const ReceivedMessage& m,
                       std::uint32_t from) {
  // Received bytes are counted only when Send reports that the member has the channel.
  if (send_(to, channel, m.msgId(), m.body, from, m.extraParam()))
    traffic_[to].received += kHeaderBytes + m.body.size();
}

void DataRelays::RelayFileMessage(std::uint32_t to, const ReceivedMessage& m,
                                  std::uint32_t from) {
  FileRelay mode = FileRelay::Interleaved;
  {
    std::lock_guard<std::mutex> config(state_.mutex);
    mode = state_.config.fileRelay;
  }
  if (mode == FileRelay::Interleaved) {
    Relay(to, kDataChannel, m, from);
    return;
  }
  std::vector<std::pair<std::uint32_t, ReceivedMessage>>& held = heldFor_[to];
  auto busy = inProgress_.find(to);
  // A message waits when another sender's file is in progress at this receiver, or, with none in
  // progress, when something is already queued, so arrival order is kept. Every message is queued
  // first and then drained through ReleaseHeldFiles.
  const bool waits = busy != inProgress_.end() ? busy->second.sender != from : !held.empty();
  held.push_back({from, m});
  if (!waits) ReleaseHeldFiles(to);
}

void DataRelays::ReleaseHeldFiles(std::uint32_t to) {
  std::vector<std::pair<std::uint32_t, ReceivedMessage>>& held = heldFor_[to];
  // Each round relays the oldest held message that may go now: any message when nothing is in
  // progress, else only the current sender's. Example: A's 1000-byte start sets remaining to 1000
  // and B's start is held. A's packets with 600 and 400 data bytes bring remaining to 0 and clear
  // inProgress_. The next round then relays B's start.
  for (;;) {
    auto busy = inProgress_.find(to);
    if (busy != inProgress_.end()) {
      // A member who left sends no more of its file.
      const std::vector<std::uint32_t> members = members_(to >> 16);
      if (std::find(members.begin(), members.end(), busy->second.sender) == members.end()) {
        inProgress_.erase(busy);
        busy = inProgress_.end();
      }
    }
    auto next = std::find_if(held.begin(), held.end(), [&](const std::pair<std::uint32_t, ReceivedMessage>& h) {
      return busy == inProgress_.end() || h.first == busy->second.sender;
    });
    if (next == held.end()) return;
    const std::uint32_t from = next->first;
    const ReceivedMessage m = std::move(next->second);
    held.erase(next);
    Relay(to, kDataChannel, m, from);
    // A zero-size start has no packets to wait for, so it frees the receiver at once.
    if (m.msgId() == kStartFileTransfer) {
      const std::uint64_t size = ReadNumber(m.Item(0, 2));
      if (size == 0)
        inProgress_.erase(to);
      else
        inProgress_[to] = InProgress{from, size};
    } else if (busy != inProgress_.end() && m.body.size() >= 8) {
      std::uint64_t& remaining = busy->second.remaining;
      remaining -= std::min<std::uint64_t>(remaining, m.body.size() - 8);
      if (remaining == 0) inProgress_.erase(busy);
    }
  }
}

// The sender's conference members minus the sender; the result is the same whether or not the
// sender is listed.
std::vector<std::uint32_t> DataRelays::Others(std::uint32_t from) {
  std::vector<std::uint32_t> out = members_(from >> 16);
  out.erase(std::remove(out.begin(), out.end(), from), out.end());
  return out;
}

void DataRelays::CloseDataChannelAfterPackets(std::uint32_t memberId, int packets) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A count of 0 or less cancels any pending close.
  if (packets <= 0)
    closeAfter_.erase(memberId);
  else
    closeAfter_[memberId] = packets;
}

void DataRelays::HoldDataChannelAfterPackets(std::uint32_t memberId, int packets) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A count of 0 or less holds at once by creating the empty queue; a positive count arms the
  // packet countdown instead.
  if (packets <= 0)
    heldFrom_[memberId];
  else
    holdAfter_[memberId] = packets;
}

void DataRelays::ReleaseDataChannel(std::uint32_t memberId) {
  std::lock_guard<std::mutex> lock(mutex_);
  holdAfter_.erase(memberId);
  auto held = heldFrom_.find(memberId);
  if (held == heldFrom_.end()) return;
  // The queue is moved out and erased first, so the replay sees the member as released. The replay
  // calls OnStart and OnPacket directly, in arrival order, bypassing the hold countdown.
  const std::vector<ReceivedMessage> waiting = std::move(held->second);
  heldFrom_.erase(held);
  for (const ReceivedMessage& m : waiting) {
    if (m.msgId() == kStartFileTransfer)
      OnStart(memberId, m);
    else
      OnPacket(memberId, m);
  }
}

void DataRelays::Tick() {
  std::lock_guard<std::mutex> lock(mutex_);
  // One file at a time: a receiver whose file's sender left gets the files
  // held back for it.
  std::vector<std::uint32_t> waiting;
  // The drain runs on every tick, not only on report ticks, so a receiver freed by its sender
  // leaving is served promptly.
  for (const auto& held : heldFor_)
    if (!held.second.empty()) waiting.push_back(held.first);
  for (std::uint32_t to : waiting) ReleaseHeldFiles(to);
  const Clock::time_point now = Clock::now();
  const auto elapsed = std::chrono::duration_cast<milliseconds>(now - lastReport_).count();
  // Reports go out at most once a second, and traffic keeps adding up until then. Rates divide by
  // the real elapsed time: 3000 bytes over 1500 ms gives 2000 bytes per second.
  if (elapsed < 1000) return;
  lastReport_ = now;
  std::map<std::uint32_t, Traffic> period;
  // The swap starts the next period at zero; period[member] gives members without traffic a zero
  // row.
  period.swap(traffic_);
  for (std::uint32_t to : reportTo_) {
    ParamGroups groups;
    for (std::uint32_t member : members_(to >> 16)) {
      const Traffic& t = period[member];
      const std::uint64_t sendRate = t.sent * 1000 / static_cast<std::uint64_t>(elapsed);
      const std::uint64_t receiveRate = t.received * 1000 / static_cast<std::uint64_t>(elapsed);
      // Each row holds the member id, the send rate, the receive rate and two zero items; the
      // rates are cut to 32 bits.
      groups.push_back({NumberText(member), NumberText(static_cast<std::uint32_t>(sendRate)),
                        NumberText(static_cast<std::uint32_t>(receiveRate)), "0", "0"});
    }
    // A requester whose conference has no joined members gets no report.
    if (!groups.empty())
      send_(to, kSignalChannel, kTerminalsNetworkStatus, BuildBody(groups), 0, 0);
  }
}

}  // namespace kivsim
