/*
 * Stores files that other members send. StartReceivedFile opens a temporary file for each sending
 * member, and WriteReceivedPacket appends the member's packets and counts their bytes. When the
 * count reaches the announced size, FinishFile renames the file to its confined name and tells the
 * host. All state sits in m_files under m_mutex, and the private helpers run with it held.
 * DropFilesOfLeftMembers and Abandon delete the temporary files of files that will not be
 * finished, and the destructor runs Abandon.
 */
#include "FileReceiver.h"

#include <algorithm>
#include <cstring>

#include "ConnectionTimings.h"
#include "FileTransferWire.h"

uint64_t CFileReceiver::DefaultLeftMemberGraceMs()
{
  // The default grace comes from a default ConnectionTimings, so both places share one value:
  // 120000 ms.
  return static_cast<uint64_t>(ConnectionTimings().leftMemberFileGrace.GetMilliSeconds());
}

// An empty clock falls back to the steady millisecond clock.
CFileReceiver::CFileReceiver(CFileReceiverHost& host, Clock clock, uint64_t leftMemberGraceMs)
  : m_host(host),
    m_clock(clock ? clock : Clock(&CFileTransferWire::SteadyMilliseconds)),
    m_leftMemberGraceMs(leftMemberGraceMs),
    m_progressClockStarted(false),
    m_lastProgress(0)
{
}

CFileReceiver::~CFileReceiver()
{
  Abandon();
}

bool CFileReceiver::StartReceivedFile(const FileTransferInfo& info, uint32_t envelopeSenderId)
{
  PWaitAndSignal lock(m_mutex);
  // A second start from the same member closes and deletes the old temporary file. The cap is
  // checked only for a member not yet in the map, so a restart is accepted even when the map is
  // full.
  Files::iterator it = m_files.find(envelopeSenderId);
  if (it != m_files.end()) {
    DropOutput(*it->second);
    m_files.erase(it);
  }
  else if (m_files.size() >= MaxFilesInProgress) {
    PTRACE(2, "File transfer: file of member " << envelopeSenderId << " ignored: "
              << m_files.size() << " files are in progress");
    return false;
  }

  std::unique_ptr<Incoming> in(new Incoming);
  in->info = info;
  // The name is forced to end inside its fixed array before traces and confinement read it.
  in->info.name[FileTransferInfo::kNameSize - 1] = '\0';
  // A member that queued the file in an earlier conference names the id it
  // had there; its packets carry the id it has now, the envelope's.
  if (info.senderId != envelopeSenderId)
    PTRACE(2, "File transfer: file " << in->info.name << " of member " << envelopeSenderId
              << " names sender " << info.senderId << ", taken as the member's own");
  in->info.senderId = envelopeSenderId;
  // The grace time counts from the start, so a file that never gets a packet can still be dropped.
  in->lastPacketAt = m_clock();

  const char* refusal = OpenOutput(*in);
  // A refused file is still entered, so its packets are counted and its completion is reported as
  // not stored. A path left by a failed exclusive open names a file that already existed, so it is
  // cleared and DropOutput will not delete that file.
  if (refusal != nullptr) {
    PTRACE(2, "File transfer: file " << in->info.name << " of member " << envelopeSenderId
              << " (transfer " << info.transferId << ", " << info.size
              << " bytes) refused: " << refusal);
    in->tempPath = PFilePath();
  }

  const bool opened = in->file.IsOpen();
  it = m_files.emplace(envelopeSenderId, std::move(in)).first;
  // A zero-size file completes at once, and the host hears whether it was stored.
  if (info.size == 0)
    FinishFile(it);
  return opened;
}

const char* CFileReceiver::OpenOutput(Incoming& in)
{
  const FileTransferInfo& info = in.info;
  if (!CFileTransferWire::ConfineReceivedName(info.name, in.name))
    return "its name cannot be stored";
  PString folder = info.kind == 0 ? m_host.GetPrintFolder() : m_host.GetDownloadFolder();
  if (folder.IsEmpty())
    return "no folder is set for it";
  // A page image goes in a sub-folder named by the low 16 bits of the sender id: sender 0x00012345
  // gives "9029".
  if (info.kind == 0)
    folder = CFileTransferWire::FolderPrefix(folder) + PString(static_cast<unsigned>(info.senderId & 0xFFFF));
  if (!PDirectory::Create(folder))
    return "its folder cannot be created";

  in.folder = CFileTransferWire::FolderPrefix(folder);
  // Up to 1000 names are tried, with an exclusive create so an existing file is never overwritten.
  // Transfer 0x1f from sender 7 first tries "~kiv0000001f_00000007_0.part", then the same name
  // ending in _1.
  for (int n = 0; n < MaxTemporaryNameTries && !in.file.IsOpen(); ++n) {
    in.tempPath = PFilePath(in.folder + psprintf("~kiv%08x_%08x_%d.part", info.transferId,
                                                 info.senderId, n));
    in.file.Open(in.tempPath, PFile::WriteOnly, PFile::Create | PFile::Exclusive);
  }
  if (!in.file.IsOpen())
    return "its temporary file cannot be created";
  return nullptr;
}

