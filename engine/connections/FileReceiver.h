// The file receiver: stores the files other members send on the data
// channel, fed by the start-message and packet handlers on the data
// channel's receive thread.
//
// One file is in progress per sending member, keyed by the member id on
// the envelope of its start message, which is also the one its packets
// carry: a server may pass the data channels of several members on as they
// come, interleaving their files. A new start from the same member ends
// that member's unfinished file (its sender starts a file again after a
// broken channel); a start from another member leaves it alone.
//
// A member who leaves may have written its last packets just before: the
// member list comes on the signal channel, the file on the data channel,
// and nothing orders the two. Its unfinished file is therefore kept: it is
// stored and confirmed as any other when its last byte arrives, and
// dropped only by a new start from the same id, by this terminal leaving,
// or once no packet of it has come for the grace time (a look every
// dispatcher round does that).
//
// A file is written under a temporary name in its target folder and gets
// its own name only once its last byte has arrived, so a half file never
// carries a real name: a file that does not arrive whole (a new start of
// its member, its member gone, the channel or the conference lost) is
// deleted. The name a member sent is confined to its last component; a
// page image (kind 0) is stored in the sub-folder of its sender's user id
// in the virtual print folder, a shared file (any other kind) in the
// download folder. Either replaces a file of the same name there, in one
// rename, so the stored file holds exactly the received bytes and the
// module that offered it knows it by the name it offered. A file is
// refused (counted, not written) when its name cannot be confined or its
// folder is not set. The size of a shared file is not held against
// max_transfer_file_size here: that limit is the file-sharing module's,
// which applies it when it accepts an offer, and a file it asked for is
// stored whatever its size.
//
// Once the count reaches the announced size the file is complete, stored
// or not, and the host hears which. Only a stored file is reported to the
// modules as arrived (progress, the whiteboard's refresh, the word to its
// sender for a shared file), so that nothing that is not on the disk looks
// as if it arrived.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <ptlib.h>

#include "FileTransferInfo.h"

class CFileReceiverHost
{
public:
  virtual ~CFileReceiverHost() {}
  virtual PString GetPrintFolder() = 0;
  virtual PString GetDownloadFolder() = 0;
  // Kind 1, while the file is being stored: about every 200 ms, and once at
  // the end when it was stored.
  virtual void OnReceiveProgress(uint32_t transferId, uint32_t bytesReceived) = 0;
  // The last byte of a file has arrived; stored says whether the file is on
  // the disk now.
  virtual void OnFileReceived(int32_t kind, uint32_t senderId, uint32_t transferId,
                              bool stored) = 0;
  // The unfinished file of a member who left was dropped: nothing more of
  // it came for the grace time.
  virtual void OnFileLost(int32_t kind, uint32_t senderId, uint32_t transferId) = 0;
};

class CFileReceiver
{
public:
  typedef std::function<uint64_t()> Clock;  // milliseconds, never going back

  static constexpr unsigned ProgressIntervalMs = 201;
  // Temporary names tried before a file is refused.
  static constexpr int MaxTemporaryNameTries = 1000;
  // Files in progress at once: one per member, and a conference has no
  // more members than user ids.
  static constexpr size_t MaxFilesInProgress = 65536;

  // leftMemberGraceMs: how long the file of a member who left is waited
  // for after its last packet (ConnectionTimings::leftMemberFileGrace).
  explicit CFileReceiver(CFileReceiverHost& host, Clock clock = Clock(),
                         uint64_t leftMemberGraceMs = DefaultLeftMemberGraceMs());
  static uint64_t DefaultLeftMemberGraceMs();
  ~CFileReceiver();

  // A start message of the member on its envelope: that member's file
  // before it, if unfinished, is dropped. True when the output file was
  // opened (a 0-byte file completes at once).
  bool StartReceivedFile(const FileTransferInfo& info, uint32_t envelopeSenderId);
  // True when the packet belongs to the file its sender is sending.
  bool WriteReceivedPacket(uint32_t transferId, uint32_t senderId, size_t length,
                           const void* data);
  // The member left (message processor): its unfinished file is waited for
  // until the grace time after its last packet.
  void SenderLeft(uint32_t senderId);
  // Drops the files of members who left whose grace time has run out
  // (message processor, every round).
  void DropFilesOfLeftMembers();
  // Drops every unfinished file (leaving the conference, closing the engine).
  void Abandon();

  bool IsReceiving() const;
  // Where the last completed file was stored (empty when it was refused).
  PString GetLastStoredPath() const;

private:
  struct Incoming
  {
    FileTransferInfo info;  // its sender id is the key's
    PFile file;
    PString folder;      // with its trailing separator
    std::string name;    // confined name
    PFilePath tempPath;
    uint32_t received = 0;
    bool senderLeft = false;
    uint64_t lastPacketAt = 0;  // the clock's, at its start or last packet
  };
  typedef std::map<uint32_t, std::unique_ptr<Incoming>> Files;

  // All with the mutex held.
  const char* OpenOutput(Incoming& in);  // the reason of a refusal, or null
  void FinishFile(Files::iterator it);   // erases it
  bool StoreFile(Incoming& in);          // true when stored
  static void DropOutput(Incoming& in);

  CFileReceiverHost& m_host;
  Clock m_clock;
  const uint64_t m_leftMemberGraceMs;
  mutable PMutex m_mutex;  // guards everything below
  Files m_files;           // by sending member
  bool m_progressClockStarted;  // one report time for all files
  uint64_t m_lastProgress;
  PString m_lastStoredPath;
};
