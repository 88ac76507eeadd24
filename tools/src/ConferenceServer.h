// The simulated conference server: the signal port (signal and data
// channels), the video port and the audio UDP port; channel opening with
// its refusal reasons, heartbeats, leave, keep-alives, and the joined
// terminals. The conference functions are ConferenceRooms'.
#pragma once

#include "AudioRelay.h"
#include "ConferenceRooms.h"
#include "Connection.h"
#include "KivSimVideo.h"
#include "DataRelays.h"
#include "SimState.h"

#include <functional>
#include <condition_variable>
#include <map>
#include <set>
#include <memory>
#include <thread>

namespace kivsim {

class ConferenceServer {
 public:
  // Called (without the server's lock) when a conference's joined
  // terminals change.
  using MembersChanged = std::function<void(std::uint32_t conferenceId)>;

  ConferenceServer(SimState& state, MembersChanged membersChanged);
  ~ConferenceServer();

  bool Start(const std::string& address, std::uint16_t signalPort, std::uint16_t videoPort,
             std::uint16_t audioPort, std::string* error);
  void Stop();
  std::uint16_t SignalPort() const { return signalPort_; }
  std::uint16_t VideoPort() const { return videoPort_; }
  std::uint16_t AudioPort() const { return audioPort_; }

  // Scheduler thread: keep-alives on idle opened channels.
  void Tick();
  std::uint64_t KeepAlivesSent() const { return keepAlivesSent_; }

  // Joined terminals and simulated members.
  std::uint32_t JoinedCount(std::uint32_t conferenceId) const;
  // Joined terminals.
  std::vector<std::uint32_t> Members(std::uint32_t conferenceId) const;
  ConferenceRooms& Rooms() { return rooms_; }
  VideoRelay& Video() { return video_; }
  DataRelays& Relays() { return relays_; }
  // Tells the conference that the meeting is over and closes its
  // terminals' channels after 'closeAfter' (negative: never).
  int EndMeeting(std::uint32_t conferenceId, milliseconds closeAfter);
  bool SendToMember(std::uint32_t memberId, int channel, std::uint32_t msgId,
                    const std::string& body, std::uint32_t senderId, std::uint32_t extraParam);
  bool SendAudio(std::uint32_t memberId, const std::string& bytes);
  AudioRelay& Audio() { return audioRelay_; }
  int CloseChannel(std::uint32_t memberId, int channel, milliseconds delay);
  // Stops reading the member's opened signal channels, as a congested
  // server would (an opening is still read).
  void SetSignalStalled(std::uint32_t memberId, bool stalled);

 private:
  // One TCP connection on the signal or the video port.
  struct Channel {
    std::shared_ptr<Connection> connection;
    std::thread thread;
    std::atomic<bool> done{false};
    int portChannel = kSignalChannel;  // the port it came in on
    // Written by the channel's thread under mutex_.
    int channel = -1;  // as opened; -1 before the opening message
    bool opened = false;
    std::uint32_t memberId = 0;
  };
  using ChannelPtr = std::shared_ptr<Channel>;

  struct Member {
    std::uint32_t memberId = 0;
    std::string name;
    bool joined = false;  // signal channel open and no leave seen
    std::weak_ptr<Connection> channels[4];
    std::string audioAddress;
    std::uint16_t audioPort = 0;
  };

  void AcceptLoop(Socket& listener, int portChannel);
  void ChannelLoop(ChannelPtr channel);
  void HandleOpening(Channel& channel, const ReceivedMessage& message);
  void HandleOpened(Channel& channel, const ReceivedMessage& message);
  void AudioLoop();
  void LearnAudioSender(const std::string& bytes, const std::string& address, std::uint16_t port);
  bool AudioTargets(std::uint32_t from, std::vector<AudioRelay::Target>* targets) const;
  bool SendTo(Connection& connection, std::uint32_t msgId, const std::string& body,
              std::uint32_t senderId = 0, std::uint32_t extraParam = 0);
  // The member's opened channel, or none.
  std::shared_ptr<Connection> MemberChannel(std::uint32_t memberId, int channel);
  bool SendEncodedToMember(std::uint32_t memberId, int channel, const std::string& bytes);
  // The conference server is told to send nothing.
  bool Silent();
  // A member's signal channel ended or it left: it no longer counts.
  void MemberGone(std::uint32_t memberId, const Connection* signalConnection);
  bool IsJoined(std::uint32_t memberId, std::string* name) const;

  SimState& state_;
  MembersChanged membersChanged_;
  Socket signalListener_;
  Socket videoListener_;
  Socket audioSocket_;
  std::uint16_t signalPort_ = 0;
  std::uint16_t videoPort_ = 0;
  std::uint16_t audioPort_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> keepAlivesSent_{0};
  std::thread signalAcceptThread_;
  std::thread videoAcceptThread_;
  std::thread audioThread_;
  mutable std::mutex mutex_;  // guards channels_, members_ and the channels' fields
  std::vector<ChannelPtr> channels_;
  std::map<std::uint32_t, Member> members_;
  std::mutex audioSendMutex_;  // guards sends on audioSocket_
  std::mutex stallMutex_;      // guards signalStalled_
  std::condition_variable stallChanged_;
  std::set<std::uint32_t> signalStalled_;
  // Calls back into this server (sends, joined state) with its own lock
  // taken first; never called with mutex_ held.
  ConferenceRooms rooms_;
  VideoRelay video_;  // sends through SendToMember
  DataRelays relays_;  // calls back like rooms_, after it in the lock order
  AudioRelay audioRelay_;  // calls back for targets and sends, never with mutex_ held
};

}  // namespace kivsim
