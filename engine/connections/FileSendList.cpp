#include "FileSendList.h"

#include <algorithm>
#include <cstring>

CFileSendList::CFileSendList(CFileSendingFlag& flag)
  : m_flag(flag),
    m_lastCompletedKind(0)
{
}

void CFileSendList::Add(uint32_t transferId, int32_t kind, const char* path, uint32_t senderId)
{
  FileTransferInfo entry;
  memset(&entry, 0, sizeof(entry));
  if (path != nullptr)
    memcpy(entry.name, path, strnlen(path, FileTransferInfo::kNameSize - 1));
  entry.transferId = transferId;
  entry.senderId = senderId;
  entry.kind = kind;
  PWaitAndSignal lock(m_mutex);
  m_entries.push_back(entry);
}

bool CFileSendList::Remove(uint32_t transferId)
{
  PWaitAndSignal lock(m_mutex);
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [transferId](const FileTransferInfo& e) {
    return e.transferId == transferId;
  });
  if (it == m_entries.end())
    return false;
  if (it == m_entries.begin())
    m_flag.SetFileSendingEnabled(true);  // no completion to wait for any more
  m_entries.erase(it);
  return true;
}

bool CFileSendList::CompleteFront(uint32_t transferId, int32_t* lastKind)
{
  PWaitAndSignal lock(m_mutex);
  bool removed = false;
  // Only the head's own confirmation ends the wait: a server may pass on
  // the word of every member that received a file, and a second word for a
  // file gone from the head would send the next file again while it waits.
  if (!m_entries.empty() && m_entries.front().transferId == transferId) {
    m_entries.pop_front();
    removed = true;
    m_flag.SetFileSendingEnabled(true);
  }
  if (lastKind != nullptr)
    *lastKind = m_lastCompletedKind;
  return removed;
}

std::list<FileTransferInfo> CFileSendList::Clear()
{
  PWaitAndSignal lock(m_mutex);
  std::list<FileTransferInfo> dropped;
  dropped.swap(m_entries);
  m_flag.SetFileSendingEnabled(true);
  return dropped;
}

bool CFileSendList::PeekHead(FileTransferInfo& entry) const
{
  PWaitAndSignal lock(m_mutex);
  if (m_entries.empty() || !m_flag.IsFileSendingEnabled())
    return false;
  entry = m_entries.front();
  return true;
}

bool CFileSendList::Contains(uint32_t transferId) const
{
  PWaitAndSignal lock(m_mutex);
  return std::any_of(m_entries.begin(), m_entries.end(), [transferId](const FileTransferInfo& e) {
    return e.transferId == transferId;
  });
}

void CFileSendList::SetLastCompletedKind(int32_t kind)
{
  PWaitAndSignal lock(m_mutex);
  m_lastCompletedKind = kind;
}

bool CFileSendList::FinishSending(uint32_t transferId)
{
  PWaitAndSignal lock(m_mutex);
  if (m_entries.empty() || m_entries.front().transferId != transferId)
    return false;
  m_flag.SetFileSendingEnabled(false);
  return true;
}

size_t CFileSendList::GetCount() const
{
  PWaitAndSignal lock(m_mutex);
  return m_entries.size();
}
