/*
 * Sends the head file of the send list, one at a time, on the data channel, and writes a heartbeat
 * while there is nothing to send. Engine threads change the list through the wrapper methods, and
 * each of them wakes the send thread out of Wait. RunFileSender asks PeekHead for the head, and
 * SendFile opens it, writes a start message and then packets. FinishSending then disables sending
 * until CompleteFrontFile, Remove or Clear enables it again. The sending flag is the channel
 * itself, so reopening the channel also lets the head be sent again.
 */
#include "FileSender.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "FileTransferWire.h"
#include "MessageCatalogue.h"
#include "MsgWrapper.h"

CFileSender::CFileSender(CFileChannel& channel, CFileSenderHost& host, Clock clock)
  : m_channel(channel),
    m_host(host),
    m_clock(clock ? clock : Clock(&CFileTransferWire::SteadyMilliseconds)),
    m_list(channel),
    m_woken(false)
{
}

void CFileSender::AddFileToSend(uint32_t transferId, int32_t kind, const char* path)
{
  m_list.Add(transferId, kind, path, m_channel.GetOwnMemberId());
  Wake();
}

bool CFileSender::RemoveFileToSend(uint32_t transferId)
{
  const bool removed = m_list.Remove(transferId);
  if (removed)
    Wake();
  return removed;
}

bool CFileSender::CompleteFrontFile(uint32_t transferId, int32_t* lastKind)
{
  const bool removed = m_list.CompleteFront(transferId, lastKind);
  Wake();
  return removed;
}

std::list<FileTransferInfo> CFileSender::ClearFilesToSend()
{
  std::list<FileTransferInfo> dropped = m_list.Clear();
  Wake();
  return dropped;
}

PString CFileSender::BareFileName(const char* path)
{
  return PString(CFileTransferWire::BareName(path));
}

// Only the low 16 bits of the member id name the sub-folder, written in decimal: member 0x00012345
// under "/p" gives "/p/9029/" followed by the bare name.
PString CFileSender::PageImagePath(const PString& printFolder, uint32_t memberId,
                                   const char* name)
{
  const PString memberFolder =
      CFileTransferWire::FolderPrefix(printFolder) + PString(static_cast<unsigned>(memberId & 0xFFFF));
  return CFileTransferWire::FolderPrefix(memberFolder) + BareFileName(name);
}

void CFileSender::RunFileSender(const std::atomic<bool>& running)
{
  // Idle, the channel carries a heartbeat at once and then once a second;
  // a change of the list that gives nothing to send adds none.
  bool heartbeatDue = true;
  uint64_t lastHeartbeat = 0;
  while (running) {
    FileTransferInfo entry;
    if (!m_list.PeekHead(entry)) {
      const uint64_t now = m_clock();
      // The first pass, and every pass after a file, writes a heartbeat at once. Otherwise one is
      // written only after a full second, so a wake that leaves nothing to send writes none.
      if (heartbeatDue || now - lastHeartbeat >= IdleIntervalMs) {
        WriteHeartbeat();
        lastHeartbeat = now;
        heartbeatDue = false;
      }
      // The cap keeps the subtraction below from wrapping. Example: a heartbeat, then a wake 300
      // ms later with the list still empty, gives 300 elapsed and a wait of 700 ms.
      const uint64_t elapsed = std::min<uint64_t>(now - lastHeartbeat, IdleIntervalMs);
      Wait(static_cast<unsigned>(IdleIntervalMs - elapsed), running);
      continue;
    }
    SendFile(entry, running);
    heartbeatDue = true;
  }
}

// Fills size and icon index of the caller's copy; a size above 32 bits is refused because the
// start message and the counters hold only 32 bits.
bool CFileSender::OpenFile(FileTransferInfo& entry, PFile& file, PString& wireName)
{
  PString path;
  if (entry.kind == 0) {
    const PString folder = m_host.GetPrintFolder();
    if (folder.IsEmpty())
      return false;  // never read page images from the drive's root
    path = PageImagePath(folder, m_channel.GetOwnMemberId(), entry.name);
    wireName = BareFileName(entry.name);
  }
  else {
    path = entry.name;
    wireName = BareFileName(entry.name);
  }
  if (wireName.IsEmpty() || !file.Open(PFilePath(path), PFile::ReadOnly))
    return false;
  const PInt64 length = file.GetLength();
  if (length < 0 || length > static_cast<PInt64>(UINT32_MAX)) {
    file.Close();
    return false;
  }
  entry.size = static_cast<uint32_t>(length);
  entry.iconIndex = entry.kind == 0 ? 0 : m_host.GetFileIconIndex(path);
  return true;
}

