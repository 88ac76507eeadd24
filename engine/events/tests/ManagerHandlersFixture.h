// The shared fixture of the manager event handler tests
// (ManagerHandlerCasesTest.cpp, ManagerRecordsTest.cpp, ManagerListsTest.cpp).
//
// The manager event handlers: the conference list with its access lists,
// the online counts, the logged-in users, invitations and the media-server
// list, as the launcher's CMGRCallback receives them and as the engine's
// conference table keeps them.
//
// Every message goes the whole way: the simulated manager writes it on the
// terminal's manager connection, the receive thread queues it and the
// message processor dispatches it. Each case ends with an invitation as a
// fence; what the sink got before the fence is the case's outcome.
#include "EngineTestSupport.h"
#pragma once


#include <KivSim.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace enginetest;

namespace managerhandlers {

const uint32_t kOwnUserId = 34;

// ---------------------------------------------------------------------------
// What the launcher is told, one line per callback.

std::string Text(const PString& text)
{
  return std::string(text.GetPointer(), static_cast<size_t>(text.GetLength()));
}

std::string DescribeConference(const ConferenceRecord& c)
{
  return std::to_string(c.id) + " " + Text(c.name) + " n=" + std::to_string(c.onlineCount) +
         " c=" + std::to_string(c.clusterMode);
}

template <typename T, typename F>
std::string DescribeList(const char* kind, const T& items, F describe)
{
  std::string text = std::string(kind) + " [";
  bool first = true;
  for (const auto& item : items) {
    if (!first)
      text += ", ";
    first = false;
    text += describe(item);
  }
  return text + "]";
}

std::string DescribeUser(const OnlineUserRecord& u)
{
  return std::to_string(u.userId) + " " + std::string(u.name);
}

std::string DescribeServer(const ServerRecord& s)
{
  char numbers[160];
  std::snprintf(numbers, sizeof(numbers), " %d/%d/%d/%d/%d %d,%d,%d,%d,%d", s.value3,
                s.probePort, s.mediaPort, s.value6, s.load, s.delay[0], s.delay[1], s.delay[2],
                s.delay[3], s.delay[4]);
  return std::to_string(s.serverId) + " " + std::string(s.zone) + " " + std::string(s.address) +
         numbers;
}

std::string Invite(int conferenceId, const std::string& password)
{
  return "invite " + std::to_string(conferenceId) + " '" + password + "'";
}

// A CMGRCallback that writes down every call, with its arguments and the
// thread it came on.
class RecordingManagerSink : public CMGRCallback
{
public:
  struct Call
  {
    std::string text;
    const PThread* thread = nullptr;
    std::list<ConferenceRecord> conferences;
    std::list<OnlineUserRecord> users;
    std::list<ServerRecord> servers;
  };

  void OnConferenceListUpdated(std::list<ConferenceRecord> conferences) override
  {
    Call call;
    call.text = DescribeList("conferences", conferences, DescribeConference);
    call.conferences = conferences;
    Add(std::move(call));
  }
  void OnConferenceOnlineNumsUpdated(int conferenceId, int onlineCount) override
  {
    Call call;
    call.text = "count " + std::to_string(conferenceId) + "=" + std::to_string(onlineCount);
    Add(std::move(call));
  }
  void OnMGROnlineMemberListUpdated(std::list<OnlineUserRecord> users) override
  {
    Call call;
    call.text = DescribeList("users", users, DescribeUser);
    call.users = users;
    Add(std::move(call));
  }
  void OnJoinConference(int conferenceId, const PString& password) override
  {
    Call call;
    call.text = Invite(conferenceId, Text(password));
    Add(std::move(call));
  }
  void OnClusterServerListUpdated(std::list<ServerRecord> servers) override
  {
    Call call;
    call.text = DescribeList("servers", servers, DescribeServer);
    call.servers = servers;
    Add(std::move(call));
  }

  std::vector<Call> Calls() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  size_t Count() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.size();
  }
  std::vector<std::string> Texts(size_t from = 0, size_t to = SIZE_MAX) const
  {
    std::vector<std::string> texts;
    std::vector<Call> calls = Calls();
    for (size_t i = from; i < calls.size() && i < to; ++i)
      texts.push_back(calls[i].text);
    return texts;
  }
  // The index of the first call with that text at or after `from`.
  std::optional<size_t> WaitFor(const std::string& text, size_t from = 0) const
  {
    std::optional<size_t> found;
    WaitUntil([&] {
      std::vector<Call> calls = Calls();
      for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].text == text) {
          found = i;
          return true;
        }
      return false;
    });
    return found;
  }

private:
  void Add(Call call)
  {
    call.thread = PThread::Current();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
  }

  mutable std::mutex m_mutex;
  std::vector<Call> m_calls;
};

