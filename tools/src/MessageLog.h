// Everything the simulator received and saw happen, in arrival order, for
// tests to assert on and to wait for. One mutex guards all of it; waiters
// sleep on one condition variable that every append signals.
#pragma once

#include "KivSim.h"

#include <condition_variable>
#include <mutex>

namespace kivsim {

class MessageLog {
 public:
  void Clear();
  void ForgetUpTo(std::uint64_t seq);

  // Each append stamps the entry with the next seq and wakes the waiters.
  void AddMessage(ReceivedMessage message);
  void AddEvent(ConnectionEvent event);
  void AddDatagram(ReceivedDatagram datagram);
  void AddError(const std::string& text);

  std::vector<ReceivedMessage> Messages() const;
  std::vector<ConnectionEvent> Events() const;
  std::vector<ReceivedDatagram> Datagrams() const;
  std::vector<std::string> Errors() const;
  std::uint64_t LastSeq() const;

  std::optional<ReceivedMessage> WaitForMessage(
      const std::function<bool(const ReceivedMessage&)>& match, milliseconds timeout,
      std::uint64_t afterSeq) const;
  bool WaitForCount(const std::function<bool(const ReceivedMessage&)>& match, std::size_t count,
                    milliseconds timeout, std::uint64_t afterSeq) const;
  std::optional<ConnectionEvent> WaitForEvent(
      const std::function<bool(const ConnectionEvent&)>& match, milliseconds timeout,
      std::uint64_t afterSeq) const;
  std::optional<ReceivedDatagram> WaitForDatagram(
      const std::function<bool(const ReceivedDatagram&)>& match, milliseconds timeout,
      std::uint64_t afterSeq) const;

 private:
  mutable std::mutex mutex_;  // guards everything below
  mutable std::condition_variable changed_;
  std::uint64_t seq_ = 0;
  std::vector<ReceivedMessage> messages_;
  std::vector<ConnectionEvent> events_;
  std::vector<ReceivedDatagram> datagrams_;
  std::vector<std::string> errors_;
};

}  // namespace kivsim