// Taken by value so that the size and icon index found on opening stay out of the list's own
// entry.
void CFileSender::SendFile(FileTransferInfo entry, const std::atomic<bool>& running)
{
  PFile file;
  PString wireName;
  if (!OpenFile(entry, file, wireName)) {
    PTRACE(2, "File transfer: cannot open file " << entry.name << " to send, transfer "
              << entry.transferId << " dropped");
    // Removing the head here also enables sending, so the loop goes straight on to the next entry.
    m_list.Remove(entry.transferId);
    if (entry.kind == 1)
      m_host.OnSendFailed(entry);
    return;
  }

  // Start and packets carry the same sender id, the own one now, so that
  // receivers match them even when the entry was queued under another id.
  const uint32_t ownId = m_channel.GetOwnMemberId();
  // The receivers see only the bare name, never the sender's folders.
  FileTransferInfo announced = entry;
  memset(announced.name, 0, sizeof(announced.name));
  memcpy(announced.name, wireName.GetPointer(),
         std::min<size_t>(static_cast<size_t>(wireName.GetLength()), FileTransferInfo::kNameSize - 1));
  announced.senderId = ownId;
  const PString start = CXmlProcessor::Build(CFileTransferWire::BuildStartItems(announced));

  std::unique_ptr<CMsgBuf> msg(new CMsgBuf);
  if (!msg->SetPayload(start.GetPointer(), static_cast<size_t>(start.GetLength()),
                       e_msg_start_file_transfer, ownId, 0) ||
      !m_channel.WriteDataMessage(*msg)) {
    m_channel.CloseDataTransport();
    file.Close();
    // The list is left as it is, so after the wait PeekHead returns the same head once the channel
    // allows sending.
    Wait(IdleIntervalMs, running);  // the channel comes back first; the file stays at the head
    return;
  }

  uint32_t sent = 0;
  uint64_t lastProgress = m_clock();
  unsigned char body[CFileTransferWire::MaxPacketBody];
  bool cancelled = false;
  // Example: 2000 bytes go out as packets of 876, 876 and 248. A zero-byte file skips the loop and
  // is announced by the start message alone.
  while (entry.size != 0 && running) {
    // A cancel takes effect between packets, and the rest of the file is not sent.
    if (!m_list.Contains(entry.transferId)) {
      cancelled = true;
      break;
    }
    const uint32_t chunk = std::min<uint32_t>(entry.size - sent,
                                              static_cast<uint32_t>(CFileTransferWire::MaxPacketData));
    CFileTransferWire::EncodePacketHeader(entry.transferId, ownId, body);
    if (!file.Read(body + CFileTransferWire::PacketHeaderSize, static_cast<PINDEX>(chunk)) ||
        file.GetLastReadCount() != static_cast<PINDEX>(chunk)) {
      // The file shrank under us: what was announced cannot be sent.
      PTRACE(2, "File transfer: file " << entry.name << " could not be read whole");
      m_list.Remove(entry.transferId);
      if (entry.kind == 1)
        m_host.OnSendFailed(entry);
      return;
    }
    sent += chunk;
    // Recorded before the last packet is written, so a completion that arrives right after it
    // finds this kind.
    if (sent == entry.size)
      m_list.SetLastCompletedKind(entry.kind);
    if (!msg->SetPayload(body, chunk + CFileTransferWire::PacketHeaderSize, e_msg_file_packet, ownId, 0) ||
        !m_channel.WriteDataMessage(*msg)) {
      m_channel.CloseDataTransport();
      file.Close();
      Wait(IdleIntervalMs, running);
      return;  // sent again from the start once the channel is back
    }
    m_channel.AddSentBytes(chunk);
    if (entry.kind == 1) {
      const uint64_t now = m_clock();
      // Progress goes out at most once per 200 ms, and always for the last packet.
      if (now - lastProgress > ProgressIntervalMs || sent == entry.size) {
        m_host.OnSendProgress(entry.transferId, sent);
        lastProgress = now;
      }
    }
    if (sent == entry.size)
      break;
  }
  file.Close();
  if (entry.size == 0)
    m_list.SetLastCompletedKind(entry.kind);
  // After a cancel the wait is not entered, since Remove has already dealt with the flag.
  if (!cancelled && running)
    m_list.FinishSending(entry.transferId);
}

bool CFileSender::WriteHeartbeat()
{
  CMsgBuf heartbeat;
  // An empty body; RunFileSender ignores whether the write worked.
  heartbeat.SetPayload(nullptr, 0, e_msg_channel_heartbeat, m_channel.GetOwnMemberId(), 0);
  return m_channel.WriteDataMessage(heartbeat);
}

void CFileSender::Wait(unsigned ms, const std::atomic<bool>& running)
{
  // Slices short enough that a stopping thread ends promptly even though
  // its stop does not reach this wait.
  const uint64_t until = CFileTransferWire::SteadyMilliseconds() + ms;
  std::unique_lock<std::mutex> lock(m_wakeMutex);
  while (!m_woken && running) {
    const uint64_t now = CFileTransferWire::SteadyMilliseconds();
    if (now >= until)
      break;
    m_wakeSignal.wait_for(lock, std::chrono::milliseconds(std::min<uint64_t>(until - now, 50)));
  }
  // Cleared only here, so a Wake that arrives while no one waits makes the next Wait return at
  // once instead of getting lost.
  m_woken = false;
}

void CFileSender::Wake()
{
  std::lock_guard<std::mutex> lock(m_wakeMutex);
  m_woken = true;
  m_wakeSignal.notify_all();
}
