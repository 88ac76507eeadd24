// Data-activity event handlers: file transfers, media-playback actions, the
// data tab, scroll positions, data-operation rights and the terminals'
// network figures. Run by the dispatcher on the message processor's thread,
// except the start of a file transfer, a file packet and a media-playback
// action, which the receipt hook hands over at once on the receive thread
// of the channel that carried them.
//
// NOT BUILT YET. Until these handlers are written each of them drops its
// message (a file-transfer start has already been logged by the receipt
// hook, every other message by the dispatcher).
#include "KIVProtocolImpl.h"

// Receive threads.
void CKIVProtocolImpl::HandleStartFileTransferMessage(const CMsgBuf& /*msg*/)
{
}

// Data channel's receive thread: a file packet for the file receiver.
void CKIVProtocolImpl::HandleFilePacketMessage(const CMsgBuf& /*msg*/)
{
}

// Receive threads: a media-playback action for the media-playback module.
void CKIVProtocolImpl::HandleFFPlayActionMessage(const CMsgBuf& /*msg*/)
{
}

void CKIVProtocolImpl::HandleCompleteFileTransferMessage(const CMsgBuf& /*msg*/)
{
}

void CKIVProtocolImpl::HandleFileInformationMessage(const CMsgBuf& /*msg*/)
{
}

void CKIVProtocolImpl::HandleAllowFileTransferMessage(const CMsgBuf& /*msg*/)
{
}

void CKIVProtocolImpl::HandleSetDataConferenceLayoutMessage(const CMsgBuf& /*msg*/)
{
}

void CKIVProtocolImpl::HandleScrollPosSettingMessage(const CMsgBuf& /*msg*/)
{
}

void CKIVProtocolImpl::HandleApplyDataOperationRightMessage(const CMsgBuf& /*msg*/)
{
}

void CKIVProtocolImpl::HandleDataOperationRightListMessage(const CMsgBuf& /*msg*/)
{
}

void CKIVProtocolImpl::HandleTerminalsNetworkStatusMessage(const CMsgBuf& /*msg*/)
{
}
