#include "FileReceiver.h"

#include <algorithm>
#include <cstring>

#include "FileTransferWire.h"

CFileReceiver::CFileReceiver(CFileReceiverHost& host, Clock clock)
  : m_host(host),
    m_clock(clock ? clock : Clock(&CFileTransferWire::SteadyMilliseconds)),
    m_active(false),
    m_received(0),
    m_progressClockStarted(false),
    m_lastProgress(0)
{
  memset(&m_current, 0, sizeof(m_current));
}

CFileReceiver::~CFileReceiver()
{
  PWaitAndSignal lock(m_mutex);
  DropOutput();
}

bool CFileReceiver::StartReceivedFile(const FileTransferInfo& info, uint32_t envelopeSenderId)
{
  PWaitAndSignal lock(m_mutex);
  DropOutput();
  Reset();
  m_current = info;
  m_current.name[FileTransferInfo::kNameSize - 1] = '\0';
  m_active = true;

  const char* refusal = nullptr;
  PString folder;
  const uint32_t limit = m_host.GetMaxTransferFileSize();
  if (info.senderId != envelopeSenderId)
    refusal = "its sender is not the member who announced it";
  else if (!CFileTransferWire::ConfineReceivedName(m_current.name, m_name))
    refusal = "its name cannot be stored";
  else if (limit != 0 && info.size > limit)
    refusal = "it is larger than max_transfer_file_size";
  else {
    folder = info.kind == 0 ? m_host.GetPrintFolder() : m_host.GetDownloadFolder();
    if (folder.IsEmpty())
      refusal = "no folder is set for it";
    else if (info.kind == 0)
      folder = CFileTransferWire::FolderPrefix(folder) + PString(static_cast<unsigned>(info.senderId & 0xFFFF));
    if (refusal == nullptr && !PDirectory::Create(folder))
      refusal = "its folder cannot be created";
  }

  if (refusal == nullptr) {
    m_folder = CFileTransferWire::FolderPrefix(folder);
    for (int n = 0; n < MaxTemporaryNameTries && !m_file.IsOpen(); ++n) {
      m_tempPath = PFilePath(m_folder + psprintf("~kiv%08x_%08x_%d.part", info.transferId,
                                                 info.senderId, n));
      m_file.Open(m_tempPath, PFile::WriteOnly, PFile::Create | PFile::Exclusive);
    }
    if (!m_file.IsOpen())
      refusal = "its temporary file cannot be created";
  }
  if (refusal != nullptr) {
    PTRACE(2, "File transfer: file " << m_current.name << " of member " << info.senderId
              << " (transfer " << info.transferId << ", " << info.size
              << " bytes) refused: " << refusal);
    m_tempPath = PFilePath();
  }

  const bool opened = m_file.IsOpen();
  if (info.size == 0)
    FinishFile();
  return opened;
}

bool CFileReceiver::WriteReceivedPacket(uint32_t transferId, uint32_t senderId, size_t length,
                                        const void* data)
{
  PWaitAndSignal lock(m_mutex);
  if (!m_active || transferId != m_current.transferId || senderId != m_current.senderId)
    return false;

  const uint32_t remaining = m_current.size - m_received;
  if (length > remaining) {
    // More than announced: what is written cannot be the file.
    PTRACE(2, "File transfer: transfer " << transferId << " overran its size, file dropped");
    DropOutput();
    length = remaining;
  }
  if (m_file.IsOpen() && length != 0 &&
      !m_file.Write(data, static_cast<PINDEX>(length))) {
    PTRACE(2, "File transfer: cannot write " << m_tempPath << ", file dropped");
    DropOutput();
  }
  m_received += static_cast<uint32_t>(length);

  if (m_received >= m_current.size) {
    FinishFile();
    return true;
  }
  // Progress only of a file being stored: one refused or dropped must not
  // look as if it arrived.
  if (m_current.kind == 1 && m_file.IsOpen()) {
    const uint64_t now = m_clock();
    if (!m_progressClockStarted) {
      m_progressClockStarted = true;
      m_lastProgress = now;
    }
    if (now - m_lastProgress >= ProgressIntervalMs) {
      m_host.OnReceiveProgress(transferId, m_received);
      m_lastProgress = now;
    }
  }
  return true;
}

void CFileReceiver::Abandon()
{
  PWaitAndSignal lock(m_mutex);
  DropOutput();
  Reset();
}

bool CFileReceiver::IsReceiving() const
{
  PWaitAndSignal lock(m_mutex);
  return m_active;
}

PString CFileReceiver::GetLastStoredPath() const
{
  PWaitAndSignal lock(m_mutex);
  return m_lastStoredPath;
}

void CFileReceiver::DropOutput()
{
  if (m_file.IsOpen())
    m_file.Close();
  if (!m_tempPath.IsEmpty())
    PFile::Remove(m_tempPath);
  m_tempPath = PFilePath();
}

void CFileReceiver::Reset()
{
  memset(&m_current, 0, sizeof(m_current));
  m_active = false;
  m_received = 0;
  m_folder = PString();
  m_name.clear();
}

bool CFileReceiver::StoreFile()
{
  m_lastStoredPath = PString();
  if (!m_file.IsOpen()) {
    DropOutput();
    return false;
  }
  m_file.Close();
  // The whiteboard reads a page image by its fixed name, and the
  // file-sharing module knows a shared file by the name it offered: both
  // take the place of an older file of that name.
  if (!PFile::Rename(m_tempPath, PString(m_name), true)) {
    PTRACE(2, "File transfer: cannot give " << m_tempPath << " the name " << m_name.c_str());
    DropOutput();
    return false;
  }
  m_lastStoredPath = m_folder + m_name.c_str();
  m_tempPath = PFilePath();
  return true;
}

void CFileReceiver::FinishFile()
{
  const FileTransferInfo done = m_current;
  const uint32_t received = m_received;
  const bool stored = StoreFile();
  Reset();
  if (!stored) {
    PTRACE(2, "File transfer: file " << done.name << " of member " << done.senderId
              << " (transfer " << done.transferId << ") was not stored: confirmed to its sender,"
              << " the modules are not told");
  }
  else if (done.kind == 1) {
    m_progressClockStarted = true;
    m_lastProgress = m_clock();
    m_host.OnReceiveProgress(done.transferId, received);
  }
  m_host.OnFileReceived(done.kind, done.senderId, done.transferId, stored);
}