bool CFileReceiver::WriteReceivedPacket(uint32_t transferId, uint32_t senderId, size_t length,
                                        const void* data)
{
  PWaitAndSignal lock(m_mutex);
  Files::iterator it = m_files.find(senderId);
  // A packet without an entry, or with another transfer id (say of a replaced file), is rejected.
  if (it == m_files.end() || transferId != it->second->info.transferId)
    return false;
  Incoming& in = *it->second;
  in.lastPacketAt = m_clock();

  // With size 1000, 900 received and a 300-byte packet, the remaining count is 100. The file is
  // dropped, only 100 bytes are counted, and the file then completes as not stored.
  const uint32_t remaining = in.info.size - in.received;
  if (length > remaining) {
    // More than announced: what is written cannot be the file.
    PTRACE(2, "File transfer: transfer " << transferId << " of member " << senderId
              << " overran its size, file dropped");
    DropOutput(in);
    length = remaining;
  }
  // A failed write drops the output, but counting goes on, so the file still completes and is
  // reported as not stored.
  if (in.file.IsOpen() && length != 0 &&
      !in.file.Write(data, static_cast<PINDEX>(length))) {
    PTRACE(2, "File transfer: cannot write " << in.tempPath << ", file dropped");
    DropOutput(in);
  }
  in.received += static_cast<uint32_t>(length);

  if (in.received >= in.info.size) {
    FinishFile(it);
    return true;
  }
  // Progress only of a file being stored: one refused or dropped must not
  // look as if it arrived.
  if (in.info.kind == 1 && in.file.IsOpen()) {
    const uint64_t now = m_clock();
    // One report clock is shared by all files. It starts at the first qualifying packet, and a
    // report goes out once 201 ms or more have passed.
    if (!m_progressClockStarted) {
      m_progressClockStarted = true;
      m_lastProgress = now;
    }
    if (now - m_lastProgress >= ProgressIntervalMs) {
      m_host.OnReceiveProgress(transferId, in.received);
      m_lastProgress = now;
    }
  }
  return true;
}

void CFileReceiver::SenderLeft(uint32_t senderId)
{
  PWaitAndSignal lock(m_mutex);
  Files::iterator it = m_files.find(senderId);
  // The call is ignored for an unknown member or one already marked as left.
  if (it == m_files.end() || it->second->senderLeft)
    return;
  PTRACE(2, "File transfer: member " << senderId << " left, the rest of its file "
            << it->second->info.name << " may still be on its way");
  it->second->senderLeft = true;
}

void CFileReceiver::DropFilesOfLeftMembers()
{
  PWaitAndSignal lock(m_mutex);
  const uint64_t now = m_clock();
  for (Files::iterator it = m_files.begin(); it != m_files.end();) {
    Incoming& in = *it->second;
    // With a grace of 120000 ms and the last packet at 10000, the file is kept at 129999 and
    // dropped at 130000.
    if (!in.senderLeft || now - in.lastPacketAt < m_leftMemberGraceMs) {
      ++it;
      continue;
    }
    PTRACE(2, "File transfer: file " << in.info.name << " of member " << it->first
              << ", who left, had no packet for " << (now - in.lastPacketAt)
              << " ms (" << in.received << " of " << in.info.size << " bytes), dropped");
    DropOutput(in);
    // The info is copied because erasing the entry destroys it. The host is called with the mutex
    // still held.
    const FileTransferInfo lost = in.info;
    it = m_files.erase(it);
    m_host.OnFileLost(lost.kind, lost.senderId, lost.transferId);
  }
}

void CFileReceiver::Abandon()
{
  PWaitAndSignal lock(m_mutex);
  for (auto& entry : m_files)
    DropOutput(*entry.second);
  m_files.clear();
}

bool CFileReceiver::IsReceiving() const
{
  PWaitAndSignal lock(m_mutex);
  return !m_files.empty();
}

PString CFileReceiver::GetLastStoredPath() const
{
  PWaitAndSignal lock(m_mutex);
  return m_lastStoredPath;
}

// The entry stays in place: later packets are counted but no longer written.
void CFileReceiver::DropOutput(Incoming& in)
{
  if (in.file.IsOpen())
    in.file.Close();
  if (!in.tempPath.IsEmpty())
    PFile::Remove(in.tempPath);
  in.tempPath = PFilePath();
}

bool CFileReceiver::StoreFile(Incoming& in)
{
  // The path is cleared first, so a refused or failed file leaves it empty.
  m_lastStoredPath = PString();
  if (!in.file.IsOpen()) {
    DropOutput(in);
    return false;
  }
  in.file.Close();
  // The whiteboard reads a page image by its fixed name, and the
  // file-sharing module knows a shared file by the name it offered: both
  // take the place of an older file of that name.
  if (!PFile::Rename(in.tempPath, PString(in.name), true)) {
    PTRACE(2, "File transfer: cannot give " << in.tempPath << " the name " << in.name.c_str());
    DropOutput(in);
    return false;
  }
  m_lastStoredPath = in.folder + in.name.c_str();
  in.tempPath = PFilePath();
  return true;
}

void CFileReceiver::FinishFile(Files::iterator it)
{
  // The entry is taken out of the map before the host hears of it. "done" stays valid while in
  // lives.
  std::unique_ptr<Incoming> in = std::move(it->second);
  m_files.erase(it);
  const FileTransferInfo& done = in->info;
  const bool stored = StoreFile(*in);
  if (!stored) {
    PTRACE(2, "File transfer: file " << done.name << " of member " << done.senderId
              << " (transfer " << done.transferId << ") was not stored");
  }
  else if (done.kind == 1) {
    // The final report also restarts the shared interval.
    m_progressClockStarted = true;
    m_lastProgress = m_clock();
    m_host.OnReceiveProgress(done.transferId, in->received);
  }
  m_host.OnFileReceived(done.kind, done.senderId, done.transferId, stored);
}
