// The voting stand-in's window-free part: the polls of the conference with
// every member's vote, the records that keep all members' polls equal, and
// the log of every call the module receives.
//
// Records (raw bodies of e_msg_vote_action, relayed unchanged by the
// engine), text fields separated by tabs:
//   POLL <poll id> <question> <option 1> ... <option n>   2 <= n <= 8
//   VOTE <poll id> <option index from 0> <member id> <member name>
// A poll id is "<creator's member id>-<creator's poll number>". A member
// has one vote per poll; a later vote replaces the earlier one.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Vote.h"
#include "VoteCallback.h"

struct CVoteRecord
{
  static constexpr size_t MaxLength = 4096;
  static constexpr size_t MaxField = 255;
  static constexpr size_t MinOptions = 2;
  static constexpr size_t MaxOptions = 8;

  enum Kind { Poll, Ballot };
  Kind kind = Poll;
  std::string pollId;
  std::string question;              // Poll
  std::vector<std::string> options;  // Poll
  uint32_t option = 0;               // Ballot
  uint32_t memberId = 0;             // Ballot
  std::string memberName;            // Ballot

  // False for anything that is not one well-formed record within the limits.
  static bool Parse(const void* body, int length, CVoteRecord& record);
  std::string Build() const;
};

class CVoteCore
{
public:
  struct PollState
  {
    std::string pollId;
    std::string question;
    std::vector<std::string> options;
    std::map<uint32_t, uint32_t> votes;  // member id -> option
  };
  static constexpr size_t MaxPolls = 64;

  CVoteCore();

  // --- What the engine calls (any thread) ---------------------------------
  void SetLocalUser(int memberId, const char* userName);
  void ReceiveAction(const void* body, int length);
  void AllowCreateVoting();
  void SetOperateRight(bool granted);
  void SetChairman(bool chairman);
  void SetCallback(CVoteCallback* callback);

  // --- What the user does (window thread) -----------------------------------
  // "question|option|option..."; false when not allowed or malformed.
  bool CreatePoll(const std::string& text);
  bool Vote(size_t pollIndex, uint32_t option);

  // --- What the window shows -------------------------------------------------
  std::vector<PollState> GetPolls() const;
  std::vector<std::string> GetLog() const;
  static std::string Describe(const PollState& poll);

private:
  bool Apply(const CVoteRecord& record);  // mutex held
  bool Send(const CVoteRecord& record);   // mutex not held

  mutable std::mutex m_mutex;  // guards everything below
  int m_localId;
  std::string m_userName;
  CVoteCallback* m_callback;
  bool m_operateRight;
  bool m_chairman;
  bool m_createAllowed;
  uint32_t m_nextPoll;
  std::vector<PollState> m_polls;
  std::vector<std::string> m_log;
};
