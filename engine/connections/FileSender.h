// The file sender: run by the data channel's send thread, it sends the file
// at the head of the send list as a start message and packets of at most
// 876 data bytes, then waits for the receiving side's completion before it
// starts the next file. While there is nothing to send it writes a channel
// heartbeat once a second.
//
// A file is read from the folder it was queued from: a whiteboard page image
// (kind 0) from the sub-folder of the own user id in the virtual print
// folder, a shared file (kind 1) from the path the module gave. A file that
// cannot be opened leaves the list. A failed write closes the data
// channel's transport; the channel's receive thread reopens it, which
// enables sending again, and the file is sent once more from its start.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include <ptlib.h>

#include "FileSendList.h"

class CMsgBuf;

// The data channel as the sender sees it.
class CFileChannel : public CFileSendingFlag
{
public:
  virtual uint32_t GetOwnMemberId() const = 0;
  // One message written directly on the data channel; false when the
  // channel is not open or the write failed.
  virtual bool WriteDataMessage(const CMsgBuf& msg) = 0;
  // Makes the receive thread reopen the channel.
  virtual void CloseDataTransport() = 0;
  virtual void AddSentBytes(uint32_t count) = 0;
};

// What the sender asks of, and reports to, the engine. Called on the data
// channel's send thread.
class CFileSenderHost
{
public:
  virtual ~CFileSenderHost() {}
  // virtual_print_folder (page images are read below it).
  virtual PString GetPrintFolder() = 0;
  // The system's small-icon index of a file to be shared (0 when unknown).
  virtual int32_t GetFileIconIndex(const PString& path) = 0;
  // A shared file (kind 1) is on its way: bytes sent so far.
  virtual void OnSendProgress(uint32_t transferId, uint32_t bytesSent) = 0;
  // A file to send could not be opened and left the list.
  virtual void OnSendFailed(const FileTransferInfo& entry) = 0;
};

class CFileSender
{
public:
  typedef std::function<uint64_t()> Clock;  // milliseconds, never going back

  static constexpr unsigned IdleIntervalMs = 1000;
  static constexpr unsigned ProgressIntervalMs = 200;

  CFileSender(CFileChannel& channel, CFileSenderHost& host, Clock clock = Clock());

  CFileSendList& GetSendList() { return m_list; }

  // Operations of the engine (module threads, message processor): they
  // also wake a sender that waits.
  void AddFileToSend(uint32_t transferId, int32_t kind, const char* path);
  bool RemoveFileToSend(uint32_t transferId);
  bool CompleteFrontFile(uint32_t transferId, int32_t* lastKind);
  // Hands out the files dropped, which never complete.
  std::list<FileTransferInfo> ClearFilesToSend();

  // The data channel's send thread: returns once running is cleared.
  void RunFileSender(const std::atomic<bool>& running);

  // The path a page image of the own user id is read from: print folder,
  // user id, then the bare file name (nothing of the name may climb out).
  static PString PageImagePath(const PString& printFolder, uint32_t memberId, const char* name);
  // The part of a path after its last folder separator.
  static PString BareFileName(const char* path);

private:
  void SendFile(FileTransferInfo entry, const std::atomic<bool>& running);
  bool OpenFile(FileTransferInfo& entry, PFile& file, PString& wireName);
  bool WriteHeartbeat();
  // Waits up to ms, or until the list changes or running is cleared.
  void Wait(unsigned ms, const std::atomic<bool>& running);
  void Wake();

  CFileChannel& m_channel;
  CFileSenderHost& m_host;
  Clock m_clock;
  CFileSendList m_list;

  std::mutex m_wakeMutex;  // guards m_woken
  std::condition_variable m_wakeSignal;
  bool m_woken;
};
