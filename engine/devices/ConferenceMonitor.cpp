// The dispatcher's periodic routines while the engine is in a conference and
// the conference server is reachable: the video-blocking monitor, the status
// texts (CMCUCallback::OnConferenceStatus about once a second) and the
// reopening of every watched video after the signal channel was reopened.
// Run on the message processor's thread before each message is taken; each
// returns at once while its interval has not passed. Their decisions are
// the window-free rules of MonitorRules.
#include "AudioMgr.h"
#include "DeviceState.h"
#include "KIVProtocolImpl.h"
#include "MCUCallback.h"
#include "MemberMgr.h"
#include "MessageCatalogue.h"
#include "VideoMgr.h"

namespace {

constexpr long long kStatusIntervalMs = 999;
static_assert(CKIVProtocolImpl::kDefaultBlockingWindowSeconds == kBlockingWindowSeconds,
              "the engine's monitor window is the rules' own");

}  // namespace

void CKIVProtocolImpl::RunVideoBlockingMonitor()
{
  BlockingMonitorState state;
  state.adaptationTime = m_adaptationTime.GetTimeInSeconds();
  state.lastWarning = m_lastBlockingWarning.GetTimeInSeconds();
  state.blockingCount = m_blockingCount;
  const PTime now;
  const int counted = StepBlockingMonitor(state, now.GetTimeInSeconds(), m_networkAdaptive != 0,
                                          m_pConnectionMgr->TakeVideoBlocked(),
                                          m_blockingWindowSeconds);
  if (counted != 0) {
    PTRACE(2, "------------------> Reduce video quality due to video channel blocked, blocked times: "
                  << counted << " ..................");
    m_lastBlockingWarning = now;
  }
  if (state.adaptationTime != m_adaptationTime.GetTimeInSeconds())
    m_adaptationTime = now;
  m_blockingCount = state.blockingCount;
}

void CKIVProtocolImpl::RunStatusTexts()
{
  CDeviceState& devices = *m_pDeviceState;
  const PTime now;
  if (!devices.statusStarted) {
    devices.statusStarted = true;
    devices.lastStatusRun = now;
    return;
  }
  const PTimeInterval elapsed = now - devices.lastStatusRun;
  if (elapsed.GetMilliSeconds() <= kStatusIntervalMs && elapsed.GetMilliSeconds() >= 0)
    return;
  devices.lastStatusRun = now;

  // Every source is drained into the shares; the status line takes its own.
  CStatisticsShares& shares = devices.shares;
  PString audioCodec;
  uint32_t audioSent = 0;
  uint32_t audioReceived = 0;
  if (m_pAudioMgr->ReadStatistics(audioCodec, audioSent, audioReceived))
    shares.AddAudio(audioCodec, audioSent, audioReceived);
  StatusFigures figures;
  for (int stream = 0; stream < CStatisticsShares::kStreamCount; ++stream) {
    MediaStatistics read;
    if (m_pConnectionMgr->GetChannelStatistics(stream, read))
      shares.AddVideoSending(stream, read.sending);
    if (m_pVideoMgr != nullptr && m_pVideoMgr->ReadStatistics(stream, &read))
      shares.AddVideoReceiving(stream, read.receiving);
    MediaStatistics mine;
    shares.TakeVideo(CStatisticsShares::kStatusLine, stream, mine);
    if (stream == 0)
      figures.videoCodec = mine.sending.name;
    figures.videoBytesSent += mine.sending.bytesSinceLastReading;
    figures.videoBytesReceived += mine.receiving.bytesSinceLastReading;
  }
  if (shares.TakeAudio(CStatisticsShares::kStatusLine, audioCodec, audioSent, audioReceived)) {
    figures.audioCodec = audioCodec;
    figures.audioBytesSent = audioSent;
    figures.audioBytesReceived = audioReceived;
  }
  figures.dataBytesSent = m_pConnectionMgr->TakeSentByteCount();
  figures.dataBytesReceived = m_pConnectionMgr->TakeReceivedByteCount();
  figures.chairmanId = m_chairmanId;
  figures.chairmanSync = m_chairmanSync != 0;
  figures.lectureMode = m_lectureMode != 0;
  // The rates cover the time that really passed, however late this run is.
  const long long ms = elapsed.GetMilliSeconds();
  figures.seconds = ms > 0 ? static_cast<double>(ms) / 1000.0 : 1.0;

  const StatusTexts texts = ComposeStatusTexts(figures);
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnConferenceStatus(texts.mode, texts.codec, texts.video, texts.audio, texts.data);
}

void CKIVProtocolImpl::ReopenAllVideos()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return;
  PTRACE(2, "Reopen all videos ......");
  const unsigned own = m_pConnectionMgr->GetOwnMemberId();
  // The table's copy is in member-id order.
  const MemberMap members = m_pMemberMgr->GetMembers();
  for (const auto& entry : members) {
    const MemberRecord& member = entry.second;
    const uint8_t opened[2] = {member.stream0Opened, member.stream1Opened};
    for (unsigned stream = 0; stream < 2; ++stream) {
      if (opened[stream] == 0)
        continue;
      QueueSignalMessage(e_msg_open_video, 0,
                         {{PString(own), PString(static_cast<unsigned>(member.memberId)),
                           PString(stream)}});
    }
  }
}
