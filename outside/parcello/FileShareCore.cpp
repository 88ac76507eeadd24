/*
 * Keeps the file-sharing module's state behind one mutex: a row for each transfer offered or
 * received, the paths of this member's offers by transfer id, the settings the engine pushes, and
 * one log line per call. Engine callbacks and user actions change rows under the lock. Calls out
 * to CFileShareCallback are made after the lock is released, with the callback pointer and
 * arguments copied out first. An outgoing transfer runs OfferFile, AllowFileTransfer, send
 * progress, then OnTransferComplete. An incoming one runs OnFileInformation, Accept, receive
 * progress and completion, and the window reads copies through GetRows and GetLog.
 */
#include "FileShareCore.h"

#include <cstring>

namespace {

std::string Number(long long value) { return std::to_string(value); }

const char* StateText(CFileShareCore::State state)
{
  switch (state) {
    case CFileShareCore::Offered: return "offered";
    case CFileShareCore::Requested: return "requested";
    case CFileShareCore::Receiving: return "receiving";
    case CFileShareCore::Received: return "received";
    case CFileShareCore::Waiting: return "waiting";
    case CFileShareCore::Sending: return "sending";
    case CFileShareCore::Sent: return "sent";
    case CFileShareCore::Failed: return "failed";
    case CFileShareCore::TooLarge: return "too large";
  }
  // Reached only for a value outside the enum, and then Describe shows an empty state.
  return "";
}

} // namespace

// Transfer ids handed out by OfferFile start at 1. A size limit of 0 means no limit, and with no
// callback both offers and accepts are refused.
CFileShareCore::CFileShareCore()
  : m_localId(0),
    m_callback(nullptr),
    m_maxSize(0),
    m_operateRight(false),
    m_nextId(1)
{
}

void CFileShareCore::Log(const std::string& line)
{
  // Every entry is kept, and the caller must hold m_mutex.
  m_log.push_back(line);
}

// Linear search for the first row with this id on the given side. An outgoing and an incoming
// transfer may share an id, so the side is part of the key.
CFileShareCore::Row* CFileShareCore::Find(uint32_t transferId, bool outgoing)
{
  for (Row& row : m_rows)
    if (row.transferId == transferId && row.outgoing == outgoing)
      return &row;
  return nullptr;
}

void CFileShareCore::SetLocalId(int memberId)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_localId = memberId;
  Log("SetLocalId(" + Number(memberId) + ")");
}

void CFileShareCore::SetCallback(CFileShareCallback* callback)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_callback = callback;
  Log(callback != nullptr ? "SetCallback(engine)" : "SetCallback(none)");
}

void CFileShareCore::AllowFileTransfer(int transferId)
{
  CFileShareCallback* callback;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Log("AllowFileTransfer(" + Number(transferId) + ")");
    // Only ids in m_offeredPaths, which are this member's own offers, are acted on. An unknown id
    // or a missing callback changes nothing but the log.
    auto it = m_offeredPaths.find(static_cast<uint32_t>(transferId));
    if (it == m_offeredPaths.end() || m_callback == nullptr)
      return;  // not one of this member's offers
    path = it->second;
    callback = m_callback;
    if (Row* row = Find(static_cast<uint32_t>(transferId), true))
      row->state = Sending;
  }
  // SendFile runs after the lock is released, so if the engine reports progress into this object
  // from inside it, the same thread does not lock m_mutex twice.
  callback->SendFile(path.c_str(), transferId);
}

void CFileShareCore::OnFileInformation(const FileTransferInfo& info, const char* senderName)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // strnlen stops at the end of the array, so a name that fills the whole field without a
  // terminator is read only up to that end.
  const std::string name(info.name, strnlen(info.name, sizeof(info.name)));
  const std::string from = senderName != nullptr ? senderName : "";
  Log("OnFileInformation(" + Number(info.transferId) + ", " + name + ", " + Number(info.size) +
      ", " + from + ")");
  // A known incoming id adds no second row. Only the name is updated, and only when the sender
  // matches, so the same id from another sender is dropped.
  if (Row* known = Find(info.transferId, false)) {
    // The same transfer offered again names the file as it was stored
    // (the engine gave it a free name beside a file of the same name).
    if (known->senderId == info.senderId)
      known->name = name;
    return;
  }
  // New rows start as incoming, Offered, with nothing done, taken from Row's defaults.
  Row row;
  row.transferId = info.transferId;
  row.senderId = info.senderId;
  row.name = name;
  row.from = from;
  row.size = info.size;
  m_rows.push_back(row);
}

void CFileShareCore::OnSendProgress(int transferId, int bytesSent)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  Log("OnSendProgress(" + Number(transferId) + ", " + Number(bytesSent) + ")");
  if (Row* row = Find(static_cast<uint32_t>(transferId), true)) {
    row->done = static_cast<uint32_t>(bytesSent);
    row->state = Sending;
  }
}

void CFileShareCore::OnReceiveProgress(int transferId, int bytesReceived)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  Log("OnReceiveProgress(" + Number(transferId) + ", " + Number(bytesReceived) + ")");
  if (Row* row = Find(static_cast<uint32_t>(transferId), false)) {
    row->done = static_cast<uint32_t>(bytesReceived);
    // Reaching the size marks the row Received without waiting for OnTransferComplete. With a size
    // of 1000, 1000 bytes gives Received, 999 gives Receiving, and a zero-byte file becomes
    // Received on its first report.
    row->state = row->done >= row->size ? Received : Receiving;
  }
}

