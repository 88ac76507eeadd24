/*
 * Records what the simulators see in separate lists under one mutex: messages, connection events,
 * datagrams and error text. Each message, event and datagram takes the next value of the shared
 * counter seq_. seq therefore orders entries across all three lists, and a caller can note LastSeq
 * and later wait only for newer entries. Each Add notifies changed_ after releasing the lock, and
 * the WaitFor methods rescan their list on every wake-up until a match appears or the time-out
 * passes. Error texts carry no seq.
 */
#include "MessageLog.h"

#include <algorithm>

namespace kivsim {

namespace {

// Waits on 'cv' until 'find' yields a value or the time-out passes.
template <typename T, typename Find>
std::optional<T> WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           milliseconds timeout, Find find) {
  // The deadline is fixed once, so spurious wake-ups do not extend the wait. After a time-out,
  // find runs one last time, so an entry added right at the deadline still counts.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    std::optional<T> found = find();
    if (found) return found;
    if (cv.wait_until(lock, deadline) == std::cv_status::timeout) return find();
  }
}

}  // namespace

// seq_ is not reset, so numbers keep rising and afterSeq values from before stay meaningful.
void MessageLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.clear();
  events_.clear();
  datagrams_.clear();
  errors_.clear();
}

// Drops entries numbered up to seq from the three numbered lists; ForgetUpTo(10) keeps 11 and
// above. Errors are kept.
void MessageLog::ForgetUpTo(std::uint64_t seq) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto drop = [seq](auto& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [seq](const auto& entry) { return entry.seq <= seq; }),
               list.end());
  };
  drop(messages_);
  drop(events_);
  drop(datagrams_);
}

void MessageLog::AddMessage(ReceivedMessage message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // seq is assigned under the lock, so numbering follows push order.
    message.seq = ++seq_;
    messages_.push_back(std::move(message));
  }
  changed_.notify_all();
}

void MessageLog::AddEvent(ConnectionEvent event) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    event.seq = ++seq_;
    events_.push_back(event);
  }
  changed_.notify_all();
}

void MessageLog::AddDatagram(ReceivedDatagram datagram) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    datagram.seq = ++seq_;
    datagrams_.push_back(std::move(datagram));
  }
  changed_.notify_all();
}

void MessageLog::AddError(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back(text);
  }
  changed_.notify_all();
}

// Returns a copy, so callers read it without holding the lock.
std::vector<ReceivedMessage> MessageLog::Messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

std::vector<ConnectionEvent> MessageLog::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<ReceivedDatagram> MessageLog::Datagrams() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return datagrams_;
}

std::vector<std::string> MessageLog::Errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

std::uint64_t MessageLog::LastSeq() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seq_;
}

// Returns the earliest stored match numbered above afterSeq; an afterSeq of 0 accepts any entry.
std::optional<ReceivedMessage> MessageLog::WaitForMessage(
    const std::function<bool(const ReceivedMessage&)>& match, milliseconds timeout,
    std::uint64_t afterSeq) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return WaitUntil<ReceivedMessage>(lock, changed_, timeout,
                                    [&]() -> std::optional<ReceivedMessage> {
                                      for (const ReceivedMessage& m : messages_)
                                        if (m.seq > afterSeq && match(m)) return m;
                                      return std::nullopt;
                                    });
}

// Recounts all matches on each wake-up. With count 2, two matching messages after afterSeq give
// true. A count of 0 is true at once.
bool MessageLog::WaitForCount(const std::function<bool(const ReceivedMessage&)>& match,
                              std::size_t count, milliseconds timeout,
                              std::uint64_t afterSeq) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return WaitUntil<bool>(lock, changed_, timeout, [&]() -> std::optional<bool> {
           std::size_t n = 0;
           for (const ReceivedMessage& m : messages_)
             if (m.seq > afterSeq && match(m)) ++n;
           if (n >= count) return true;
           return std::nullopt;
         }).has_value();
}

std::optional<ConnectionEvent> MessageLog::WaitForEvent(
    const std::function<bool(const ConnectionEvent&)>& match, milliseconds timeout,
    std::uint64_t afterSeq) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return WaitUntil<ConnectionEvent>(lock, changed_, timeout,
                                    [&]() -> std::optional<ConnectionEvent> {
                                      for (const ConnectionEvent& e : events_)
                                        if (e.seq > afterSeq && match(e)) return e;
                                      return std::nullopt;
                                    });
}

std::optional<ReceivedDatagram> MessageLog::WaitForDatagram(
    const std::function<bool(const ReceivedDatagram&)>& match, milliseconds timeout,
    std::uint64_t afterSeq) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return WaitUntil<ReceivedDatagram>(lock, changed_, timeout,
                                     [&]() -> std::optional<ReceivedDatagram> {
                                       for (const ReceivedDatagram& d : datagrams_)
                                         if (d.seq > afterSeq && match(d)) return d;
                                       return std::nullopt;
                                     });
}

}  // namespace kivsim
