// The conference server's relays of the data activities: file transfers on
// the data channel (page images to every other member of the conference,
// shared files to the members that asked for them, the first or every
// receiver's completion back to the sender, several members' files to one
// receiver interleaved or one at a time, as configured), file offers to
// the member they name, answers to transfer
// requests, the modules' action records between members, scroll positions
// of the synchronising chairman, and the network-status report once a
// second to the members that asked for it, built from the bytes relayed.
#pragma once

#include "SimState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kivsim {

class DataRelays {
 public:
  // Writes one message to a member's channel; false when it has none.
  using Send = std::function<bool(std::uint32_t memberId, int channel, std::uint32_t msgId,
                                  const std::string& body, std::uint32_t senderId,
                                  std::uint32_t extraParam)>;
  // The joined terminals of a conference.
  using Members = std::function<std::vector<std::uint32_t>(std::uint32_t conferenceId)>;
  // The conference's state (chairman, synchronisation).
  using Room = std::function<RoomState(std::uint32_t conferenceId)>;
  using Close = std::function<void(std::uint32_t memberId, int channel)>;

  DataRelays(SimState& state, Send send, Members members, Room room, Close close);

  // A message a member sent on an opened channel. True when it was a data
  // message and has been dealt with; the network-status requests are only
  // noted (false: the rooms answer them too).
  bool Handle(std::uint32_t from, int channel, const ReceivedMessage& message);
  // Scheduler thread: the network-status reports, once a second.
  void Tick();
  // A fault: the member's data channel is closed once that many more file
  // packets of it have been relayed (0: never).
  void CloseDataChannelAfterPackets(std::uint32_t memberId, int packets);
  // A slow link: once that many more file packets of the member have been
  // relayed, its data messages wait (in order) until it is released;
  // release passes on what waited and ends the hold.
  void HoldDataChannelAfterPackets(std::uint32_t memberId, int packets);
  void ReleaseDataChannel(std::uint32_t memberId);

 private:
  struct Transfer {
    std::uint32_t transferId = 0;
    std::int32_t kind = 0;
    std::uint64_t size = 0;
    std::uint64_t relayed = 0;
    std::vector<std::uint32_t> recipients;
  };
  struct Traffic {
    std::uint64_t sent = 0;      // bytes from the member in this second
    std::uint64_t received = 0;  // bytes to the member in this second
  };

  // Everything below with mutex_ held.
  void OnStart(std::uint32_t from, const ReceivedMessage& m);
  void OnPacket(std::uint32_t from, const ReceivedMessage& m);
  void OnComplete(std::uint32_t from, const ReceivedMessage& m);
  void OnRequest(std::uint32_t from, const ReceivedMessage& m);
  void Relay(std::uint32_t to, int channel, const ReceivedMessage& m, std::uint32_t from);
  // A file start or packet of 'from' for one receiver: relayed at once, or,
  // one file at a time, held back while another member's file is in
  // progress there.
  void RelayFileMessage(std::uint32_t to, const ReceivedMessage& m, std::uint32_t from);
  // One file at a time: what 'to' waits for has arrived, or its sender is
  // gone; the files held back for it go on in the order they came.
  void ReleaseHeldFiles(std::uint32_t to);
  void OnStartMessage(std::uint32_t from, const ReceivedMessage& m);
  void OnPacketMessage(std::uint32_t from, const ReceivedMessage& m);
  std::vector<std::uint32_t> Others(std::uint32_t from);

  SimState& state_;
  Send send_;
  Members members_;
  Room room_;
  Close close_;
  // Guards the fields below. Held while relaying, so that the messages of
  // one transfer leave in the order they came.
  std::mutex mutex_;
  std::map<std::uint32_t, Transfer> transfers_;  // by sending member
  // (sender, transfer id) -> members that asked for the file.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::set<std::uint32_t>> requesters_;
  // (sender, transfer id) already confirmed to the sender.
  std::set<std::pair<std::uint32_t, std::uint32_t>> completed_;
  std::set<std::uint32_t> reportTo_;
  std::map<std::uint32_t, Traffic> traffic_;
  std::map<std::uint32_t, int> closeAfter_;
  // Slow links: packets to go before the hold, then what waits.
  std::map<std::uint32_t, int> holdAfter_;
  std::map<std::uint32_t, std::vector<ReceivedMessage>> heldFrom_;
  // One file at a time, per receiver: the member whose file is in progress
  // there and the bytes it still needs, and the other members' file
  // messages held back, in the order they came.
  struct InProgress {
    std::uint32_t sender = 0;
    std::uint64_t remaining = 0;
  };
  std::map<std::uint32_t, InProgress> inProgress_;
  std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, ReceivedMessage>>> heldFor_;
  Clock::time_point lastReport_;
};

}  // namespace kivsim
