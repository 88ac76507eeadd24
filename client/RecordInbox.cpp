#include "RecordInbox.h"

#include <map>
#include <mutex>

namespace {

// The open inboxes by window. The lock is held while a record is queued and
// its message posted, so an inbox is never closed under a sender.
std::mutex g_lock;
std::map<HWND, CRecordInbox*>& Inboxes()
{
  static std::map<HWND, CRecordInbox*> inboxes;
  return inboxes;
}

CRecordInbox* Find(HWND window)
{
  const auto it = Inboxes().find(window);
  return it == Inboxes().end() ? nullptr : it->second;
}

}  // namespace

void CRecordInbox::Open(HWND window)
{
  Close();
  if (window == nullptr)
    return;
  std::lock_guard<std::mutex> guard(g_lock);
  Inboxes()[window] = this;
  m_window = window;
}

void CRecordInbox::Close()
{
  std::lock_guard<std::mutex> guard(g_lock);
  if (m_window != nullptr && Find(m_window) == this)
    Inboxes().erase(m_window);
  m_window = nullptr;
}

bool PostToInbox(HWND target, UINT message, LPARAM lParam,
                 const std::function<CRecordQueue::Ticket(CRecordQueue&)>& push)
{
  if (target == nullptr)
    return false;
  std::lock_guard<std::mutex> guard(g_lock);
  CRecordInbox* inbox = Find(target);
  if (inbox == nullptr)
    return false;
  const CRecordQueue::Ticket ticket = push(inbox->m_queue);
  if (ticket == 0)
    return false;
  if (::PostMessageW(target, message, static_cast<WPARAM>(ticket), lParam))
    return true;
  inbox->m_queue.Remove(ticket);
  return false;
}

LRESULT SendToInbox(HWND target, UINT message, LPARAM lParam,
                    const std::function<CRecordQueue::Ticket(CRecordQueue&)>& push)
{
  if (target == nullptr)
    return 0;
  CRecordQueue::Ticket ticket = 0;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    CRecordInbox* inbox = Find(target);
    if (inbox == nullptr)
      return 0;
    ticket = push(inbox->m_queue);
  }
  if (ticket == 0)
    return 0;
  // Not under the lock: the handler may hand records on itself.
  const LRESULT result = ::SendMessageW(target, message, static_cast<WPARAM>(ticket), lParam);
  std::lock_guard<std::mutex> guard(g_lock);
  if (CRecordInbox* inbox = Find(target))
    inbox->m_queue.Remove(ticket);
  return result;
}
