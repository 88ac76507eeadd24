// The engine's file transfer: the sender on the data channel's send thread
// and the receiver the data-activity handlers feed, made with the engine.
#include "KIVProtocolImpl.h"

#include "EngineFileTransfer.h"

void CKIVProtocolImpl::CreateFileTransfer()
{
  // The completion handler captures this protocol object and forwards each completed file to its
  // OnFileReceived, so the transfer must be destroyed before this object is.
  m_pFileTransfer = new CEngineFileTransfer(
      *m_pConnectionMgr, m_pConfig, m_pFileShare,
      [this](int32_t kind, uint32_t senderId, uint32_t transferId, bool stored) {
        OnFileReceived(kind, senderId, transferId, stored);
      });
  // Registering it with the connection manager is what lets the data channel's send thread call
  // RunFileSender.
  m_pConnectionMgr->SetDataChannelSender(m_pFileTransfer);
}

void CKIVProtocolImpl::DestroyFileTransfer()
{
  delete m_pFileTransfer;
  // Every other call in this file dereferences the pointer without a check, so none may run
  // between DestroyFileTransfer and the next CreateFileTransfer.
  m_pFileTransfer = nullptr;
}

void CKIVProtocolImpl::StopSendingFiles()
{
  m_pFileTransfer->DropFilesToSend();
}

void CKIVProtocolImpl::ResetFileTransfer()
{
  m_pFileTransfer->Reset();
}

void CKIVProtocolImpl::FileSenderLeft(uint32_t memberId)
{
  m_pFileTransfer->Receiver().SenderLeft(memberId);
}

void CKIVProtocolImpl::DropFilesOfLeftMembers()
{
  m_pFileTransfer->Receiver().DropFilesOfLeftMembers();
}

bool CKIVProtocolImpl::StartReceivedFile(const FileTransferInfo& info, uint32_t envelopeSenderId)
{
  return m_pFileTransfer->Receiver().StartReceivedFile(info, envelopeSenderId);
}

bool CKIVProtocolImpl::WriteReceivedPacket(uint32_t transferId, uint32_t senderId, size_t length,
                                           const void* data)
{
  return m_pFileTransfer->Receiver().WriteReceivedPacket(transferId, senderId, length, data);
}

bool CKIVProtocolImpl::CompleteFrontFile(uint32_t transferId, int32_t* lastKind)
{
  // Unlike the calls above, this one goes to the sender, not the receiver.
  return m_pFileTransfer->Sender().CompleteFrontFile(transferId, lastKind);
}
