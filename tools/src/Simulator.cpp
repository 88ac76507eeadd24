// The simulator's facade: starts and stops the servers, fills in the
// configuration's defaults and forwards the test API to the servers.
#include "KivSim.h"

#include "ConferenceServer.h"
#include "ManagerServer.h"
#include "MediaResponder.h"
#include "SimState.h"
#include "Socket.h"

namespace kivsim {

// An absent group or item yields an empty string instead of throwing, so an empty item and a
// missing one read the same.
std::string ReceivedMessage::Item(std::size_t g, std::size_t i) const {
  if (g >= groups.size() || i >= groups[g].size()) return std::string();
  return groups[g][i];
}

// Owns the shared state and the servers built on it. Where a facade call holds both locks, it
// takes lifeMutex first and then state.mutex.
struct Simulator::Impl {
  SimState state;
  // Created together at Start, destroyed together after all are stopped,
  // so that a server's thread may call another server until then.
  std::unique_ptr<ConferenceServer> conference;
  std::unique_ptr<ManagerServer> manager;
  // Holds at most one responder per media server id. StartResponders reuses an existing one, and
  // only StopAll removes them.
  std::vector<std::unique_ptr<MediaResponder>> responders;
  std::mutex lifeMutex;  // guards running, the pointers above; taken by every facade call
  // Set only at the end of a fully successful Start, so calls that test it never see half-started
  // servers.
  bool running = false;

  // Caller holds state.mutex.
  void FillConference(Conference& c) const {
    // Reads the conference server's live ports, so 'conference' must exist. It is called only
    // during Start after that server started, and from SetConferences while running. videoPort2
    // defaults to the same video port as videoPort.
    if (c.serverAddress.empty()) c.serverAddress = state.config.listenAddress;
    if (c.signalPort == 0) c.signalPort = conference->SignalPort();
    if (c.audioPort == 0) c.audioPort = conference->AudioPort();
    if (c.videoPort == 0) c.videoPort = conference->VideoPort();
    if (c.videoPort2 == 0) c.videoPort2 = conference->VideoPort();
  }

  // Starts a responder for each server not yet served; fills the ports.
  bool StartResponders(std::vector<MediaServer>& servers, std::string* error) {
    // On a failed responder start this returns at once. Responders started for earlier entries
    // stay in 'responders' until StopAll stops them, and later entries keep their zero ports.
    for (MediaServer& m : servers) {
      MediaResponder* found = nullptr;
      for (auto& r : responders)
        if (r->ServerId() == m.id) found = r.get();
      if (!found) {
        auto responder = std::make_unique<MediaResponder>(state, m.id);
        if (!responder->Start(state.config.listenAddress, m.probePort, error)) return false;
        found = responder.get();
        responders.push_back(std::move(responder));
      }
      // A probe port of 0 is replaced by the port the responder reports. A media port of 0
      // defaults to the conference server's video port.
      if (m.probePort == 0) m.probePort = found->Port();
      if (m.mediaPort == 0) m.mediaPort = conference->VideoPort();
    }
    return true;
  }

  // The scheduler stops first, so no tick or delayed task calls into a server during shutdown. All
  // servers are stopped before any pointer is reset. A partly started simulator is handled because
  // each pointer is checked.
  void StopAll() {
    state.scheduler.Stop();
    if (conference) conference->Stop();
    if (manager) manager->Stop();
    for (auto& r : responders) r->Stop();
    conference.reset();
    manager.reset();
    responders.clear();
    running = false;
  }
};

Simulator::Simulator() : impl_(new Impl) {}

// Also runs when Start never succeeded; StopAll then finds only empty members.
Simulator::~Simulator() { Stop(); }

// Holds lifeMutex for the whole start, so facade calls from other threads wait until it finishes
// or fails. Any failure after the servers exist goes through StopAll, which leaves the simulator
// stopped with 'error' set.
bool Simulator::Start(const SimConfig& config, std::string* error) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  Impl& d = *impl_;
  if (d.running) {
    if (error) *error = "already running";
    return false;
  }
  // Fails before touching any state if the socket library cannot start.
  if (!Socket::Startup()) {
    if (error) *error = "the socket library cannot be started";
    return false;
  }
  // The log, the failure scripts and the silence flags of an earlier run are reset, so each run
  // starts unscripted.
  d.state.log.Clear();
  {
    std::lock_guard<std::mutex> lock(d.state.mutex);
    d.state.config = config;
    d.state.loginScript = OpeningScript();
    for (OpeningScript& s : d.state.channelScripts) s = OpeningScript();
    d.state.managerSilent = false;
    d.state.conferenceSilent = false;
  }
  // The callbacks capture the raw Impl pointer. The conference server reports count changes to the
  // manager, and the manager asks the conference server for joined counts. Both servers are
  // constructed before either starts, so each callback finds the other server present.
  Impl* impl = impl_.get();
  d.conference = std::make_unique<ConferenceServer>(d.state, [impl](std::uint32_t conferenceId) {
    impl->manager->SendCount(conferenceId);
  });
  d.manager = std::make_unique<ManagerServer>(
      d.state, [impl](std::uint32_t conferenceId) { return impl->conference->JoinedCount(conferenceId); });

