/*
 * Simulates the manager side of the protocol. An accept thread polls the listening socket and
 * starts one thread per connection. Each session thread reads framed messages, checks them against
 * the protocol rules, answers them and then records them in state_.log. The first message must be
 * the login request, which is checked against the one-shot login script and the configured
 * accounts. A successful login sends the login response and the conference, count and media-server
 * lists, then a fresh online-user list to every logged-in terminal. mutex_ guards the session list
 * and each session's user fields, and state_.mutex guards the configuration; the methods here take
 * them in separate scopes.
 */
#include "ManagerServer.h"

#include <algorithm>

namespace kivsim {

namespace {

// Poll interval of the accept loop; it bounds how long Stop waits for the accept thread to notice
// stopping_.
constexpr int kAcceptStepMs = 50;
// version#package size#file URL
const char kDefaultUpdateNotice[] = "9.9.9#1048576#http://127.0.0.1/update/kiv-setup.exe";

// True only when text has exactly length characters, each 0-9 or a-f; upper-case digits fail, so
// "AB" with length 2 is false.
bool IsLowerHex(const std::string& text, std::size_t length) {
  if (text.size() != length) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "%02x-%02x-%02x-%02x-%02x-%02x"
bool IsAdapterText(const std::string& text) {
  // Seventeen characters are six two-digit pairs and five dashes: positions 2, 5, 8, 11 and 14 (i
  // % 3 == 2) must be '-', and the rest lower-case hex, as in "0a-1b-2c-3d-4e-5f".
  if (text.size() != 17) return false;
  for (std::size_t i = 0; i < 17; ++i) {
    if (i % 3 == 2) {
      if (text[i] != '-') return false;
    } else if (!IsLowerHex(std::string(1, text[i]), 1)) {
      return false;
    }
  }
  return true;
}

std::string Flag(bool on) { return on ? "1" : "0"; }

// Items that no Conference field covers come from extraItems, keyed by their index in the group; a
// missing entry yields fallback, so position 7 with no entry gives "0".
std::string ExtraItem(const Conference& c, int position, const char* fallback) {
  auto it = c.extraItems.find(position);
  return it == c.extraItems.end() ? std::string(fallback) : it->second;
}

// hasGroups is false for an empty body, such as a heartbeat, and also when ParseBody fails. peerId
// here is the user known before the message; SessionLoop replaces it after handling.
ReceivedMessage MakeReceived(const Header& header, std::string body, std::uint64_t connectionId,
                             std::uint32_t peerId) {
  ReceivedMessage m;
  m.side = Side::Manager;
  m.channel = kManagerChannel;
  m.connectionId = connectionId;
  m.peerId = peerId;
  m.header = header;
  m.body = std::move(body);
  m.hasGroups = !m.body.empty() && ParseBody(m.body, m.groups);
  m.arrival = Clock::now();
  return m;
}

}  // namespace

ManagerServer::ManagerServer(SimState& state, JoinedCount joinedCount)
    : state_(state), joinedCount_(std::move(joinedCount)) {}

ManagerServer::~ManagerServer() { Stop(); }

// Listens before the accept thread exists. port_ records the listener's reported local port rather
// than the requested one. stopping_ is reset so that a Start after Stop runs the loop again.
bool ManagerServer::Start(const std::string& address, std::uint16_t port, std::string* error) {
  if (!listener_.ListenTcp(address, port)) {
    if (error) *error = "manager: cannot listen on " + address + ":" + std::to_string(port);
    return false;
  }
  port_ = listener_.LocalPort();
  stopping_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

// The accept thread is joined first, so no session is added afterwards. Sessions are swapped out
// under mutex_ and joined without it, because session threads take mutex_ while ending. A second
// call finds nothing to join.
void ManagerServer::Stop() {
  stopping_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  listener_.Close();
  std::vector<SessionPtr> sessions;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sessions.swap(sessions_);
  }
  // Every connection is closed before any join, so that each thread's blocked Read returns.
  for (auto& s : sessions) s->connection->Close();
  for (auto& s : sessions)
    if (s->thread.joinable()) s->thread.join();
}

// Accept thread.
void ManagerServer::AcceptLoop() {
  while (!stopping_) {
    // A time-out or error result loops back to recheck stopping_.
    if (listener_.WaitReadable(kAcceptStepMs) <= 0) continue;
    std::string peer;
    std::uint16_t peerPort = 0;
    Socket socket = listener_.Accept(&peer, &peerPort);
    if (!socket.IsValid()) continue;
    auto session = std::make_shared<Session>();
    session->connection =
        std::make_shared<Connection>(std::move(socket), state_.nextConnectionId++, peer, peerPort);
    // Accepted is recorded before the session thread starts, so it precedes anything that thread
    // records.
    state_.Event(EventKind::Accepted, Side::Manager, kManagerChannel, session->connection->Id(), 0);
    std::lock_guard<std::mutex> lock(mutex_);
    // Ended sessions are joined here, so that a long test does not keep
    // one thread per past connection.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      // done is the last step of SessionLoop, so this join returns promptly.
      if ((*it)->done) {
        (*it)->thread.join();
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
    // Stop may have swapped sessions_ after the loop's check; a session added now would never be
    // joined, so it is closed and dropped instead.
    if (stopping_) {
      session->connection->Close();
      continue;
    }
    // The lambda holds a shared_ptr, so the Session outlives its removal from sessions_.
    session->thread = std::thread([this, session] { SessionLoop(session); });
    sessions_.push_back(session);
  }
}

// Session thread: reads the terminal's messages until the connection ends.
void ManagerServer::SessionLoop(SessionPtr session) {
  Connection& connection = *session->connection;
  for (;;) {
    Header header;
    std::string body;
    const Connection::ReadResult result = connection.Read(header, body);
    // An oversized body length ends the connection after an error, without logging a message.
    if (result == Connection::ReadResult::Invalid) {
      state_.Error("manager: header announces " + std::to_string(header.bodyLength) +
                   " body bytes (more than 65530)");
      break;
    }
    if (result == Connection::ReadResult::Closed) break;
    // Snapshot under mutex_, since another session's duplicate login can change these fields.
    std::uint32_t userId;
    bool loginSeen;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      userId = session->userId;
      loginSeen = session->loginSeen;
    }
    ReceivedMessage message = MakeReceived(header, std::move(body), connection.Id(), userId);
    // A wrong header version is only reported; the message is still handled.
    if (header.version != kHeaderVersion)
      state_.Error("manager: message " + std::to_string(header.msgId) + " has header version " +
                   std::to_string(header.version));
    // Handled before it is logged: whoever waits for a message finds its
    // effects (answers, errors, state) already there.
    bool end = false;
    // A non-login first message ends the connection once it is logged. A later login request goes
    // to HandleLoggedIn, which reports it as a second login.
    if (!loginSeen) {
      if (header.msgId != e_msg_login_request) {
        state_.Error("manager: first message on a connection is " +
                     std::to_string(header.msgId) + ", not the login request");
        end = true;
      } else {
        HandleLogin(*session, message);
      }
    } else {
      HandleLoggedIn(*session, message);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      message.peerId = session->userId;  // an accepted login names its user
    }
    state_.log.AddMessage(std::move(message));
    if (end) break;
    // A handler may have closed the connection, for example through the CloseAtOnce fault.
    if (connection.IsClosed()) break;
  }
  connection.Close();
  bool wasOnline;
  std::uint32_t userId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // loggedIn is cleared before the broadcast, so this session drops out of the online list. The
    // broadcast is skipped during Stop. done is set last, so AcceptLoop joins only after the
    // broadcast.
    wasOnline = session->loggedIn;
    session->loggedIn = false;
    userId = session->userId;
  }
  state_.Event(EventKind::Closed, Side::Manager, kManagerChannel, connection.Id(), userId);
  if (wasOnline && !stopping_) BroadcastOnlineUsers();
  session->done = true;
}

// loginSeen is set first, so every later message goes to HandleLoggedIn even when this login is
// refused or left unanswered. The format checks up to the account lookup only record errors; the
// outcome rests on the script and the accounts.
void ManagerServer::HandleLogin(Session& session, const ReceivedMessage& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session.loginSeen = true;
  }
  if (message.senderId() != 0 || message.extraParam() != 0)
    state_.Error("manager: login request with sender " + std::to_string(message.senderId()) +
                 " and extra " + std::to_string(message.extraParam()) + " (both must be 0)");
  if (!message.hasGroups || message.groups.size() != 1 || message.groups[0].size() != 4)
    state_.Error("manager: login request is not one group of four items");
  const std::string account = message.Item(0, 0);
  const std::string digest = message.Item(0, 1);
  if (!IsLowerHex(digest, 32))
    state_.Error("manager: login digest is not 32 lower-case hexadecimal characters");
  if (message.Item(0, 2) != "1") state_.Error("manager: login item 2 is not \"1\"");
  const std::string adapter = message.Item(0, 3);
  if (!adapter.empty() && !IsAdapterText(adapter))
    state_.Error("manager: login adapter text \"" + adapter + "\" is not xx-xx-xx-xx-xx-xx");

