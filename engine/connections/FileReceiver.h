// The file receiver: stores the file another member sends on the data
// channel, fed by the start-message and packet handlers on the data
// channel's receive thread.
//
// A file is written under a temporary name in its target folder and gets
// its own name only once its last byte has arrived, so a half file never
// carries a real name: a file that does not arrive whole (a new start
// message, the channel or the conference lost) is deleted. The name a
// member sent is confined to its last component; a page image (kind 0) is
// stored in the sub-folder of its sender's user id in the virtual print
// folder, a shared file (any other kind) in the download folder. Either
// replaces a file of the same name there, in one rename, so the stored
// file holds exactly the received bytes and the module that offered it
// knows it by the name it offered. A file is refused (counted, not
// written) when its name cannot be confined, its folder is not set, its
// announced size is above the configured limit, or its sender differs
// from the member who sent the start message.
//
// Once the count reaches the announced size the file is complete, stored
// or not, and its sender hears so: its queue waits for that word before
// the next file. Only a stored file is reported to the modules (progress,
// the whiteboard's refresh), so that nothing that is not on the disk looks
// as if it arrived.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <ptlib.h>

#include "FileTransferInfo.h"

class CFileReceiverHost
{
public:
  virtual ~CFileReceiverHost() {}
  virtual PString GetPrintFolder() = 0;
  virtual PString GetDownloadFolder() = 0;
  // max_transfer_file_size in bytes; 0 sets no limit.
  virtual uint32_t GetMaxTransferFileSize() = 0;
  // Kind 1, while the file is being stored: about every 200 ms, and once at
  // the end when it was stored.
  virtual void OnReceiveProgress(uint32_t transferId, uint32_t bytesReceived) = 0;
  // The last byte of a file has arrived; stored says whether the file is on
  // the disk now.
  virtual void OnFileReceived(int32_t kind, uint32_t senderId, uint32_t transferId,
                              bool stored) = 0;
};

class CFileReceiver
{
public:
  typedef std::function<uint64_t()> Clock;  // milliseconds, never going back

  static constexpr unsigned ProgressIntervalMs = 201;
  // Temporary names tried before a file is refused.
  static constexpr int MaxTemporaryNameTries = 1000;

  explicit CFileReceiver(CFileReceiverHost& host, Clock clock = Clock());
  ~CFileReceiver();

  // A start message: the file before it, if unfinished, is dropped. True
  // when the output file was opened (a 0-byte file completes at once).
  bool StartReceivedFile(const FileTransferInfo& info, uint32_t envelopeSenderId);
  // True when the packet belongs to the file being received.
  bool WriteReceivedPacket(uint32_t transferId, uint32_t senderId, size_t length,
                           const void* data);
  // Drops an unfinished file (leaving the conference, closing the engine).
  void Abandon();

  bool IsReceiving() const;
  // Where the last completed file was stored (empty when it was refused).
  PString GetLastStoredPath() const;

private:
  void DropOutput();      // mutex held
  void FinishFile();      // mutex held
  bool StoreFile();       // mutex held; true when stored
  void Reset();           // mutex held

  CFileReceiverHost& m_host;
  Clock m_clock;
  mutable PMutex m_mutex;  // guards everything below
  FileTransferInfo m_current;  // all zeros when idle
  bool m_active;
  PFile m_file;
  PString m_folder;      // with its trailing separator
  std::string m_name;    // confined name
  PFilePath m_tempPath;
  uint32_t m_received;
  bool m_progressClockStarted;
  uint64_t m_lastProgress;
  PString m_lastStoredPath;
};