void CFileShareCore::OnTransferComplete(int transferId, bool success)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  Log("OnTransferComplete(" + Number(transferId) + ", " + (success ? "true" : "false") + ")");
  // The outgoing row is tried first. A success always goes to it when one exists, but a failure
  // only while it is Waiting or Sending, so a failure for an own file already sent or failed falls
  // through to the incoming row with the same id.
  Row* row = Find(static_cast<uint32_t>(transferId), true);
  if (row != nullptr && (success || row->state == Waiting || row->state == Sending)) {
    row->state = success ? Sent : Failed;
    if (success)
      row->done = row->size;
    return;
  }
  Row* incoming = Find(static_cast<uint32_t>(transferId), false);
  // An incoming row fails only from Requested or Receiving. A success for an id with no outgoing
  // row changes nothing.
  if (!success && incoming != nullptr &&
      (incoming->state == Requested || incoming->state == Receiving))
    incoming->state = Failed;
}

void CFileShareCore::SetDownloadFolder(const char* folder)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // A null folder is stored as an empty string.
  m_downloadFolder = folder != nullptr ? folder : "";
  Log("SetDownloadFolder(" + m_downloadFolder + ")");
}

void CFileShareCore::SetMaxTransferFileSize(int size)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Zero or less turns the limit off in both OfferFile and Accept.
  m_maxSize = size;
  Log("SetMaxTransferFileSize(" + Number(size) + ")");
}

void CFileShareCore::SetOperateRight(bool granted)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_operateRight = granted;
  Log(std::string("SetOperateRight(") + (granted ? "true" : "false") + ")");
}

bool CFileShareCore::OfferFile(const std::string& path, uint32_t size, const std::string& bareName)
{
  CFileShareCallback* callback;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    callback = m_callback;
    // The limit applies only when it is positive. For example, 5000 bytes against a limit of 4096
    // is refused before any transfer id is used.
    if (callback == nullptr || (m_maxSize > 0 && size > static_cast<uint32_t>(m_maxSize)))
      return false;
  }
  std::list<FileShareMember> members;
  // The member list is fetched without the lock held, like every other callback call.
  callback->GetMemberList(members);
  std::list<int> recipients;
  FileTransferInfo info;
  memset(&info, 0, sizeof(info));
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const FileShareMember& member : members)
      if (member.memberId != m_localId)
        recipients.push_back(member.memberId);
    // Recipients are every listed member except this one. With nobody else present, false is
    // returned before an id is taken.
    if (recipients.empty())
      return false;
    // The memset leaves the last byte zero, so a longer name is cut to fit and stays terminated.
    strncpy(info.name, bareName.c_str(), sizeof(info.name) - 1);
    info.transferId = m_nextId++;
    info.size = size;
    info.senderId = static_cast<uint32_t>(m_localId);
    info.kind = 1;
    // The path is kept so that a later AllowFileTransfer with this id can hand it to SendFile.
    m_offeredPaths[info.transferId] = path;
    Row row;
    row.transferId = info.transferId;
    row.senderId = info.senderId;
    row.outgoing = true;
    row.name = bareName;
    row.size = size;
    row.state = Waiting;
    m_rows.push_back(row);
    Log("offer " + Number(info.transferId) + ": " + bareName + " to " + Number(recipients.size()) +
        " member(s)");
  }
  callback->SendFileInformation(recipients, info);
  return true;
}

bool CFileShareCore::Accept(size_t index)
{
  CFileShareCallback* callback;
  uint32_t transferId, senderId;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // index is a position in m_rows, the same order GetRows returns. Only incoming rows still
    // Offered qualify, so a second Accept on the same row returns false.
    if (index >= m_rows.size() || m_rows[index].outgoing || m_rows[index].state != Offered ||
        m_callback == nullptr)
      return false;
    // A file above the limit is marked TooLarge and is never asked for.
    if (m_maxSize > 0 && m_rows[index].size > static_cast<uint32_t>(m_maxSize)) {
      m_rows[index].state = TooLarge;
      Log("refuse " + Number(m_rows[index].transferId) + ": above " + Number(m_maxSize) + " bytes");
      return false;
    }
    m_rows[index].state = Requested;
    transferId = m_rows[index].transferId;
    senderId = m_rows[index].senderId;
    callback = m_callback;
    Log("accept " + Number(transferId));
  }
  // The transfer id goes first and the offering member second.
  callback->RequestFileTransfer(static_cast<int>(transferId), static_cast<int>(senderId));
  return true;
}

std::vector<CFileShareCore::Row> CFileShareCore::GetRows() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Returns a copy, so the window reads it without holding the lock.
  return m_rows;
}

std::vector<std::string> CFileShareCore::GetLog() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_log;
}

std::string CFileShareCore::GetDownloadFolder() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_downloadFolder;
}

std::string CFileShareCore::Describe(const Row& row)
{
  // A row from "host" for a.txt with 512 of 1024 bytes while Receiving reads "from host: a.txt
  // 512/1024  receiving".
  std::string text = row.outgoing ? "to all: " : "from " + row.from + ": ";
  text += row.name + "  " + Number(row.done) + "/" + Number(row.size) + "  " + StateText(row.state);
  return text;
}