  OpeningScript script;
  Account found;
  bool known = false;
  DuplicateLogin duplicatePolicy;
  {
    // The script, the account and the duplicate policy are read in one critical section, so all
    // three come from the same configuration state.
    std::lock_guard<std::mutex> lock(state_.mutex);
    script = SimState::Take(state_.loginScript);
    // Accounts match on exact text, and the first match wins.
    for (const Account& a : state_.config.accounts) {
      if (a.account == account) {
        found = a;
        known = true;
        break;
      }
    }
    duplicatePolicy = state_.config.duplicateLogin;
  }
  // NeverAnswer leaves the session logged out, so later messages are reported as not logged in.
  // CloseAtOnce makes SessionLoop stop at its IsClosed check.
  switch (script.fault) {
    case Fault::NeverAnswer:
      return;
    case Fault::CloseAtOnce:
      session.connection->Close();
      return;
    case Fault::Refuse:
      // Code 1 (software too old) always comes with an update notice.
      Refuse(session, script.code,
             script.code == 1 && script.updateNotice.empty() ? kDefaultUpdateNotice
                                                              : script.updateNotice);
      return;
    case Fault::None:
      break;
  }
  // Refusal codes in order: unknown account or a digest that differs from passwordMd5 as text
  // gives 2, a frozen account gives 6, and a duplicate under the Refuse policy gives 4.
  if (!known || found.passwordMd5 != digest) {
    Refuse(session, 2, "");
    return;
  }
  if (found.frozen) {
    Refuse(session, 6, "");
    return;
  }
  // Gathered before this session is marked logged in, so it is not among them.
  std::vector<std::shared_ptr<Connection>> previous = LoggedInConnections(found.userId);
  if (!previous.empty()) {
    if (duplicatePolicy == DuplicateLogin::Refuse) {
      Refuse(session, 4, "");
      return;
    }
    // The newer login wins: a terminal that reconnects may get here before
    // its old connection's end was noticed.
    {
      // Older sessions are marked logged out before their connections close, so their SessionLoop
      // sees wasOnline false and skips its broadcast; the one broadcast at the end of this login
      // covers them.
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& s : sessions_)
        if (s.get() != &session && s->loggedIn && s->userId == found.userId) s->loggedIn = false;
    }
    for (auto& c : previous) c->Close();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session.userId = found.userId;
    session.displayName = found.displayName;
    session.loggedIn = true;
  }
  // Same layout as Refuse: flag 1, the user id, the display name, code 0 and an empty notice.
  SendTo(*session.connection, e_msg_login_response,
         BuildBody({{"1", NumberText(found.userId), found.displayName, "0", ""}}));
  state_.Event(EventKind::LoggedIn, Side::Manager, kManagerChannel, session.connection->Id(),
               found.userId);
  // The new terminal gets its lists before the online-user broadcast, which also reaches it.
  SendInitialLists(session);
  BroadcastOnlineUsers();
}

