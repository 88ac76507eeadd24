// The audio manager (CAudioMgr) over the outside voice engine: made in the
// engine's constructor, given the connection manager (the audio channel's
// datagrams reach it through CConnectionMgr::SetAudioSink), stopped and
// freed before the connection manager goes, so that no datagram of the voice
// engine is sent through a connection manager that is being destroyed.
#include "AudioMgr.h"
#include "KIVProtocolImpl.h"

void CKIVProtocolImpl::CreateAudioManager()
{
  m_pAudioMgr = new CAudioMgr(m_pConnectionMgr.get());
  m_pConnectionMgr->SetAudioSink(m_pAudioMgr);
}

void CKIVProtocolImpl::DestroyAudioManager()
{
  if (m_pAudioMgr == nullptr)
    return;
  if (m_pConnectionMgr != nullptr)
    m_pConnectionMgr->SetAudioSink(nullptr);
  m_pAudioMgr->StopAudio();
  delete m_pAudioMgr;
  m_pAudioMgr = nullptr;
}