  // Conference server and responders first: the lists the manager sends
  // name their ports.
  std::vector<MediaServer> servers = config.mediaServers;
  // The local 'servers' copy gets its real probe and media ports here before it replaces the
  // configured list, so the manager's later lists carry them.
  if (!d.conference->Start(config.listenAddress, config.signalPort, config.videoPort,
                           config.audioPort, error) ||
      !d.StartResponders(servers, error)) {
    d.StopAll();
    return false;
  }
  {
    // Written under state.mutex because the servers already running read the config.
    std::lock_guard<std::mutex> lock(d.state.mutex);
    d.state.config.mediaServers = servers;
    for (Conference& c : d.state.config.conferences) d.FillConference(c);
  }
  // Members are added only after the conference server has started. A member refused here fails
  // the whole Start.
  for (const SimulatedMember& m : config.simulatedMembers) {
    if (!d.conference->Rooms().AddSimulated(m)) {
      if (error)
        *error = "simulated member " + std::to_string(m.memberId) +
                 " is given twice or belongs to no configured conference";
      d.StopAll();
      return false;
    }
  }
  // The manager starts last; its listening port is read back below.
  if (!d.manager->Start(config.listenAddress, config.managerPort, error)) {
    d.StopAll();
    return false;
  }
  {
    // The ports the servers report replace the configured ones, so EffectiveConfig shows what is
    // actually in use.
    std::lock_guard<std::mutex> lock(d.state.mutex);
    d.state.config.managerPort = d.manager->Port();
    d.state.config.signalPort = d.conference->SignalPort();
    d.state.config.videoPort = d.conference->VideoPort();
    d.state.config.audioPort = d.conference->AudioPort();
  }
  // Every 100 ms the scheduler thread runs the manager's Tick and then the conference server's
  // Tick, without holding lifeMutex.
  d.state.scheduler.Start(
      [impl] {
        impl->manager->Tick();
        impl->conference->Tick();
      },
      milliseconds(100));
  d.running = true;
  return true;
}

// Calling Stop twice, or without a successful Start, only finds empty members, because StopAll
// checks each pointer.
void Simulator::Stop() {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  impl_->StopAll();
}

bool Simulator::Running() const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running;
}

// Takes only state.mutex, so it answers from the configuration even while stopped.
std::string Simulator::ListenAddress() const {
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  return impl_->state.config.listenAddress;
}

// The port getters read the live server and return 0 while stopped.
std::uint16_t Simulator::ManagerPort() const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->manager->Port() : 0;
}

std::uint16_t Simulator::SignalPort() const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->conference->SignalPort() : 0;
}

std::uint16_t Simulator::VideoPort() const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->conference->VideoPort() : 0;
}

std::uint16_t Simulator::AudioPort() const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->conference->AudioPort() : 0;
}

// Needs no running check: StopAll empties 'responders', so a stopped simulator and an unknown id
// both give 0.
std::uint16_t Simulator::ProbePort(std::uint32_t mediaServerId) const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  for (auto& r : impl_->responders)
    if (r->ServerId() == mediaServerId) return r->Port();
  return 0;
}

// Reads its two parts under separate locks; while stopped, the port part is 0.
std::string Simulator::ManagerAddress() const {
  return ListenAddress() + ":" + std::to_string(ManagerPort());
}

// Returns a copy that includes the ports and addresses filled in by Start.
SimConfig Simulator::EffectiveConfig() const {
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  return impl_->state.config;
}

