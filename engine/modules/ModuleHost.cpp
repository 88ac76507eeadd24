// The host of the data-activity modules: creating, configuring and
// destroying the whiteboard, shared browsing, desktop sharing, file sharing,
// voting and media playback through their libraries' exports; the engine's
// side of their callbacks; the media-server list and its best server.
// Operations run on the caller's thread, callbacks on the modules' threads.
//
// NOT BUILT YET. Until the host is written no module is created (the
// creation operations return null), the options of a missing module return
// 1, the version is the empty text, the callbacks send nothing (a send
// reports false) and no media server is chosen.
#include "KIVProtocolImpl.h"

int CKIVProtocolImpl::SetAppShareAuditControlRight(bool /*enable*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::CaptureScreenToWhiteboard()
{
  return e_kiv_refused;
}

CWhiteboard* CKIVProtocolImpl::CreateWhiteboard()
{
  return nullptr;
}

CWebShare* CKIVProtocolImpl::CreateWebShare()
{
  return nullptr;
}

CAppShare* CKIVProtocolImpl::CreateAppShare()
{
  return nullptr;
}

CFileShare* CKIVProtocolImpl::CreateFileShare()
{
  return nullptr;
}

CVote* CKIVProtocolImpl::CreateVote()
{
  return nullptr;
}

CFFplay* CKIVProtocolImpl::CreateFFPlayer()
{
  return nullptr;
}

void CKIVProtocolImpl::DestroyWhiteboard(CWhiteboard* /*whiteboard*/)
{
}

void CKIVProtocolImpl::DestroyWebShare(CWebShare* /*webShare*/)
{
}

void CKIVProtocolImpl::DestroyAppShare(CAppShare* /*appShare*/)
{
}

void CKIVProtocolImpl::DestroyFileShare(CFileShare* /*fileShare*/)
{
}

void CKIVProtocolImpl::DestroyVote(CVote* /*vote*/)
{
}

void CKIVProtocolImpl::DestroyFFPlayer(CFFplay* /*player*/)
{
}

// Major and minor number, then the build date.
PString CKIVProtocolImpl::GetVersion()
{
  return psprintf("%d.%d.%s", 1, 0, "20141111");
}

int CKIVProtocolImpl::SetAppShareShowExtraInfo(bool /*show*/)
{
  return e_kiv_refused;
}

void CKIVProtocolImpl::SetVideoPolling(bool /*polling*/)
{
}

bool CKIVProtocolImpl::IsVideoPolling()
{
  return false;
}

void CKIVProtocolImpl::SetVideoFontColor(int /*colour*/)
{
}

void CKIVProtocolImpl::SetServerList(std::list<ServerRecord> /*servers*/)
{
}

// Conference receive threads (the video channel reconnecting in cluster mode).
bool CKIVProtocolImpl::GetBestMediaServer(PString& /*address*/, WORD& /*port*/)
{
  return false;
}

// --- Module callbacks (the modules' threads) ----------------------------------

void CKIVProtocolImpl::PlaxSendFile(const char* /*path*/, int /*fileId*/)
{
}

bool CKIVProtocolImpl::PlaxSendAction(const void* /*data*/, int /*length*/, int /*headerValue*/)
{
  return false;
}

int CKIVProtocolImpl::PlaxSendScrollPosition(int /*x*/, int /*y*/)
{
  return 0;
}

bool CKIVProtocolImpl::PlaxCancelFileSend(int /*fileId*/)
{
  return false;
}

bool CKIVProtocolImpl::PlaxCanBroadcast()
{
  return false;
}

bool CKIVProtocolImpl::WebShareSendAction(const void* /*data*/, int /*length*/,
                                          int /*headerValue*/)
{
  return false;
}

int CKIVProtocolImpl::WebShareSendScrollPosition(int /*x*/, int /*y*/)
{
  return 0;
}

bool CKIVProtocolImpl::WebShareCanBroadcast()
{
  return false;
}

int CKIVProtocolImpl::AppShareOpenSharedStream(int /*memberId*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::AppShareCloseSharedStream(int /*memberId*/)
{
  return e_kiv_refused;
}

bool CKIVProtocolImpl::AppShareSendAction(const void* /*data*/, int /*length*/,
                                          int /*headerValue*/)
{
  return false;
}

void CKIVProtocolImpl::AppShareGetMemberName(char* /*buffer*/, int /*memberId*/)
{
}

void CKIVProtocolImpl::FileShareGetMemberList(std::list<FileShareMember>& members)
{
  members.clear();
}

void CKIVProtocolImpl::FileShareSendFile(const char* /*path*/, int /*fileId*/)
{
}

void CKIVProtocolImpl::FileShareRequestFileTransfer(int /*first*/, int /*second*/)
{
}

void CKIVProtocolImpl::FileShareSendFileInformation(const std::list<int>& /*recipients*/,
                                                    const FileTransferInfo& /*info*/)
{
}

bool CKIVProtocolImpl::FileShareCancelFileSend(int /*fileId*/)
{
  return false;
}

void CKIVProtocolImpl::FileShareStopFileTransfer(int /*first*/, int /*second*/)
{
}

bool CKIVProtocolImpl::FFSendAction(const void* /*data*/, int /*length*/, bool /*viaSignal*/)
{
  return false;
}

void CKIVProtocolImpl::FFGetMemberName(char* /*buffer*/, int /*memberId*/)
{
}

bool CKIVProtocolImpl::VoteSendAction(const void* /*data*/, int /*length*/, int /*headerValue*/)
{
  return false;
}
