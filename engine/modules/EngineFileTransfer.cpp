/*
 * Connects the sender and receiver it owns to the connection manager and the file-sharing module.
 * Channel calls go straight to the connection manager on the data channel. Each transfer callback
 * reaches the file-sharing module only through a Use guard on its slot, and does nothing while the
 * slot is empty. Only kind 1 transfers produce failure reports, while the completion handler given
 * at construction hears of every file whose last byte arrived.
 */
#include "EngineFileTransfer.h"

#include "ConnectionMgr.h"
#include "KIVConnection.h"

// This object is both the sender's channel and its host. The receiver's grace for files of members
// who left is leftMemberFileGrace in milliseconds, copied once here, so a later change to the
// timings does not reach it.
CEngineFileTransfer::CEngineFileTransfer(CConnectionMgr& connections, PConfig* config,
                                         CModuleSlot<CFileShare>& fileShare,
                                         CompletionHandler onFileReceived)
  : m_connections(connections),
    m_config(config),
    m_fileShare(fileShare),
    m_onFileReceived(std::move(onFileReceived)),
    m_sender(*this, *this),
    m_receiver(*this, CFileReceiver::Clock(),
               static_cast<uint64_t>(connections.GetTimings().leftMemberFileGrace.GetMilliSeconds()))
{
}

void CEngineFileTransfer::DropFilesToSend()
{
  // Only shared files (kind 1) are reported as failed; dropped page images (kind 0) produce no
  // report.
  for (const FileTransferInfo& entry : m_sender.ClearFilesToSend())
    if (entry.kind == 1)
      OnSendFailed(entry);
}

void CEngineFileTransfer::Reset()
{
  DropFilesToSend();
  m_receiver.Abandon();
}

uint32_t CEngineFileTransfer::GetOwnMemberId() const
{
  return m_connections.GetOwnMemberId();
}

bool CEngineFileTransfer::WriteDataMessage(const CMsgBuf& msg)
{
  return m_connections.WriteChannelMessage(KIVDataChannel, msg);
}

void CEngineFileTransfer::CloseDataTransport()
{
  m_connections.CloseChannelTransport(KIVDataChannel);
}

void CEngineFileTransfer::AddSentBytes(uint32_t count)
{
  m_connections.AddSentBytes(count);
}

bool CEngineFileTransfer::IsFileSendingEnabled() const
{
  return m_connections.IsFileSendingEnabled();
}

void CEngineFileTransfer::SetFileSendingEnabled(bool enabled)
{
  m_connections.SetFileSendingEnabled(enabled);
}

PString CEngineFileTransfer::GetPrintFolder()
{
  // Without a configuration the folder is an empty string.
  return m_config != nullptr ? m_config->GetString("virtual_print_folder") : PString();
}

int32_t CEngineFileTransfer::GetFileIconIndex(const PString& path)
{
  return SystemSmallIconIndex(path);
}

void CEngineFileTransfer::OnSendProgress(uint32_t transferId, uint32_t bytesSent)
{
  CModuleSlot<CFileShare>::Use module(m_fileShare);
  if (module)
    module->OnSendProgress(static_cast<int>(transferId), static_cast<int>(bytesSent));
}

void CEngineFileTransfer::OnSendFailed(const FileTransferInfo& entry)
{
  CModuleSlot<CFileShare>::Use module(m_fileShare);
  if (module)
    module->OnTransferComplete(static_cast<int>(entry.transferId), false);
}

PString CEngineFileTransfer::GetDownloadFolder()
{
  return m_config != nullptr ? m_config->GetString("download_folder") : PString();
}

void CEngineFileTransfer::OnReceiveProgress(uint32_t transferId, uint32_t bytesReceived)
{
  CModuleSlot<CFileShare>::Use module(m_fileShare);
  if (module)
    module->OnReceiveProgress(static_cast<int>(transferId), static_cast<int>(bytesReceived));
}

void CEngineFileTransfer::OnFileReceived(int32_t kind, uint32_t senderId, uint32_t transferId,
                                         bool stored)
{
  // The failure report goes to the module before the handler runs, and the handler runs either
  // way: kind 1 stored calls only the handler, kind 1 unstored calls both, and kind 0 calls only
  // the handler.
  if (kind == 1 && !stored)
    OnReceiveFailed(transferId);
  if (m_onFileReceived)
    m_onFileReceived(kind, senderId, transferId, stored);
}

void CEngineFileTransfer::OnFileLost(int32_t kind, uint32_t /*senderId*/, uint32_t transferId)
{
  // A lost file never reaches the completion handler; only a lost shared file is reported, as
  // failed.
  if (kind == 1)
    OnReceiveFailed(transferId);
}

void CEngineFileTransfer::OnReceiveFailed(uint32_t transferId)
{
  CModuleSlot<CFileShare>::Use module(m_fileShare);
  if (module)
    module->OnTransferComplete(static_cast<int>(transferId), false);
}

#ifndef _WIN32
// Outside _WIN32 builds every path gets index 0.
int32_t SystemSmallIconIndex(const char* /*path*/)
{
  return 0;  // no shell to ask
}
#endif