// --- Log ----------------------------------------------------------------

std::vector<ReceivedMessage> Simulator::Messages() const { return impl_->state.log.Messages(); }

// Filters a copy of the log in arrival order; the moves only empty that temporary copy.
std::vector<ReceivedMessage> Simulator::Messages(std::uint32_t msgId) const {
  std::vector<ReceivedMessage> out;
  for (ReceivedMessage& m : impl_->state.log.Messages())
    if (m.msgId() == msgId) out.push_back(std::move(m));
  return out;
}

// Builds the filtered copy just to count it, so the cost grows with the whole log.
std::size_t Simulator::CountMessages(std::uint32_t msgId) const { return Messages(msgId).size(); }

// The seq of the newest log entry, for use as the afterSeq of a later wait.
std::uint64_t Simulator::LastSeq() const { return impl_->state.log.LastSeq(); }

// Shorthand for the predicate form, matching on message id alone.
std::optional<ReceivedMessage> Simulator::WaitForMessage(std::uint32_t msgId, milliseconds timeout,
                                                         std::uint64_t afterSeq) const {
  return impl_->state.log.WaitForMessage(
      [msgId](const ReceivedMessage& m) { return m.msgId() == msgId; }, timeout, afterSeq);
}

std::optional<ReceivedMessage> Simulator::WaitForMessage(
    const std::function<bool(const ReceivedMessage&)>& match, milliseconds timeout,
    std::uint64_t afterSeq) const {
  return impl_->state.log.WaitForMessage(match, timeout, afterSeq);
}

// Forwards count and timeout to the log with a message-id predicate.
bool Simulator::WaitForCount(std::uint32_t msgId, std::size_t count, milliseconds timeout,
                             std::uint64_t afterSeq) const {
  return impl_->state.log.WaitForCount(
      [msgId](const ReceivedMessage& m) { return m.msgId() == msgId; }, count, timeout, afterSeq);
}

std::vector<ConnectionEvent> Simulator::Events() const { return impl_->state.log.Events(); }

// Matches only when both kind and side agree.
std::optional<ConnectionEvent> Simulator::WaitForEvent(EventKind kind, Side side,
                                                       milliseconds timeout,
                                                       std::uint64_t afterSeq) const {
  return impl_->state.log.WaitForEvent(
      [kind, side](const ConnectionEvent& e) { return e.kind == kind && e.side == side; }, timeout,
      afterSeq);
}

std::optional<ConnectionEvent> Simulator::WaitForEvent(
    const std::function<bool(const ConnectionEvent&)>& match, milliseconds timeout,
    std::uint64_t afterSeq) const {
  return impl_->state.log.WaitForEvent(match, timeout, afterSeq);
}

std::vector<ReceivedDatagram> Simulator::Datagrams() const { return impl_->state.log.Datagrams(); }

std::optional<ReceivedDatagram> Simulator::WaitForDatagram(
    const std::function<bool(const ReceivedDatagram&)>& match, milliseconds timeout,
    std::uint64_t afterSeq) const {
  return impl_->state.log.WaitForDatagram(match, timeout, afterSeq);
}

void Simulator::ForgetUpTo(std::uint64_t seq) { impl_->state.log.ForgetUpTo(seq); }

// Protocol errors are the log's error entries, including responder start failures reported by
// SetMediaServers.
std::vector<std::string> Simulator::ProtocolErrors() const { return impl_->state.log.Errors(); }

// --- Failure scripts ----------------------------------------------------

void Simulator::ScriptLogins(const OpeningScript& script) {
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  // Replaces the whole login script, count included; SimState::Take uses up the count one opening
  // at a time.
  impl_->state.loginScript = script;
}

void Simulator::ScriptChannelOpenings(int channel, const OpeningScript& script) {
  // Channel values other than the signal, video and data constants are ignored. An accepted value
  // indexes channelScripts directly.
  if (channel != kSignalChannel && channel != kVideoChannel && channel != kDataChannel) return;
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  impl_->state.channelScripts[channel] = script;
}

// Only sets the flag under state.mutex; the servers consult it themselves.
void Simulator::SetManagerSilent(bool silent) {
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  impl_->state.managerSilent = silent;
}

void Simulator::SetConferenceSilent(bool silent) {
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  impl_->state.conferenceSilent = silent;
}

