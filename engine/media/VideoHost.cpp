// The video manager's place in the engine: made in the engine's constructor
// over a new video engine (lumatrix.dll), freed with the engine. It draws
// the members' streams this terminal receives, reassembles their video
// packets and sends the local streams' frames.
#include "KIVProtocolImpl.h"

#include "AppShare.h"
#include "ConnectionMgr.h"
#include "MessageCatalogue.h"
#include "MsgWrapper.h"
#include "VideoEngine.h"
#include "VideoMgr.h"

void CKIVProtocolImpl::CreateVideoManager()
{
  // What the video manager needs of this engine.
  class CPorts : public CVideoMgr::Ports
  {
  public:
    explicit CPorts(CKIVProtocolImpl& engine) : m_engine(engine) {}

    uint32_t OwnMemberId() override { return m_engine.m_pConnectionMgr->GetOwnMemberId(); }

    // The video engine's thread.
    bool QueueVideoPacket(const uint8_t* body, size_t length, uint32_t videoInfo) override
    {
      return m_engine.m_pConnectionMgr->QueueMCUMessage(1, e_msg_video_packet, 0,
                                                         static_cast<uint16_t>(length), body,
                                                         videoInfo);
    }

    // The shared-desktop picture: to the desktop-sharing module when it
    // views that member. The video receive thread.
    void ShowSharedDesktop(uint8_t* picture, int width, int height, uint32_t memberId) override
    {
      CModuleSlot<CAppShare>::Use share(m_engine.m_pAppShare);
      if (share && static_cast<uint32_t>(share->GetViewedMemberId()) == memberId)
        share->OnSharedFrame(picture, width, height);
    }

  private:
    CKIVProtocolImpl& m_engine;
  };
  m_pVideoMgr = new CVideoMgr(std::unique_ptr<CVideoMgr::Ports>(new CPorts(*this)),
                              CreateNewVideoEngine(), m_pConfig);
}

// The video engine outlives the engine (its library offers no way to give it
// back): it is stopped and told of no callback any more, so that its capture
// thread never calls the manager freed here.
void CKIVProtocolImpl::DestroyVideoManager()
{
  if (m_pVideoMgr == nullptr)
    return;
  CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine();
  if (videoEngine != nullptr) {
    videoEngine->Stop();
    videoEngine->RegisterCallback(nullptr);
  }
  delete m_pVideoMgr;
  m_pVideoMgr = nullptr;
}

bool CKIVProtocolImpl::OpenVideoStream(int memberId, int stream, KIVWindowHandle window)
{
  return m_pVideoMgr->OpenStream(static_cast<uint32_t>(memberId), stream, PString(), window);
}

bool CKIVProtocolImpl::CloseVideoStream(int memberId, int stream)
{
  return m_pVideoMgr->CloseStream(static_cast<uint32_t>(memberId), stream);
}

bool CKIVProtocolImpl::HasVideoStream(int memberId, int stream)
{
  return m_pVideoMgr->HasStream(static_cast<uint32_t>(memberId), stream);
}

void CKIVProtocolImpl::CloseAllVideoStreams()
{
  m_pVideoMgr->CloseAllStreams();
}

// Video channel's receive thread.
void CKIVProtocolImpl::ReceiveVideoPacket(const CMsgBuf& msg)
{
  m_pVideoMgr->ReceivePacket(reinterpret_cast<const uint8_t*>(msg.GetBody()),
                             msg.GetBodyLength(), msg.senderId);
}

bool CKIVProtocolImpl::GetEncoderSettings(int stream, VideoStreamConfig& settings)
{
  return m_pVideoMgr->GetEncoderSettings(stream, &settings);
}

void CKIVProtocolImpl::SetEncoderSettings(int stream, int width, int height, int frameRate,
                                          int kbps)
{
  m_pVideoMgr->SetEncoderSettings(stream, width, height, frameRate, kbps);
}

void CKIVProtocolImpl::EnableStreamUpload(int stream, bool enable)
{
  if (stream != 0 && stream != 1)
    return;
  if (CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine())
    videoEngine->EnableStreamUpload(stream, enable);
}