// The connection stays open and loggedIn stays false. Because loginSeen is already set, a retried
// login on this connection is only reported as a second login request.
void ManagerServer::Refuse(Session& session, int code, const std::string& notice) {
  SendTo(*session.connection, e_msg_login_response,
         BuildBody({{"0", "0", "", SignedText(code), notice}}));
  state_.Event(EventKind::LoginRefused, Side::Manager, kManagerChannel, session.connection->Id(), 0,
               code);
}

void ManagerServer::HandleLoggedIn(Session& session, const ReceivedMessage& message) {
  std::uint32_t userId;
  bool loggedIn;
  std::string displayName;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    userId = session.userId;
    loggedIn = session.loggedIn;
    displayName = session.displayName;
  }
  const std::string id = std::to_string(message.msgId());
  if (!loggedIn) {
    state_.Error("manager: message " + id + " on a connection that is not logged in");
    return;
  }
  // A mismatched sender is reported, but the message is still handled.
  if (message.senderId() != userId)
    state_.Error("manager: message " + id + " has sender " + std::to_string(message.senderId()) +
                 ", the user id is " + std::to_string(userId));
  switch (message.msgId()) {
    case e_msg_heartbeat:
      if (!message.body.empty()) state_.Error("manager: heartbeat with a body");
      break;
    case e_msg_logout:
      // The logout body must be the single item "goodbye!". The connection stays open afterwards,
      // and any later message is reported as not logged in.
      if (!message.hasGroups || message.groups.size() != 1 || message.groups[0].size() != 1 ||
          message.groups[0][0] != "goodbye!")
        state_.Error("manager: logout body is not one group holding \"goodbye!\"");
      {
        std::lock_guard<std::mutex> lock(mutex_);
        session.loggedIn = false;
      }
      state_.Event(EventKind::LoggedOut, Side::Manager, kManagerChannel, session.connection->Id(),
                   userId);
      BroadcastOnlineUsers();
      break;
    case e_msg_mgr_invite_member: {
      // Without four items no invitation is sent. A wrong item 0 is only reported.
      if (!message.hasGroups || message.groups.empty() || message.groups[0].size() < 4) {
        state_.Error("manager: invitation with fewer than four items");
        break;
      }
      if (ReadNumber(message.Item(0, 0)) != userId)
        state_.Error("manager: invitation item 0 is not the inviting user's id");
      const std::uint32_t invited = ReadNumber(message.Item(0, 1));
      const std::uint32_t conference = ReadNumber(message.Item(0, 2));
      // The inviter's display name becomes the invitation text; whether anyone received it is not
      // checked here.
      Invite(invited, conference, message.Item(0, 3), displayName);
      break;
    }
    case e_msg_login_request:
      state_.Error("manager: a second login request on one connection");
      break;
    default:
      state_.Error("manager: unexpected message " + id);
      break;
  }
}