// ---------------------------------------------------------------------------
// Bodies as the manager writes them.

std::string Xml(const kivsim::ParamGroups& groups)
{
  return kivsim::BuildBody(groups);
}

// A conference's group: items 0 to 32 (the access list last), and item 33
// when clusterItem is given. Every other item carries a plain value.
kivsim::Group ConferenceGroup(const std::string& id, const std::string& name,
                              const std::string& access = "",
                              std::optional<std::string> clusterItem = std::nullopt)
{
  kivsim::Group items = {id, name, "2024-05-01 09:00", "2024-05-01 10:00", "admin", "", "",
                         "0", "16", "10.1.1.1", "6000", "6002", "6001", "6003", "", "1",
                         "1", "1", "1", "0", "0", "352x288", "0", "384", "0", "0", "0",
                         "704x576", "0", "0", "0", "0", access};
  if (clusterItem)
    items.push_back(*clusterItem);
  return items;
}

// A group of n items, each "7".
kivsim::Group ShortGroup(size_t n)
{
  return kivsim::Group(n, "7");
}

kivsim::Group ServerGroup(const std::string& id, const std::string& zone,
                          const std::string& address)
{
  return {id, zone, address, "3", "4", "5", "6", "7"};
}

std::string DescribeTable(CKIVProtocol& engine)
{
  std::list<ConferenceRecord> conferences;
  if (engine.GetConferenceList(conferences) != 0)
    return "GetConferenceList failed";
  return DescribeList("table", conferences, DescribeConference);
}

// ---------------------------------------------------------------------------
// A logged-in terminal of user 34 on a simulated manager.

class ManagerHandlersTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kivsim::SimConfig config;
    config.keepAliveMs = 0;  // nothing but what the test sends
    config.AddAccount("own", "secret", "Own", kOwnUserId);
    ASSERT_TRUE(sim.Start(config));
    ASSERT_EQ(engine.LoginToManager("own", "secret", sim.ManagerAddress().c_str()), 0);
    engine.SetMGRCallback(&sink);
    // The manager's greeting: the (empty) conference list, counts and
    // media servers, then the users online, of whom the only one is us.
    ASSERT_TRUE(sink.WaitFor("users []").has_value());
    ASSERT_EQ(sink.Texts(), (std::vector<std::string>{"conferences []", "users []"}));
  }

  void TearDown() override { engine.SetMGRCallback(nullptr); }

  struct Outcome
  {
    std::vector<std::string> calls;
    std::vector<std::string> logs;  // the handlers' own log lines
    std::vector<RecordingManagerSink::Call> records;
  };

  // Sends the messages, then a fence, and returns what they caused.
  Outcome Run(const std::vector<std::pair<uint32_t, std::string>>& messages)
  {
    const size_t firstCall = sink.Count();
    const size_t firstLine = trace.Lines().size();
    for (const auto& message : messages)
      EXPECT_EQ(sim.SendRawToUser(kOwnUserId, message.first, message.second), 1);
    const int fence = ++m_fence;
    EXPECT_EQ(sim.SendToUser(kOwnUserId, kivsim::e_msg_join_conference,
                             {{"fence", std::to_string(fence), ""}}),
              1);
    std::optional<size_t> end = sink.WaitFor(Invite(fence, ""), firstCall);
    EXPECT_TRUE(end.has_value()) << "the fence never came";

    Outcome outcome;
    std::vector<RecordingManagerSink::Call> calls = sink.Calls();
    for (size_t i = firstCall; end && i < *end; ++i) {
      outcome.calls.push_back(calls[i].text);
      outcome.records.push_back(calls[i]);
      EXPECT_EQ(calls[i].thread, engine.GetMessageProcessor()) << calls[i].text;
    }
    std::vector<TraceCapture::Line> lines = trace.Lines();
    for (size_t i = firstLine; i < lines.size(); ++i)
      if (lines[i].text.rfind("Handle", 0) == 0)
        outcome.logs.push_back(lines[i].text);
    return outcome;
  }

  // The engine goes first, then its sink, then the manager it talked to.
  TraceCapture trace;
  kivsim::Simulator sim;
  RecordingManagerSink sink;
  // Set by a test that lets the dispatcher run without the manager's sink.
  ::testing::StrictMock<MockMCUCallback> conference;
  TestEngine engine;

private:
  int m_fence = 9000;
};

// The manager messages the cases send.
const uint32_t kList = kivsim::e_msg_conferencelist_update;
const uint32_t kCount = kivsim::e_msg_conference_members_count_update;
const uint32_t kUsers = kivsim::e_msg_mgr_logined_list;
const uint32_t kJoin = kivsim::e_msg_join_conference;
const uint32_t kServers = kivsim::e_msg_cluster_server_list;

}  // namespace managerhandlers
