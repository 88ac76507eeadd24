// The video manager (CVideoMgr) over the outside video engine: made in the
// engine's constructor with the engine and its configuration, freed when the
// engine is destroyed. It draws the members' streams that this terminal
// receives and reassembles their video packets.
//
// NOT BUILT YET. Until the video manager is written the engine has none:
// no stream is drawn and received video packets are dropped. Opening and
// closing a member's stream still asks the server and keeps the member
// table's marks, so that the signalling works without pictures.
#include "KIVProtocolImpl.h"

void CKIVProtocolImpl::CreateVideoManager()
{
}

void CKIVProtocolImpl::DestroyVideoManager()
{
}

bool CKIVProtocolImpl::OpenVideoStream(int /*memberId*/, int /*stream*/,
                                       KIVWindowHandle /*window*/)
{
  return true;
}

bool CKIVProtocolImpl::CloseVideoStream(int /*memberId*/, int /*stream*/)
{
  return true;
}

// Video channel's receive thread.
void CKIVProtocolImpl::ReceiveVideoPacket(const CMsgBuf& /*msg*/)
{
}

// Without a video manager the video engine cannot report its configuration.
bool CKIVProtocolImpl::GetEncoderSettings(int /*stream*/, VideoStreamConfig& /*settings*/)
{
  return false;
}

// Without a video manager there is no local encoder to change.
void CKIVProtocolImpl::SetEncoderSettings(int /*stream*/, int /*width*/, int /*height*/,
                                          int /*frameRate*/, int /*kbps*/)
{
}

// Without a video manager no local stream is sent.
void CKIVProtocolImpl::EnableStreamUpload(int /*stream*/, bool /*enable*/)
{
}
