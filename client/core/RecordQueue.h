// CRecordQueue: the records other code hands to a window (an engine event's
// items, a request to open a member's video), held for the window until it
// takes them. The sender queues the record and posts the window only the
// record's ticket; the window takes the record back by message and ticket.
// A message whose ticket names no waiting record of that message (one made
// up elsewhere, or one whose record was taken already) finds nothing, so no
// number that reaches the window is ever read as a pointer.
//
// Any thread may queue; the window thread takes. One lock, m_lock, guards
// the entries and the next ticket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

class CRecordQueue
{
public:
  // 0 is never a ticket.
  using Ticket = std::uint32_t;

  CRecordQueue() = default;
  CRecordQueue(const CRecordQueue&) = delete;
  CRecordQueue& operator=(const CRecordQueue&) = delete;

  // Queues the record under the message; 0 (and the record freed) when
  // there is none or no memory for it.
  template <typename T>
  Ticket Push(std::uint32_t message, std::unique_ptr<T> record)
  {
    if (!record)
      return 0;
    try {
      auto held = std::make_unique<Held<T>>();
      held->value = std::move(record);
      return Add(message, std::move(held));
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }

  // The record queued under that message and ticket, out of the queue; null
  // when there is none, or when it is not a T (it then stays).
  template <typename T>
  std::unique_ptr<T> Take(std::uint32_t message, std::uintptr_t ticket)
  {
    std::unique_ptr<Holder> held =
      Extract(message, ticket, [](const Holder& h) { return dynamic_cast<const Held<T>*>(&h) != nullptr; });
    if (!held)
      return nullptr;
    return std::move(static_cast<Held<T>&>(*held).value);
  }

  // Drops the record of that ticket (its message was never delivered);
  // false when it was no longer there.
  bool Remove(Ticket ticket);
  std::size_t Size() const;

private:
  struct Holder
  {
    virtual ~Holder() = default;
  };
  template <typename T>
  struct Held : Holder
  {
    std::unique_ptr<T> value;
  };
  struct Entry
  {
    Ticket ticket;
    std::uint32_t message;
    std::unique_ptr<Holder> record;
  };

  Ticket Add(std::uint32_t message, std::unique_ptr<Holder> record);
  std::unique_ptr<Holder> Extract(std::uint32_t message, std::uintptr_t ticket, bool (*fits)(const Holder&));

  mutable std::mutex m_lock;  // guards m_entries and m_next
  std::deque<Entry> m_entries;
  Ticket m_next = 1;
};