void Simulator::SetKeepAlive(milliseconds interval) {
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  // Non-positive intervals become 0: -5 ms and 0 ms both store 0, while 250 ms stores 250. The
  // value goes into the shared config whether or not the simulator runs.
  impl_->state.config.keepAliveMs =
      interval.count() <= 0 ? 0 : static_cast<std::uint32_t>(interval.count());
}

// Returns 0 while stopped. Otherwise it returns the counter of the requested side, and any side
// other than Manager reads the conference server.
std::uint64_t Simulator::KeepAlivesSent(Side side) const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (!impl_->running) return 0;
  return side == Side::Manager ? impl_->manager->KeepAlivesSent()
                               : impl_->conference->KeepAlivesSent();
}

// The count comes from the manager and is 0 while stopped.
int Simulator::CloseManagerConnections(std::uint32_t userId, milliseconds delay) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->manager->CloseUser(userId, delay) : 0;
}

int Simulator::CloseChannel(std::uint32_t memberId, int channel, milliseconds delay) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->conference->CloseChannel(memberId, channel, delay) : 0;
}

// The three data-channel controls are dropped without notice while stopped.
void Simulator::CloseDataChannelAfterPackets(std::uint32_t memberId, int packets) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (impl_->running) impl_->conference->Relays().CloseDataChannelAfterPackets(memberId, packets);
}

void Simulator::HoldDataChannelAfterPackets(std::uint32_t memberId, int packets) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (impl_->running) impl_->conference->Relays().HoldDataChannelAfterPackets(memberId, packets);
}

void Simulator::ReleaseDataChannel(std::uint32_t memberId) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (impl_->running) impl_->conference->Relays().ReleaseDataChannel(memberId);
}

// --- Manager side -------------------------------------------------------

std::vector<std::uint32_t> Simulator::OnlineUsers() const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->manager->OnlineUsers() : std::vector<std::uint32_t>();
}

// Replaces the whole list. Defaults are filled only while running, because FillConference reads
// live ports, and only then does the manager's SendConferenceList run.
void Simulator::SetConferences(const std::vector<Conference>& conferences) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  Impl& d = *impl_;
  {
    std::lock_guard<std::mutex> lock(d.state.mutex);
    d.state.config.conferences = conferences;
    if (d.running)
      for (Conference& c : d.state.config.conferences) d.FillConference(c);
  }
  if (d.running) d.manager->SendConferenceList();
}

// Sets onlineCount on every conference with this id. While running, the manager then sends that
// conference's count.
void Simulator::SetOnlineCount(std::uint32_t conferenceId, std::uint32_t count) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  Impl& d = *impl_;
  {
    std::lock_guard<std::mutex> lock(d.state.mutex);
    for (Conference& c : d.state.config.conferences)
      if (c.id == conferenceId) c.onlineCount = count;
  }
  if (d.running) d.manager->SendCount(conferenceId);
}

// While stopped, the list is only stored. While running, new ids get responders and zero ports are
// filled. A responder that cannot start is logged as an error instead of failing the call, and the
// list is still stored and sent.
void Simulator::SetMediaServers(const std::vector<MediaServer>& servers) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  Impl& d = *impl_;
  if (!d.running) {
    std::lock_guard<std::mutex> lock(d.state.mutex);
    d.state.config.mediaServers = servers;
    return;
  }
  std::vector<MediaServer> filled = servers;
  std::string error;
  if (!d.StartResponders(filled, &error)) d.state.Error("simulator: " + error);
  {
    std::lock_guard<std::mutex> lock(d.state.mutex);
    d.state.config.mediaServers = filled;
  }
  d.manager->SendMediaServers();
}

bool Simulator::InviteUser(std::uint32_t userId, std::uint32_t conferenceId,
                           const std::string& password, const std::string& text) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running && impl_->manager->Invite(userId, conferenceId, password, text);
}

// Builds the body from the parameter groups with BuildBody and takes the raw path, so both forms
// share one lock and one running check.
int Simulator::SendToUser(std::uint32_t userId, std::uint32_t msgId, const ParamGroups& groups,
                          std::uint32_t extraParam) {
  return SendRawToUser(userId, msgId, BuildBody(groups), extraParam);
}