void ManagerServer::SendInitialLists(Session& session) {
  Connection& c = *session.connection;
  SendTo(c, e_msg_conferencelist_update, ConferenceListBody());
  // Counts for every visible conference.
  SendTo(c, e_msg_conference_members_count_update, CountsBody(0, true));
  SendTo(c, e_msg_cluster_server_list, MediaServersBody());
}

void ManagerServer::BroadcastOnlineUsers() {
  const std::string body = OnlineUsersBody();
  // The body is built once for all recipients.
  for (auto& c : LoggedInConnections(0)) SendTo(*c, e_msg_mgr_logined_list, body);
}

void ManagerServer::SendConferenceList() {
  const std::string list = ConferenceListBody();
  const std::string counts = CountsBody(0, true);
  for (auto& c : LoggedInConnections(0)) {
    SendTo(*c, e_msg_conferencelist_update, list);
    SendTo(*c, e_msg_conference_members_count_update, counts);
  }
}

// A hidden or unknown conference id gives a body with no groups.
void ManagerServer::SendCount(std::uint32_t conferenceId) {
  const std::string body = CountsBody(conferenceId, false);
  for (auto& c : LoggedInConnections(0)) SendTo(*c, e_msg_conference_members_count_update, body);
}

void ManagerServer::SendMediaServers() {
  const std::string body = MediaServersBody();
  for (auto& c : LoggedInConnections(0)) SendTo(*c, e_msg_cluster_server_list, body);
}

