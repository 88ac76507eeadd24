// The files waiting to be sent on the data channel, in the order they were
// added, and the file-sending-enabled flag that makes the sender wait for
// the receiving side's completion of the file it sent last.
//
// The flag itself lives with the data channel (reopening the channel sets
// it, so that a file interrupted by a failed write is sent again); the list
// changes it only under its own mutex, together with the entries, so that
// a cancel and the sender's end of a file cannot cross.
#pragma once

#include <cstdint>
#include <list>

#include <ptlib.h>

#include "FileTransferInfo.h"

class CFileSendingFlag
{
public:
  virtual ~CFileSendingFlag() {}
  virtual bool IsFileSendingEnabled() const = 0;
  virtual void SetFileSendingEnabled(bool enabled) = 0;
};

class CFileSendList
{
public:
  explicit CFileSendList(CFileSendingFlag& flag);

  // Appends an entry: the path cut to 259 bytes, icon index 0, size 0.
  void Add(uint32_t transferId, int32_t kind, const char* path, uint32_t senderId);
  // Removes the first entry with this id. Removing the head entry while the
  // sender waits for its completion lets the sender go on with the next.
  bool Remove(uint32_t transferId);
  // The receiving side confirmed a file: removes the head when it has this
  // id (true) and then enables sending; a word for any other file changes
  // nothing. lastKind gets the kind of the last file the sender finished
  // reading.
  bool CompleteFront(uint32_t transferId, int32_t* lastKind);
  // Empties the list (leaving a conference: its files never reach the next
  // one) and enables sending; hands out the entries it dropped.
  std::list<FileTransferInfo> Clear();

  // The sender's side. A copy of the head entry while sending is enabled
  // and the list is not empty.
  bool PeekHead(FileTransferInfo& entry) const;
  bool Contains(uint32_t transferId) const;
  // The sender read the last byte of a file of this kind.
  void SetLastCompletedKind(int32_t kind);
  // The sender has written a whole file: unless it was cancelled meanwhile
  // (false), sending waits for its completion.
  bool FinishSending(uint32_t transferId);
  size_t GetCount() const;

private:
  CFileSendingFlag& m_flag;
  mutable PMutex m_mutex;  // guards the entries, the kind and changes of the flag
  std::list<FileTransferInfo> m_entries;
  int32_t m_lastCompletedKind;
};
