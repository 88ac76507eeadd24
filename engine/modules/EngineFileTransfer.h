// The engine's file transfer: the sender on the data channel's send thread
// and the receiver fed by the data channel's receive thread, joined to the
// connection manager, the configuration and the file-sharing module.
//
// Folders are read from the configuration each time a file starts
// ("virtual_print_folder", "download_folder"), so a change made through
// the client takes effect with the next file. Progress and failures of
// shared files (kind 1) go to the file-sharing module when one exists: a
// received file that could not be stored, or that its sender, gone, never
// finished, is reported to it as failed, since the module asked for it and
// waits. The whiteboard hears of page images through the completion
// operation only.
#pragma once

#include <cstdint>
#include <functional>

#include <ptlib.h>

#include "ConnectionMgr.h"
#include "FileReceiver.h"
#include "FileSender.h"
#include "FileShare.h"
#include "ModuleSlot.h"

class CEngineFileTransfer : public CDataChannelSender,
                            public CFileChannel,
                            public CFileSenderHost,
                            public CFileReceiverHost
{
public:
  // The last byte of a received file arrived: kind, sender, transfer id,
  // whether the file was stored.
  typedef std::function<void(int32_t, uint32_t, uint32_t, bool)> CompletionHandler;

  CEngineFileTransfer(CConnectionMgr& connections, PConfig* config,
                      CModuleSlot<CFileShare>& fileShare, CompletionHandler onFileReceived);

  CFileSender& Sender() { return m_sender; }
  CFileReceiver& Receiver() { return m_receiver; }

  // Empties the send list; the file-sharing module hears that each of its
  // files did not complete. The file being sent stops before its next
  // packet.
  void DropFilesToSend();
  // Leaving the conference: no file of it reaches the next one, and a
  // file half received is dropped.
  void Reset();

  // --- CDataChannelSender (the data channel's send thread) -------------------
  void RunFileSender(const std::atomic<bool>& running) override { m_sender.RunFileSender(running); }

  // --- CFileChannel ----------------------------------------------------------
  uint32_t GetOwnMemberId() const override;
  bool WriteDataMessage(const CMsgBuf& msg) override;
  void CloseDataTransport() override;
  void AddSentBytes(uint32_t count) override;
  bool IsFileSendingEnabled() const override;
  void SetFileSendingEnabled(bool enabled) override;

  // --- CFileSenderHost / CFileReceiverHost -----------------------------------
  PString GetPrintFolder() override;
  int32_t GetFileIconIndex(const PString& path) override;
  void OnSendProgress(uint32_t transferId, uint32_t bytesSent) override;
  void OnSendFailed(const FileTransferInfo& entry) override;
  PString GetDownloadFolder() override;
  void OnReceiveProgress(uint32_t transferId, uint32_t bytesReceived) override;
  void OnFileReceived(int32_t kind, uint32_t senderId, uint32_t transferId, bool stored) override;
  void OnFileLost(int32_t kind, uint32_t senderId, uint32_t transferId) override;

private:
  void OnReceiveFailed(uint32_t transferId);

  CConnectionMgr& m_connections;
  PConfig* m_config;  // not owned
  CModuleSlot<CFileShare>& m_fileShare;
  CompletionHandler m_onFileReceived;
  CFileSender m_sender;
  CFileReceiver m_receiver;
};

// The system's small-icon index of a file (0 when the system has none).
int32_t SystemSmallIconIndex(const char* path);
