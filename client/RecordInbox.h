// A window's inbox of the records handed to it in messages: the engine
// events' items (2024, 2025, 2026, 2028, 2034, 2035, 2039, 2046) and the
// client's own requests to open or close a member's video (2033, 2027).
// The sender queues the record in the target window's inbox and the message
// carries only the record's ticket in wParam; the window takes the record
// back by message and ticket. Any process on the desktop can post those
// message numbers to our windows: a made-up wParam names no record and the
// message does nothing.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "RecordQueue.h"

class CRecordInbox
{
public:
  CRecordInbox() = default;
  CRecordInbox(const CRecordInbox&) = delete;
  CRecordInbox& operator=(const CRecordInbox&) = delete;
  ~CRecordInbox() { Close(); }

  // Window thread, once the window exists: records sent to it come here
  // from now on. Close (or the destructor) ends that; records still waiting
  // are freed with the inbox.
  void Open(HWND window);
  void Close();

  // Window thread, in the message's handler: the record that message
  // brought, or null when wParam names none (nothing is to be done then).
  template <typename T>
  std::unique_ptr<T> Take(UINT message, WPARAM wParam)
  {
    return m_queue.Take<T>(message, static_cast<std::uintptr_t>(wParam));
  }

  std::size_t Waiting() const { return m_queue.Size(); }

private:
  friend bool PostToInbox(HWND, UINT, LPARAM, const std::function<CRecordQueue::Ticket(CRecordQueue&)>&);
  friend LRESULT SendToInbox(HWND, UINT, LPARAM, const std::function<CRecordQueue::Ticket(CRecordQueue&)>&);

  CRecordQueue m_queue;
  HWND m_window = nullptr;
};

// Queues the record in the target window's inbox and posts the message with
// its ticket. False, and the record freed, when the target has no inbox or
// the message could not be posted. Any thread.
bool PostToInbox(HWND target, UINT message, LPARAM lParam,
                 const std::function<CRecordQueue::Ticket(CRecordQueue&)>& push);
template <typename T>
bool PostRecord(HWND target, UINT message, std::unique_ptr<T> record, LPARAM lParam = 0)
{
  return PostToInbox(target, message, lParam,
                     [&](CRecordQueue& queue) { return queue.Push(message, std::move(record)); });
}

// The same, sent: the handler has run when it returns (0 when there was no
// inbox). A record the handler left is freed.
LRESULT SendToInbox(HWND target, UINT message, LPARAM lParam,
                    const std::function<CRecordQueue::Ticket(CRecordQueue&)>& push);
template <typename T>
LRESULT SendRecord(HWND target, UINT message, std::unique_ptr<T> record, LPARAM lParam = 0)
{
  return SendToInbox(target, message, lParam,
                     [&](CRecordQueue& queue) { return queue.Push(message, std::move(record)); });
}
