// The simulated manager server: login with the accounts of the
// configuration, the lists a manager sends after a login and when things
// change (conferences, online counts, online users, media servers),
// invitations, logout, heartbeats and its own keep-alive.
#pragma once

#include "Connection.h"
#include "SimState.h"

#include <functional>
#include <memory>
#include <thread>

namespace kivsim {

class ManagerServer {
 public:
  // Terminals joined to a conference on the conference server.
  using JoinedCount = std::function<std::uint32_t(std::uint32_t conferenceId)>;

  ManagerServer(SimState& state, JoinedCount joinedCount);
  ~ManagerServer();

  bool Start(const std::string& address, std::uint16_t port, std::string* error);
  void Stop();
  std::uint16_t Port() const { return port_; }

  // Scheduler thread: keep-alives on idle logged-in connections.
  void Tick();
  std::uint64_t KeepAlivesSent() const { return keepAlivesSent_; }

  std::vector<std::uint32_t> OnlineUsers() const;
  // To every logged-in terminal.
  void SendConferenceList();
  void SendCount(std::uint32_t conferenceId);
  void SendMediaServers();
  bool Invite(std::uint32_t userId, std::uint32_t conferenceId, const std::string& password,
              const std::string& text);
  // userId 0: every logged-in terminal. Returns how many were sent.
  int SendToUser(std::uint32_t userId, std::uint32_t msgId, const std::string& body,
                 std::uint32_t extraParam);
  int CloseUser(std::uint32_t userId, milliseconds delay);

 private:
  struct Session {
    std::shared_ptr<Connection> connection;
    std::thread thread;
    std::atomic<bool> done{false};
    // Written by the session's thread under mutex_.
    std::uint32_t userId = 0;
    std::string displayName;
    bool loggedIn = false;
    bool loginSeen = false;
  };
  using SessionPtr = std::shared_ptr<Session>;

  void AcceptLoop();
  void SessionLoop(SessionPtr session);
  void HandleLogin(Session& session, const ReceivedMessage& message);
  void HandleLoggedIn(Session& session, const ReceivedMessage& message);
  void Refuse(Session& session, int code, const std::string& notice);
  void SendInitialLists(Session& session);
  void BroadcastOnlineUsers();

  bool SendTo(Connection& connection, std::uint32_t msgId, const std::string& body,
              std::uint32_t extraParam = 0);
  std::vector<std::shared_ptr<Connection>> LoggedInConnections(std::uint32_t userId) const;

  std::string ConferenceListBody() const;
  std::string CountsBody(std::uint32_t onlyConference, bool all) const;
  std::string OnlineUsersBody() const;
  std::string MediaServersBody() const;

  SimState& state_;
  JoinedCount joinedCount_;
  Socket listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> keepAlivesSent_{0};
  std::thread acceptThread_;
  mutable std::mutex mutex_;  // guards sessions_ and the sessions' user fields
  std::vector<SessionPtr> sessions_;
};

}  // namespace kivsim