int Simulator::SendRawToUser(std::uint32_t userId, std::uint32_t msgId, const std::string& body,
                             std::uint32_t extraParam) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->manager->SendToUser(userId, msgId, body, extraParam) : 0;
}

// --- Conference side ----------------------------------------------------

std::vector<std::uint32_t> Simulator::Members(std::uint32_t conferenceId) const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->conference->Members(conferenceId) : std::vector<std::uint32_t>();
}

// While running, the rooms hold the lock state. While stopped, the flag goes into the configured
// conference instead.
void Simulator::SetConferenceLocked(std::uint32_t conferenceId, bool locked) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (impl_->running) {
    impl_->conference->Rooms().SetLocked(conferenceId, locked);
    return;
  }
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  for (Conference& c : impl_->state.config.conferences)
    if (c.id == conferenceId) c.locked = locked;
}

bool Simulator::SendToMember(std::uint32_t memberId, int channel, std::uint32_t msgId,
                             const ParamGroups& groups, std::uint32_t senderId,
                             std::uint32_t extraParam) {
  return SendRawToMember(memberId, channel, msgId, BuildBody(groups), senderId, extraParam);
}

bool Simulator::SendRawToMember(std::uint32_t memberId, int channel, std::uint32_t msgId,
                                const std::string& body, std::uint32_t senderId,
                                std::uint32_t extraParam) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running &&
         impl_->conference->SendToMember(memberId, channel, msgId, body, senderId, extraParam);
}

// False while stopped; otherwise the conference server's SendAudio result.
bool Simulator::SendAudioDatagram(std::uint32_t memberId, const std::string& bytes) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running && impl_->conference->SendAudio(memberId, bytes);
}

// Returns a default AudioTraffic while stopped.
AudioTraffic Simulator::AudioTrafficOf(std::uint32_t memberId) const {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->conference->Audio().Traffic(memberId) : AudioTraffic();
}

bool Simulator::WaitForAudioTraffic(std::uint32_t memberId,
                                    const std::function<bool(const AudioTraffic&)>& condition,
                                    milliseconds timeout) const {
  // lifeMutex is held only to fetch the relay, so the wait does not block other facade calls for
  // up to 'timeout'.
  AudioRelay* relay = nullptr;
  {
    std::lock_guard<std::mutex> life(impl_->lifeMutex);
    if (!impl_->running) return false;
    relay = &impl_->conference->Audio();
  }
  // The relay lives until Stop, which a test does not call while it waits.
  return relay->WaitFor(memberId, condition, timeout);
}

// The percent is forwarded unchanged; while stopped it is dropped.
void Simulator::SetAudioLoss(int percent) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (impl_->running) impl_->conference->Audio().SetLoss(percent);
}

// --- Conference functions -----------------------------------------------

RoomState Simulator::Room(std::uint32_t conferenceId) const {
  // While stopped, the result is an empty RoomState carrying only the requested conferenceId.
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (impl_->running) return impl_->conference->Rooms().Snapshot(conferenceId);
  RoomState out;
  out.conferenceId = conferenceId;
  return out;
}

int Simulator::SendToConference(std::uint32_t conferenceId, std::uint32_t msgId,
                                const ParamGroups& groups, std::uint32_t senderId,
                                std::uint32_t extraParam, std::uint32_t exceptMember) {
  return SendRawToConference(conferenceId, msgId, BuildBody(groups), senderId, extraParam,
                             exceptMember);
}

// exceptMember goes to SendToRoom unchanged; the result is 0 while stopped.
int Simulator::SendRawToConference(std::uint32_t conferenceId, std::uint32_t msgId,
                                   const std::string& body, std::uint32_t senderId,
                                   std::uint32_t extraParam, std::uint32_t exceptMember) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->conference->Rooms().SendToRoom(conferenceId, msgId, body,
                                                                senderId, extraParam,
                                                                exceptMember)
                        : 0;
}

// False while stopped or when the rooms refuse; SetSpeaking, SetDataRight and KickMember follow
// the same pattern.
bool Simulator::SetChairman(std::uint32_t conferenceId, std::uint32_t memberId) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running && impl_->conference->Rooms().SetChairman(conferenceId, memberId);
}

bool Simulator::SetSpeaking(std::uint32_t memberId, bool speaking) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running && impl_->conference->Rooms().SetSpeaking(memberId, speaking);
}

