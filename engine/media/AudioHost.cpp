// The audio manager (CAudioMgr) over the outside voice engine: made in the
// engine's constructor, given the connection manager (the audio channel's
// datagrams reach it through CConnectionMgr::SetAudioSink), freed when the
// engine is destroyed.
//
// NOT BUILT YET. Until the audio manager is written the engine has none:
// the audio channel's datagrams are dropped and the audio operations report
// that audio is not running.
#include "KIVProtocolImpl.h"

void CKIVProtocolImpl::CreateAudioManager()
{
}

void CKIVProtocolImpl::DestroyAudioManager()
{
}
