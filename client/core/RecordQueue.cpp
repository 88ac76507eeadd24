/*
 * Stores type-erased records under a ticket and message; Add numbers them, Extract hands one back
 * only on a full match, and Remove drops one. Every method takes m_lock while it touches the
 * entries.
 */
#include "RecordQueue.h"

CRecordQueue::Ticket CRecordQueue::Add(std::uint32_t message, std::unique_ptr<Holder> record)
{
  std::lock_guard<std::mutex> guard(m_lock);
  const Ticket ticket = m_next;
  // Tickets wrap after four thousand million records; 0 stays free.
  m_next = m_next == UINT32_MAX ? 1 : m_next + 1;
  m_entries.push_back(Entry{ticket, message, std::move(record)});
  return ticket;
}

std::unique_ptr<CRecordQueue::Holder> CRecordQueue::Extract(std::uint32_t message, std::uintptr_t ticket,
                                                            bool (*fits)(const Holder&))
{
  std::lock_guard<std::mutex> guard(m_lock);
  // Stops at the first entry with the ticket; a wrong message or type leaves it queued and returns
  // null, and a ticket above 32 bits matches nothing.
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->ticket != ticket)
      continue;
    if (it->message != message || !fits(*it->record))
      return nullptr;
    std::unique_ptr<Holder> record = std::move(it->record);
    m_entries.erase(it);
    return record;
  }
  return nullptr;
}

bool CRecordQueue::Remove(Ticket ticket)
{
  std::unique_ptr<Holder> gone;  // freed after the lock is released
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->ticket == ticket) {
      gone = std::move(it->record);
      m_entries.erase(it);
      return true;
    }
  }
  return false;
}

std::size_t CRecordQueue::Size() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_entries.size();
}