bool Simulator::SetDataRight(std::uint32_t memberId, bool dataRight) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running && impl_->conference->Rooms().SetDataRight(memberId, dataRight);
}

int Simulator::NotifyComingToEnd(std::uint32_t conferenceId, std::uint32_t minutes) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running ? impl_->conference->Rooms().NotifyComingToEnd(conferenceId, minutes) : 0;
}

// Returns the conference server's count of members told; the manager's count update follows under
// the same lock.
int Simulator::EndMeeting(std::uint32_t conferenceId, milliseconds closeAfter) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (!impl_->running) return 0;
  const int told = impl_->conference->EndMeeting(conferenceId, closeAfter);
  impl_->manager->SendCount(conferenceId);  // the simulated members went with it
  return told;
}

bool Simulator::KickMember(std::uint32_t memberId) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running && impl_->conference->Rooms().Kick(memberId);
}

// The conference id is the member id's upper 16 bits: member 786435 joins conference 12, whose
// count the manager then resends. Unlike during Start, a refused member only makes this return
// false.
bool Simulator::AddSimulatedMember(std::uint32_t memberId, const std::string& name,
                                   std::uint32_t listValue) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (!impl_->running) return false;
  SimulatedMember m;
  m.memberId = memberId;
  m.name = name;
  m.listValue = listValue;
  if (!impl_->conference->Rooms().AddSimulated(m)) return false;
  impl_->manager->SendCount(memberId >> 16);
  return true;
}

// Resends the count for memberId >> 16 only when a member was actually removed.
bool Simulator::RemoveSimulatedMember(std::uint32_t memberId) {
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  if (!impl_->running || !impl_->conference->Rooms().RemoveSimulated(memberId)) return false;
  impl_->manager->SendCount(memberId >> 16);
  return true;
}

bool Simulator::ActAsMember(std::uint32_t memberId, std::uint32_t msgId, const ParamGroups& groups,
                            std::uint32_t extraParam) {
  return ActAsMemberRaw(memberId, msgId, BuildBody(groups), extraParam);
}

// Only request message ids pass. The message is assembled before lifeMutex is taken, as if it had
// arrived on the signal channel with the member as sender. Groups are parsed only for a non-empty
// body, and hasGroups keeps ParseBody's result.
bool Simulator::ActAsMemberRaw(std::uint32_t memberId, std::uint32_t msgId,
                               const std::string& body, std::uint32_t extraParam) {
  if (!ConferenceRooms::IsRequest(msgId)) return false;
  ReceivedMessage message;
  message.side = Side::Conference;
  message.channel = kSignalChannel;
  message.peerId = memberId;
  message.header.msgId = msgId;
  message.header.senderId = memberId;
  message.header.extraParam = extraParam;
  message.header.bodyLength = static_cast<std::uint16_t>(body.size());
  message.body = body;
  if (!body.empty()) message.hasGroups = ParseBody(body, message.groups);
  message.arrival = Clock::now();
  std::lock_guard<std::mutex> life(impl_->lifeMutex);
  return impl_->running && impl_->conference->Rooms().HandleRequest(memberId, message, false);
}

// --- Media servers ------------------------------------------------------

void Simulator::SetProbeReplyDelay(std::uint32_t mediaServerId, milliseconds delay) {
  // Updates the shared config for every server with this id, running or not. Non-positive delays
  // become 0, so -1 ms and 0 ms both store 0.
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  for (MediaServer& m : impl_->state.config.mediaServers)
    if (m.id == mediaServerId)
      m.replyDelayMs = delay.count() <= 0 ? 0 : static_cast<std::uint32_t>(delay.count());
}

// Sets the silent flag in the shared config on every entry with this id, running or not.
void Simulator::SetProbeSilent(std::uint32_t mediaServerId, bool silent) {
  std::lock_guard<std::mutex> lock(impl_->state.mutex);
  for (MediaServer& m : impl_->state.config.mediaServers)
    if (m.id == mediaServerId) m.silent = silent;
}

// Takes no lock and checks nothing. 'conference' is null while stopped, so this and
// SetSignalStalled need a running simulator.
VideoRelay& Simulator::Video() { return impl_->conference->Video(); }

void Simulator::SetSignalStalled(std::uint32_t memberId, bool stalled) {
  impl_->conference->SetSignalStalled(memberId, stalled);
}

}  // namespace kivsim