// True when at least one logged-in connection of the user accepted the send. It is false when the
// user is offline or the manager is silent.
bool ManagerServer::Invite(std::uint32_t userId, std::uint32_t conferenceId,
                           const std::string& password, const std::string& text) {
  return SendToUser(userId, e_msg_join_conference,
                    BuildBody({{text, NumberText(conferenceId), password}}), 0) > 0;
}

int ManagerServer::SendToUser(std::uint32_t userId, std::uint32_t msgId, const std::string& body,
                              std::uint32_t extraParam) {
  int sent = 0;
  for (auto& c : LoggedInConnections(userId))
    if (SendTo(*c, msgId, body, extraParam)) ++sent;
  return sent;
}

// userId 0 targets every session that is not done, logged in or not; otherwise only logged-in
// sessions of that user. The return value counts targets, not completed closes.
int ManagerServer::CloseUser(std::uint32_t userId, milliseconds delay) {
  std::vector<std::shared_ptr<Connection>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& s : sessions_)
      if (!s->done && (userId == 0 || (s->loggedIn && s->userId == userId)))
        targets.push_back(s->connection);
  }
  for (auto& c : targets) {
    if (delay.count() <= 0) {
      c->Close();
    } else {
      // A weak_ptr does not keep the connection alive until the delay ends; if it is gone by then,
      // the task does nothing.
      std::weak_ptr<Connection> weak = c;
      state_.scheduler.RunAfter(delay, [weak] {
        if (auto live = weak.lock()) live->Close();
      });
    }
  }
  return static_cast<int>(targets.size());
}

void ManagerServer::Tick() {
  milliseconds interval;
  {
    std::lock_guard<std::mutex> lock(state_.mutex);
    interval = milliseconds(state_.config.keepAliveMs);
  }
  // A keepAliveMs of zero or less turns keep-alives off.
  if (interval.count() <= 0) return;
  const Clock::time_point now = Clock::now();
  // Idleness is measured from each connection's LastSend. With a 3000 ms interval and a last send
  // 3200 ms ago, a heartbeat goes out. Only successful sends are counted.
  for (auto& c : LoggedInConnections(0))
    if (now - c->LastSend() >= interval && SendTo(*c, e_msg_heartbeat, std::string()))
      ++keepAlivesSent_;
}

// Distinct user ids in session order; a user with two logged-in sessions appears once.
std::vector<std::uint32_t> ManagerServer::OnlineUsers() const {
  std::vector<std::uint32_t> users;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& s : sessions_)
    if (s->loggedIn && std::find(users.begin(), users.end(), s->userId) == users.end())
      users.push_back(s->userId);
  return users;
}

// managerSilent makes every send return false without writing. state_.mutex is released before
// Send is called.
bool ManagerServer::SendTo(Connection& connection, std::uint32_t msgId, const std::string& body,
                           std::uint32_t extraParam) {
  {
    std::lock_guard<std::mutex> lock(state_.mutex);
    if (state_.managerSilent) return false;
  }
  // The manager sends as sender 0.
  return connection.Send(msgId, 0, extraParam, body);
}

