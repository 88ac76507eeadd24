// The camera-control thread (CMyPTZControl): made when the engine joins a
// conference, stopped and deleted when it leaves (with StopEngineThread).
//
// NOT BUILT YET. Until the camera control is written there is no such
// thread; joining and leaving run without it.
#include "KIVProtocolImpl.h"

// Caller's thread, session mutex held; a thread that exists already stays.
void CKIVProtocolImpl::CreateCameraControl()
{
}

// Caller's thread (or the processor's after a lost conference server),
// session mutex held.
void CKIVProtocolImpl::DestroyCameraControl()
{
}

// Caller's thread (the client's own commands) or the processor's (the
// chairman's). Without a camera-control thread the command is dropped.
void CKIVProtocolImpl::QueueCameraCommand(int /*command*/, bool /*fromRemote*/)
{
}
