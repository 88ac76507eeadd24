// The dispatcher's periodic routines while the engine is in a conference and
// the conference server is reachable: the video-blocking monitor, the status
// texts (CMCUCallback::OnConferenceStatus about once a second) and the
// reopening of every watched video after the signal channel was reopened.
// Run on the message processor's thread before each message is taken.
//
// NOT BUILT YET. Until they are written the routines do nothing: no status
// texts are reported and no video is asked for again after a reconnection.
#include "KIVProtocolImpl.h"

void CKIVProtocolImpl::RunVideoBlockingMonitor()
{
}

void CKIVProtocolImpl::RunStatusTexts()
{
}

void CKIVProtocolImpl::ReopenAllVideos()
{
}