// userId 0 means all users. Ended sessions are excluded even if loggedIn was never cleared.
std::vector<std::shared_ptr<Connection>> ManagerServer::LoggedInConnections(
    std::uint32_t userId) const {
  std::vector<std::shared_ptr<Connection>> out;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& s : sessions_)
    if (s->loggedIn && !s->done && (userId == 0 || s->userId == userId))
      out.push_back(s->connection);
  return out;
}

// Hidden conferences are skipped. Each conference gives one group of 34 items, and each ExtraItem
// position equals the zero-based index of the item it fills. The access list {3,5} becomes "3,5".
std::string ManagerServer::ConferenceListBody() const {
  ParamGroups groups;
  std::lock_guard<std::mutex> lock(state_.mutex);
  for (const Conference& c : state_.config.conferences) {
    if (c.hidden) continue;
    std::string access;
    for (std::size_t i = 0; i < c.accessList.size(); ++i) {
      if (i) access += ",";
      access += NumberText(c.accessList[i]);
    }
    groups.push_back({
        NumberText(c.id), c.name, c.startTime, c.endTime, c.creator, c.password,
        c.chairmanPassword, ExtraItem(c, 7, "0"), NumberText(c.roomSize), c.serverAddress,
        NumberText(c.signalPort), NumberText(c.audioPort), NumberText(c.videoPort),
        NumberText(c.videoPort2), ExtraItem(c, 14, ""), SignedText(c.audioCodec),
        Flag(c.echoCancellation), Flag(c.gainControl), Flag(c.noiseSuppression),
        Flag(c.voiceDetection), ExtraItem(c, 20, "0"), c.sizeA, ExtraItem(c, 22, "0"),
        NumberText(c.bandwidth), ExtraItem(c, 24, "0"), ExtraItem(c, 25, "0"),
        ExtraItem(c, 26, "0"), c.sizeB, ExtraItem(c, 28, "0"), ExtraItem(c, 29, "0"),
        ExtraItem(c, 30, "0"), ExtraItem(c, 31, "0"), access, Flag(c.clusterMode)});
  }
  return BuildBody(groups);
}

// Configured counts are copied under state_.mutex and joined counts added after it is released. A
// configured count of 2 with 3 joined terminals gives "5".
std::string ManagerServer::CountsBody(std::uint32_t onlyConference, bool all) const {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> counts;
  {
    std::lock_guard<std::mutex> lock(state_.mutex);
    for (const Conference& c : state_.config.conferences)
      if (!c.hidden && (all || c.id == onlyConference)) counts.emplace_back(c.id, c.onlineCount);
  }
  ParamGroups groups;
  // joinedCount_ takes the conference server's lock: called without ours.
  for (auto& entry : counts)
    groups.push_back({NumberText(entry.first), NumberText(entry.second + joinedCount_(entry.first))});
  return BuildBody(groups);
}

// One group per distinct logged-in user, with the display name taken from that user's first
// session in the list.
std::string ManagerServer::OnlineUsersBody() const {
  ParamGroups groups;
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::uint32_t> seen;
  for (auto& s : sessions_) {
    if (!s->loggedIn || std::find(seen.begin(), seen.end(), s->userId) != seen.end()) continue;
    seen.push_back(s->userId);
    groups.push_back({NumberText(s->userId), s->displayName});
  }
  return BuildBody(groups);
}

std::string ManagerServer::MediaServersBody() const {
  ParamGroups groups;
  std::lock_guard<std::mutex> lock(state_.mutex);
  // One group of eight items per server, in configured order; nothing is filtered out.
  for (const MediaServer& m : state_.config.mediaServers)
    groups.push_back({NumberText(m.id), m.zone, m.address, SignedText(m.value3),
                      NumberText(m.probePort), NumberText(m.mediaPort), SignedText(m.value6),
                      NumberText(m.load)});
  return BuildBody(groups);
}

}  // namespace kivsim
