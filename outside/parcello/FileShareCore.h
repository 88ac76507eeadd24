// The file-sharing stand-in's window-free part: the files this member
// offers, the offers of other members with the state of their transfer,
// and the log of every call the module receives. The engine calls the
// module from its own threads; the window reads a snapshot after each
// change.
//
// A transfer runs: the offering member sends an offer to chosen members
// (CFileShareCallback::SendFileInformation); a member accepts it
// (CFileShareCallback::RequestFileTransfer with the transfer id first and
// the offering member second); the conference server allows the sender to
// go on (CFileShare::AllowFileTransfer with the transfer id), whose module
// hands the file to the engine (CFileShareCallback::SendFile); progress
// and completion come back through the module's operations.
//
// max_transfer_file_size (SetMaxTransferFileSize, bytes, 0 or less: none)
// bounds both the files this member offers and the offers it accepts: an
// offer above it is not asked for, so it is never sent here. A file asked
// for that does not arrive (the engine could not store it, or its sender
// left before it was whole) is reported with OnTransferComplete(id,
// false), the same operation that reports a file of this member's that
// could not be sent; the transfer ids of the two sides may meet, so the
// word goes to this member's own file while that one is on its way, else
// to the file asked for.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FileShare.h"
#include "FileShareCallback.h"

class CFileShareCore
{
public:
  enum State { Offered, Requested, Receiving, Received, Waiting, Sending, Sent, Failed, TooLarge };

  struct Row
  {
    uint32_t transferId = 0;
    uint32_t senderId = 0;
    bool outgoing = false;
    std::string name;      // the bare file name
    std::string from;      // the offering member's name (incoming)
    uint32_t size = 0;
    uint32_t done = 0;     // bytes sent or received
    State state = Offered;
  };

  CFileShareCore();

  // --- What the engine calls (any thread) ---------------------------------
  void SetLocalId(int memberId);
  void SetCallback(CFileShareCallback* callback);
  void AllowFileTransfer(int transferId);
  void OnFileInformation(const FileTransferInfo& info, const char* senderName);
  void OnSendProgress(int transferId, int bytesSent);
  void OnReceiveProgress(int transferId, int bytesReceived);
  void OnTransferComplete(int transferId, bool success);
  void SetDownloadFolder(const char* folder);
  void SetMaxTransferFileSize(int size);
  void SetOperateRight(bool granted);

  // --- What the user does (window thread) -----------------------------------
  // Offers a file (path, size) to every other member; false when there is
  // nobody to offer it to, it is above the size limit, or no callback is set.
  bool OfferFile(const std::string& path, uint32_t size, const std::string& bareName);
  // Asks for the offered file of that row; false when it is not an offer
  // or it is above the size limit (the row then shows that).
  bool Accept(size_t row);

  // --- What the window shows -------------------------------------------------
  std::vector<Row> GetRows() const;
  std::vector<std::string> GetLog() const;
  static std::string Describe(const Row& row);
  std::string GetDownloadFolder() const;

private:
  void Log(const std::string& line);  // mutex held
  Row* Find(uint32_t transferId, bool outgoing);  // mutex held

  mutable std::mutex m_mutex;  // guards everything below
  int m_localId;
  CFileShareCallback* m_callback;
  std::string m_downloadFolder;
  int m_maxSize;
  bool m_operateRight;
  uint32_t m_nextId;
  std::map<uint32_t, std::string> m_offeredPaths;  // transfer id -> path
  std::vector<Row> m_rows;
  std::vector<std::string> m_log;
};
