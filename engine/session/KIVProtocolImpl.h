// The engine object behind CKIVProtocol, and its message processor.
//
// CKIVProtocolImpl owns the connection manager, the conference table, the
// member table and the received-message queue, keeps the session state and
// implements the engine's interface. Its definitions are spread over units
// named after what they do, in the engine's layers (a layer reaches only the
// ones below it; those above complete this class):
//   session/KIVProtocolImpl.cpp          construction, sessions (login, join,
//                                        leave, logout), sinks, member videos,
//                                        lists and records
//   session/KIVProtocolImplDispatch.cpp  the receipt hook, the dispatcher and
//                                        its own messages
//   events/ManagerHandlers.cpp       manager event handlers
//   events/ConferenceHandlers.cpp    conference event handlers
//   events/DataActivityHandlers.cpp  data-activity event handlers
//   events/ConferenceRequests.cpp    conference requests and their getters
//   devices/ConferenceMonitor.cpp    status texts, video reopening, blocking monitor
//   devices/DeviceOperations.cpp     device and recording operations
//   media/VideoOperations.cpp        video-setting operations
//   devices/CameraHost.cpp           the camera-control thread
//   modules/ModuleHost.cpp           data-activity modules and their callbacks
//   media/AudioHost.cpp, media/VideoHost.cpp  the audio and video managers
//   devices/AudioOperations.cpp      the audio operations, over the audio manager
//
// Threads. Interface operations run on the caller's threads; the receipt
// hook on the connection manager's receive threads; the dispatcher, the
// handlers, the periodic routines and every CMCUCallback / CMGRCallback call
// on the message processor's thread, one message at a time in arrival order.
// A callback runs with none of the locks held that the receive threads or
// the interface operations take, so it may take its time (the receive
// threads keep reading) and may even leave the conference.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <set>

#include <ptlib.h>

#include "ConnectionMgr.h"
#include "KIVProtocol.h"
#include "KIVRecords.h"
#include "MemberListAccumulator.h"
#include "MemberRecord.h"
#include "ModuleCallbackPorts.h"
#include "ModuleSlot.h"
#include "MsgBufQueue.h"
#include "MsgWrapper.h"
#include "XmlProcessor.h"

class CConferenceTable;
class CEngineFileTransfer;
struct ModuleFactories;
class CMemberMgr;
class CKIVProtocolImpl;

// Sub-objects of later units (media managers, camera control, recorder).
class CAudioMgr;
class CVideoMgr;
class CMyPTZControl;
class CRecorder;
class CDeviceState;

// A thread the engine object owns: a PTLib thread with a 4 MiB stack, not
// deleted automatically, created suspended, that runs while its running
// flag is set. The owner stops it with CKIVProtocolImpl::StopEngineThread.
class CEngineThread : public PThread
{
public:
  static constexpr PINDEX StackSize = 0x400000;

  explicit CEngineThread(const PString& name);
  ~CEngineThread() override;

  bool IsRunning() const { return m_running; }
  void Stop() { m_running = false; }

private:
  std::atomic<bool> m_running;
};

// Takes the received messages off the engine's queue and dispatches them,
// polling every 5 ms while there is nothing to do.
class CMessageProcessor : public CEngineThread
{
public:
  explicit CMessageProcessor(CKIVProtocolImpl* engine);
  ~CMessageProcessor() override;

  void Main() override;

private:
  CKIVProtocolImpl* m_engine;  // not owned
};

class CKIVProtocolImpl : public CKIVProtocol,
                         public CPlaxCallbackPort,
                         public CWebShareCallbackPort,
                         public CAppShareCallbackPort,
                         public CFileShareCallbackPort,
                         public CFFCallbackPort,
                         public CVoteCallbackPort,
                         public CReceivedMessageSink,
                         public CConnectionDirectory
{
public:
  // The configuration is not owned; every key of the engine is read and
  // written through it. Nothing is connected and no thread runs afterwards.
  explicit CKIVProtocolImpl(PConfig* config);
  // The same with other waiting times: the connections' (see
  // ConnectionTimings) and the video-blocking monitor's window in seconds.
  CKIVProtocolImpl(PConfig* config, const ConnectionTimings& timings,
                   int64_t blockingWindowSeconds);
  static constexpr int64_t kDefaultBlockingWindowSeconds = 20;
  // Leaves and logs out when still connected, stops every thread of the
  // engine and then frees its sub-objects.
  ~CKIVProtocolImpl() override;

  CKIVProtocolImpl(const CKIVProtocolImpl&) = delete;
  CKIVProtocolImpl& operator=(const CKIVProtocolImpl&) = delete;

  // --- CKIVProtocol: sessions, sinks, member videos, lists (KIVProtocolImpl) --
  int LoginToManager(const PString& account, const PString& password,
                     const PString& serverAddress) override;
  int JoinConference(const PString& serverAddress, int signalPort, int videoPort,
                     int videoPort2, int audioPort, int memberId, const PString& userName,
                     bool clusterMode, const PString& clusterAddress, int clusterPort) override;
  int JoinConferenceById(int conferenceId, const PString& password) override;
  void LogoutFromManager() override;
  void LeaveConference() override;
  bool IsLoggedInToManager() override;
  bool IsInConference() override;
  void SetMGRCallback(CMGRCallback* callback) override;
  void SetMCUCallback(CMCUCallback* callback) override;
  int OpenMemberVideo(int memberId, int stream, KIVWindowHandle window, bool force) override;
  int CloseMemberVideo(int memberId, int stream, bool force) override;
  bool IsMemberVideoOpened(int memberId, int stream) override;
  int GetConferenceList(std::list<ConferenceRecord>& conferences) override;
  int GetMemberList(std::list<MemberRecord>& members) override;
  int GetMemberInfo(MemberRecord* info, int memberId) override;
  int GetMemberCount() override;
  int GetConferenceInfo(ConferenceRecord* info) override;
  int GetSessionState() override;
  int SetReservedFlag(bool flag) override;
  bool IsMCUConnected(int unused) override;
  bool IsMCUReachable(int unused) override;
  int ReservedRequest(int unused) override;
  bool IsReservedFeatureOn() override;

  // --- CKIVProtocol: device, recording and video settings (DeviceOperations) -
  int GetMicVolume(int* volume) override;
  int GetSpeakerVolume(int* volume) override;
  int SetMicVolume(int volume) override;
  int SetSpeakerVolume(int volume) override;
  int GetVoiceProcessing(bool* echoCancellation, bool* noiseSuppression, bool* gainControl,
                         bool* voiceDetection) override;
  int SetVoiceProcessing(bool echoCancellation, bool noiseSuppression, bool gainControl,
                         bool voiceDetection) override;
  int SetNetworkAdaptive(bool enable) override;
  bool GetNetworkAdaptive() override;
  int GetMediaStatistics(MediaStatistics* statistics, int kind) override;
  bool IsPlayoutTest() override;
  bool IsLoopbackTest() override;
  int StartAudio(int recordingDevice, int playoutDevice, int codec, bool echoCancellation,
                 bool noiseSuppression, bool gainControl, bool voiceDetection,
                 int usage) override;
  int StopAudio() override;
  int GetNumOfRecordingDevices(int* count) override;
  int GetNumOfPlayoutDevices(int* count) override;
  int GetRecordingDeviceName(int index, char* name, char* guid) override;
  int GetPlayoutDeviceName(int index, char* name, char* guid) override;
  int QueryRecordingDeviceStatus(bool* available) override;
  int QueryPlayoutDeviceStatus(bool* available) override;
  int SetRecordingDevice(int index) override;
  int SetPlayoutDevice(int index) override;
  int SetSystemOutputMute(bool mute) override;
  int GetSystemOutputMute(bool* mute) override;
  int SetInputMute(bool mute) override;
  int GetInputMute(bool* mute) override;
  int SetSystemInputMute(bool mute) override;
  int GetSystemInputMute(bool* mute) override;
  int GetSpeechInputLevel(unsigned* level) override;
  int GetSpeechOutputLevel(unsigned* level) override;
  int StartVideoEngine(VideoEngineConfig config) override;
  int StopVideoEngine() override;
  int SetVideoEngineConfig(VideoEngineConfig config) override;
  int GetVideoEngineConfig(VideoEngineConfig* config) override;
  int GetVideoDeviceList(std::list<VideoDeviceInfo>& devices) override;
  int QueryVideoEngineText(PString* text, int first, int second) override;
  int SetVideoEngineOption(int value) override;
  int ShowVideoAdjustDialog(KIVWindowHandle owner) override;
  int SetVideoEngineSetting(int value) override;
  int SetLocalVideoWindow(KIVWindowHandle window) override;
  int CheckRemoteVideo(int memberId, int stream) override;
  int CheckLocalVideo() override;
  int SetRemoteVideoCaption(int memberId, int stream, const PString& text, int line) override;
  int SetLocalVideoCaption(const PString& text, int line) override;
  int SetVideoOriginalRatio(int memberId, int stream, bool originalRatio) override;
  int StartRecording(int frameRate, int quality) override;
  bool IsRecording() override;
  int CheckRecorder() override;
  int StopRecording() override;
  int EnableLocalVideo(bool enable) override;
  int RefreshVideoInfo(int memberId, int stream, bool show) override;
  int SetRecordingFolder(const PString& folder) override;
  int SetDownloadFolder(const PString& folder) override;
  int SetSystemPromptSound(const PString& waveFile) override;
  PString GetRecordingFolder() override;
  PString GetDownloadFolder() override;
  PString GetSystemPromptSound() override;
  int GetPTZSettings(std::list<PString>& protocolNames, int* protocolIndex, int* portIndex,
                     int* baudRateIndex, int* dataBitsIndex, int* stopBitsIndex,
                     int* parityIndex, bool* remoteControl) override;
  int SetPTZSettings(int protocolIndex, int portIndex, int baudRateIndex, int dataBitsIndex,
                     int stopBitsIndex, int parityIndex, bool remoteControl) override;
  int SetVideoRenderMode(int mode) override;
  int SetVideoDeinterlace(bool deinterlace) override;
  bool GetRecordingDeviceStatus() override;
  bool GetPlayoutDeviceStatus() override;
  int GetVideoCaptureDeviceStatus() override;
  void SetVideoColorEnhancement(int memberId, int stream, bool enable) override;
  bool GetVideoColorEnhancement(int memberId, int stream) override;
  void SetVideoDenoise(int memberId, int stream, bool enable) override;
  bool GetVideoDenoise(int memberId, int stream) override;
  void AdjustVideoBrightness(int memberId, int stream, bool brighter) override;

  // --- CKIVProtocol: conference requests (ConferenceRequests) ---------------
  int SetChairmanPassword(const PString& password) override;
  int ApplyForChairman(const PString& password) override;
  int ReleaseChairman() override;
  bool IsChairman() override;
  int GetChairmanId() override;
  int ApplyForSpeaking(int memberId) override;
  int CancelSpeaking(int memberId) override;
  bool IsSpeaking() override;
  int StartChairmanSync() override;
  int StopChairmanSync() override;
  bool IsChairmanSyncOn() override;
  int GetEncoderParameters(int memberId, int stream, int* width, int* height, int* frameRate,
                           int* kbps, bool* networkAdaptive) override;
  int SetEncoderParameters(int memberId, int stream, int width, int height, int frameRate,
                           int kbps, bool networkAdaptive) override;
  int TakeSpeakingRequests(std::list<KIVSpeakingRequest>& requests) override;
  int RemoveSpeakingRequest(int memberId) override;
  int RemoveDataOperationRightRequest(int memberId) override;
#pragma push_macro("GetUserName")
#undef GetUserName
  PString GetUserName() override;
#pragma pop_macro("GetUserName")
  int GetMGRUserId() override;
  int GetLocalMemberId() override;
  int StartChairmanSpeechMode() override;
  int StopChairmanSpeechMode() override;
  bool IsChairmanSpeechModeOn() override;
  int ControlPTZ(int memberId, int command) override;
  int GetMGROnlineMemberList(std::list<OnlineUserRecord>& users) override;
  int InviteMember(int userId, int conferenceId, const PString& password) override;
  int KickMember(int memberId) override;
  int GetNextPollingMember(int* memberId, PString* name) override;
  bool IsLayoutChangeAllowed() override;
  void SetVideoLayout(VideoLayoutRecord layout) override;
  int MuteAllMembers() override;
  int LockConference(bool lock) override;
  bool IsConferenceLocked() override;
  int SendChatMessage(int recipient, const PString& text, ChatFormat format) override;
  int SetDataConferenceLayout(int dataTab) override;
  int GetDataConferenceLayout() override;
  bool HasDataOperationRight() override;
  int ApplyDataOperationRight(int memberId) override;
  int CancelDataOperationRight(int memberId) override;
  int CancelAllDataOperationRights() override;
  int SetNetworkStatusReport(bool on) override;

  // --- CKIVProtocol: data-activity modules (ModuleHost) ---------------------
  int SetAppShareAuditControlRight(bool enable) override;
  int CaptureScreenToWhiteboard() override;
  CWhiteboard* CreateWhiteboard() override;
  CWebShare* CreateWebShare() override;
  CAppShare* CreateAppShare() override;
  CFileShare* CreateFileShare() override;
  CVote* CreateVote() override;
  CFFplay* CreateFFPlayer() override;
  void DestroyWhiteboard(CWhiteboard* whiteboard) override;
  void DestroyWebShare(CWebShare* webShare) override;
  void DestroyAppShare(CAppShare* appShare) override;
  void DestroyFileShare(CFileShare* fileShare) override;
  void DestroyVote(CVote* vote) override;
  void DestroyFFPlayer(CFFplay* player) override;
  PString GetVersion() override;
  int SetAppShareShowExtraInfo(bool show) override;
  void SetVideoPolling(bool polling) override;
  bool IsVideoPolling() override;
  void SetVideoFontColor(int colour) override;
  void SetServerList(std::list<ServerRecord> servers) override;

  // --- CReceivedMessageSink: the receipt hook (receive threads) -------------
  // Video packets, file-transfer starts and packets and media-playback
  // actions are handled at once; a file-transfer stop is only logged; every
  // other message is copied to the back of the received queue. While the
  // queue is full the receive thread waits for room: nothing is lost, and
  // the server's stream waits in the network instead.
  void OnMessageReceived(CMsgBuf& msg) override;
  void WakeStoppedReceivers() override;

  // --- CConnectionDirectory (caller's thread, receive threads) --------------
  bool FindConference(int conferenceId, ConferenceRecord& record) override;
  bool GetBestMediaServer(PString& address, WORD& port) override;

  // --- The message processor's step -----------------------------------------
  // Watches the conference server, runs the periodic routines, then takes
  // the oldest received message and handles it. True when a message was
  // taken. Called on the message processor's thread.
  bool DispatchReceivedMessage();

  // Stops an engine thread: clears its running flag and waits up to 5 s for
  // it to end, then deletes it. A thread that has not ended by then, or the
  // calling thread itself, is not deleted: it is kept until it has ended and
  // deleted later (when the next thread starts, or when the engine is
  // destroyed). The caller forgets its pointer first. Session mutex held.
  void StopEngineThread(CEngineThread* thread);

  // The best-server score of a media server (lower is better): the mean
  // delay over 2000 ms plus the load (at most 30) over 30, times 50.
  static uint32_t ScoreMediaServer(const ServerRecord& server);

  // Diagnostics for the engine's own tests.
  const CMessageProcessor* GetMessageProcessor() const { return m_pMessageProcessor; }
  size_t GetReceivedQueueLength() const;
  // Times the dispatcher has looked at its queue.
  uint64_t GetDispatchRounds() const { return m_dispatchRounds.load(); }
  // At most this many received messages wait for the dispatcher; a receive
  // thread with one more waits until the dispatcher has taken one.
  static constexpr size_t kMaxReceivedQueue = 1000;
  CConnectionMgr& GetConnectionMgr() { return *m_pConnectionMgr; }

protected:
  // --- Module host (ModuleHost) ----------------------------------------------
  // The module libraries' exports; the engine's own tests put others in.
  virtual const ModuleFactories& GetModuleFactories();
  // The last byte of a received file arrived (data channel's receive
  // thread): confirms it to the server and, for a page image that was
  // stored, refreshes the whiteboard.
  void OnFileReceived(int32_t kind, uint32_t senderId, uint32_t transferId, bool stored);
  // CFileShare::OnFileInformation with the sender's name (empty when the
  // sender is not in the member table).
  void OfferFileToModule(const FileTransferInfo& info);
  // A module's raw record on the signal (or video) queue; false when it
  // cannot travel or the queue refused it.
  bool QueueRawRecord(int channel, uint32_t msgId, const void* data, int length,
                      uint32_t extraParam);
  // This terminal is the chairman with synchronisation on.
  bool MaySynchronise();
  void CopyMemberName(char* buffer, int memberId);

  // --- File transfer (FileTransferHost) -----------------------------------------
  // Made in the constructor, freed last; emptied when leaving.
  void CreateFileTransfer();
  void DestroyFileTransfer();
  // Leaving: the files waiting to be sent are dropped (the file-sharing
  // module hears that each did not complete) and the file being sent stops
  // before its next packet, so that nothing of it is left to write when
  // the channels close.
  void StopSendingFiles();
  void ResetFileTransfer();
  // A member left (message processor): its file half received is still
  // waited for, since its last packets may come after the member list.
  void FileSenderLeft(uint32_t memberId);
  // Every dispatcher round: the half files of members who left and sent
  // nothing more for the grace time are dropped.
  void DropFilesOfLeftMembers();
  // The receiver (data channel's receive thread) and the completion of a
  // sent file (message processor), for the handlers.
  bool StartReceivedFile(const FileTransferInfo& info, uint32_t envelopeSenderId);
  bool WriteReceivedPacket(uint32_t transferId, uint32_t senderId, size_t length,
                           const void* data);
  bool CompleteFrontFile(uint32_t transferId, int32_t* lastKind);

  // --- Data-activity handlers' helpers (DataActivityHandlers) -------------------
  // Every module hears the own data-operation right (processor); nothing
  // once the conference of the message being handled has been left.
  void PassOperateRight(bool granted);
  // A member's data-operation right as a data-right list gives it: the
  // table, the sink and, for this terminal, every module (processor).
  void ApplyDataRight(int memberId, bool had, bool has, int ownId);
  // The member-list handler's newcomers: the conference's last data-right
  // list applies to each the first time it comes after the list (a member
  // who leaves and comes back waits for the next list); this terminal's
  // modules hear whether it names the own member. Forgotten on leaving.
  void ApplyEarlyDataRights(const std::list<MemberRecord>& joined);
  void ForgetEarlyDataRights();
  // The message being handled belongs to the conference this terminal is in
  // (message processor; read under the lock of the state it guards).
  bool HandlingCurrentConference() const;

  // --- Module callbacks, forwarded by the ports (ModuleHost) ----------------
  void PlaxSendFile(const char* path, int fileId) override;
  bool PlaxSendAction(const void* data, int length, int headerValue) override;
  int PlaxSendScrollPosition(int x, int y) override;
  bool PlaxCancelFileSend(int fileId) override;
  bool PlaxCanBroadcast() override;
  bool WebShareSendAction(const void* data, int length, int headerValue) override;
  int WebShareSendScrollPosition(int x, int y) override;
  bool WebShareCanBroadcast() override;
  int AppShareOpenSharedStream(int memberId) override;
  int AppShareCloseSharedStream(int memberId) override;
  bool AppShareSendAction(const void* data, int length, int headerValue) override;
  void AppShareGetMemberName(char* buffer, int memberId) override;
  void FileShareGetMemberList(std::list<FileShareMember>& members) override;
  void FileShareSendFile(const char* path, int fileId) override;
  void FileShareRequestFileTransfer(int first, int second) override;
  void FileShareSendFileInformation(const std::list<int>& recipients,
                                    const FileTransferInfo& info) override;
  bool FileShareCancelFileSend(int fileId) override;
  void FileShareStopFileTransfer(int first, int second) override;
  bool FFSendAction(const void* data, int length, bool viaSignal) override;
  void FFGetMemberName(char* buffer, int memberId) override;
  bool VoteSendAction(const void* data, int length, int headerValue) override;

  // --- Dispatch (KIVProtocolImplDispatch) -----------------------------------
  typedef void (CKIVProtocolImpl::*MessageHandler)(const CMsgBuf& msg);
  struct DispatchEntry
  {
    uint32_t msgId;
    const char* source;      // logged after "Processing message from "
    MessageHandler handler;  // null: nothing further
  };
  static const DispatchEntry* FindDispatchEntry(uint32_t msgId);
  void DispatchMessage(const CMsgBuf& msg);
  // The conference server could not be reached again: leave, report once.
  void HandleConferenceServerLost();

  void HandleKickedByChairmanMessage(const CMsgBuf& msg);
  void HandleWhiteboardActionMessage(const CMsgBuf& msg);
  void HandleCollaborativeViewingActionMessage(const CMsgBuf& msg);
  void HandleAppSharingActionMessage(const CMsgBuf& msg);
  void HandleVoteActionMessage(const CMsgBuf& msg);
  void HandleAllowCreateCollaborativeViewingMessage(const CMsgBuf& msg);
  void HandleAllowCreateVotingMessage(const CMsgBuf& msg);

  // --- Manager event handlers (ManagerHandlers) -------------------------------
  void HandleUpdateConferenceListMessage(const CMsgBuf& msg);
  void HandleConferenceOnlineNumsUpdateMessage(const CMsgBuf& msg);
  void HandleUpdateMGROnlineMemberListMessage(const CMsgBuf& msg);
  void HandleJoingConferenceMessage(const CMsgBuf& msg);
  void HandleUpdateClusterServerListMessage(const CMsgBuf& msg);

  // --- Conference event handlers (ConferenceHandlers) -------------------------
  void HandleVoiceRequest(const CMsgBuf& msg);
  // A member's request for a right, seen by the chairman: kept in `requests`
  // once, also before the member list brings the member; true with the
  // member's id and record when it is new and of a member the table holds,
  // so that the chairman is to be told.
  bool KeepRightRequest(const ParamGroups& groups, std::list<int>& requests, int& memberId, MemberRecord& member);
  // The member-list handler's newcomers whose requests came before them:
  // the chairman is told of them now.
  void ReportArrivedRequests(const std::list<MemberRecord>& joined);
  void HandleApplyForChairmanResponseMessage(const CMsgBuf& msg);
  void HandleChairmanSyncActionMessage(const CMsgBuf& msg);
  void HandleUpdateMemberListMessage(const CMsgBuf& msg);
  void HandleMeetingOverMessage(const CMsgBuf& msg);
  void HandleVideoUploadRequestMessage(const CMsgBuf& msg);
  void HandleVideoStopUploadMessage(const CMsgBuf& msg);
  void HandleChairmanSettingMessage(const CMsgBuf& msg);
  void HandleVoiceMemberListUpdateMessage(const CMsgBuf& msg);
  void HandleStartChairmanSyncMessage(const CMsgBuf& msg);
  void HandleStopChairmanSyncMessage(const CMsgBuf& msg);
  void HandleBannerTextSettingMessage(const CMsgBuf& msg);
  void HandleRollingTexSettingtMeesage(const CMsgBuf& msg);
  void HandleStartChairmanSpeechModeMessage(const CMsgBuf& msg);
  void HandleStopChairmanSpeechModeMeesage(const CMsgBuf& msg);
  void HandlePTZControlMessage(const CMsgBuf& msg);
  void HandleReconfigEncoderMessage(const CMsgBuf& msg);
  // A chairman's encoder change for this terminal's stream 0 or 1, each
  // value the system does not offer left at the stream's current setting.
  void ApplyChairmanEncoderSettings(int stream, int width, int height, int frameRate, int kbps);
  void HandleEncoderParametersNotifyMessage(const CMsgBuf& msg);
  void HandleConferenceComingToEndMessage(const CMsgBuf& msg);
  void HandleUpdateConfLockStatusMessage(const CMsgBuf& msg);
  void HandleChatMessage(const CMsgBuf& msg);

  // --- Data-activity event handlers (DataActivityHandlers) --------------------
  // The first three and the media-playback action also run on the receive
  // threads, from the receipt hook.
  void HandleStartFileTransferMessage(const CMsgBuf& msg);
  void HandleFilePacketMessage(const CMsgBuf& msg);
  void HandleFFPlayActionMessage(const CMsgBuf& msg);
  void HandleCompleteFileTransferMessage(const CMsgBuf& msg);
  void HandleFileInformationMessage(const CMsgBuf& msg);
  void HandleAllowFileTransferMessage(const CMsgBuf& msg);
  void HandleSetDataConferenceLayoutMessage(const CMsgBuf& msg);
  void HandleScrollPosSettingMessage(const CMsgBuf& msg);
  void HandleApplyDataOperationRightMessage(const CMsgBuf& msg);
  void HandleDataOperationRightListMessage(const CMsgBuf& msg);
  void HandleTerminalsNetworkStatusMessage(const CMsgBuf& msg);

  // --- Periodic routines of the dispatcher (ConferenceMonitor) ----------------
  void RunVideoBlockingMonitor();
  void RunStatusTexts();
  void ReopenAllVideos();

  // --- Sub-objects of later units ---------------------------------------------
  // Audio manager (AudioHost): made in the constructor, freed before the
  // connection manager.
  void CreateAudioManager();
  void DestroyAudioManager();
  // Video manager (VideoHost): made in the constructor, freed last.
  void CreateVideoManager();
  void DestroyVideoManager();
  // A receiving stream of a member drawn into a window; false when the video
  // manager refuses it.
  bool OpenVideoStream(int memberId, int stream, KIVWindowHandle window);
  // False when the video manager had no such stream.
  bool CloseVideoStream(int memberId, int stream);
  bool HasVideoStream(int memberId, int stream);
  // Leaving: every stream closes, so that members can be opened again.
  void CloseAllVideoStreams();
  // A video packet, handed over on the video channel's receive thread.
  void ReceiveVideoPacket(const CMsgBuf& msg);
  // The server asks this terminal to start or stop sending a local stream
  // (0 camera, 1 second stream); nothing happens without a video manager.
  // Virtual so that the engine's tests can watch what would reach it.
  virtual void EnableStreamUpload(int stream, bool enable);
  // What the device, recording and monitor units keep (DeviceOperations):
  // made in the constructor; freed before the audio manager, once the
  // recorder has completed its file and let go of the voice engine.
  void CreateDeviceState();
  void DestroyDeviceState();
  // The recorder lets go of the voice engine (before audio stops).
  void ReleaseRecorderVoiceEngine();
  // Camera-control thread (CameraHost): made on joining, stopped on leaving.
  void CreateCameraControl();
  void DestroyCameraControl();
  // A camera command for the camera-control thread: the client's own
  // (ControlPTZ) or the chairman's (fromRemote).
  virtual void QueueCameraCommand(int command, bool fromRemote);
  // Encoder settings of a local stream (0 or 1) in the video manager: false
  // when the video engine cannot report its configuration.
  virtual bool GetEncoderSettings(int stream, VideoStreamConfig& settings);
  // Width, height, frame rate (at most 30) and kbit/s of a local stream.
  virtual void SetEncoderSettings(int stream, int width, int height, int frameRate, int kbps);

  // --- Helpers of the conference requests (ConferenceRequests) ----------------
  // Announces the own encoder (stream 0) to the chairman, 2000029: when in a
  // conference with another member as chairman. Also run by the
  // chairman-setting handler and SetVideoEngineConfig. False only when the
  // queue refused the message.
  bool AnnounceEncoderParameters();
  // The chairman's kept layout (2000010) and data tab (2000049); false when
  // the queue refused the message.
  bool SendKeptLayout();
  bool SendDataTab();

  // --- Sessions (KIVProtocolImpl) ------------------------------------------
  // Creates and starts the message processor unless one exists; session
  // mutex held.
  void StartMessageProcessor();
  // The leave of LeaveConference; session mutex held.
  void LeaveConferenceLocked();
  // Joining: opens the conference for the handlers (a new count) unless it
  // is open; answers whether it was. Session mutex held.
  bool OpenConference();
  // Takes the messages of the manager (ids below 2000000) and/or of the
  // conference server off the received queue; their pool blocks go back.
  void ClearReceivedQueue(bool managerMessages, bool conferenceMessages);
  // Deletes the retired threads that have ended; with waitForAll, waits for
  // every one first. Session mutex held.
  void ReapRetiredThreads(bool waitForAll);
  // Sends a message of parameter groups on the conference server's signal
  // queue; false when the queue refused it.
  bool QueueSignalMessage(uint32_t msgId, uint32_t extraParam, const ParamGroups& groups);

  // --- Owned sub-objects ------------------------------------------------------
  // Owned from the first line of the constructor on, so that a part that
  // cannot be made takes the ones made before it with it.
  std::unique_ptr<CConnectionMgr> m_pConnectionMgr;
  std::unique_ptr<CConferenceTable> m_pConferenceTable;
  std::unique_ptr<CMemberMgr> m_pMemberMgr;
  CVideoMgr* m_pVideoMgr;
  CAudioMgr* m_pAudioMgr;

  // Received messages waiting for the dispatcher.
  mutable PMutex m_receivedMutex;  // guards m_receivedQueue
  CMsgBufQueue m_receivedQueue{kMaxReceivedQueue};  // recycled buffers, bounded
  // Receive threads that found the queue full wait for the count to move:
  // the dispatcher moves it for each message it takes (under
  // m_receivedMutex), stopping the receive threads moves it too.
  PPlainLock m_receivedRoomLock;  // guards m_receivedRoomEvents
  PPlainCondition m_receivedRoom;
  uint64_t m_receivedRoomEvents = 0;
  uint64_t ReceivedRoomEvents();
  void SignalReceivedRoom();

  // Login, logout, join, leave and the leave after a lost conference server
  // run one at a time; the thread pointers below change only under it.
  PMutex m_sessionMutex;
  std::atomic<CMessageProcessor*> m_pMessageProcessor;  // read without the lock by diagnostics
  CMyPTZControl* m_pPTZControl;
  std::list<CEngineThread*> m_retiredThreads;

  // Handling of one received message at a time, even when a processor that
  // was given up is still finishing its last message. Taken by the
  // processor threads only.
  PMutex m_dispatchMutex;
  std::atomic<uint64_t> m_dispatchRounds{0};

  // Session fields: plain values, each written by one side at a time (the
  // caller's thread or the processor's) and read whole.
  std::atomic<int> m_chairmanId;           // -1 none
  std::atomic<int> m_chairmanRequestNumber;
  std::atomic<uint8_t> m_chairmanAnswered;
  std::atomic<uint8_t> m_chairmanSync;
  std::atomic<uint8_t> m_lectureMode;
  // Whom lecture mode shows in window 0 while the chairman is not known
  // here: the member who started it (message processor).
  std::atomic<int> m_lecturerId;
  std::atomic<uint8_t> m_networkAdaptive;
  std::atomic<int> m_sessionState;         // 0 idle, 1 in conference, 2 meeting over, 3 server lost
  std::atomic<uint8_t> m_reservedFlag;
  std::atomic<uint8_t> m_conferenceLocked;
  std::atomic<int> m_dataTab;              // 0-5
  std::atomic<uint8_t> m_recording;
  std::atomic<uint8_t> m_videoPolling;

  PMutex m_requestsMutex;  // guards the two pending-request lists
  std::list<int> m_speakingRequests;
  std::list<int> m_dataRightRequests;

  PConfig* m_pConfig;  // not owned

  PMutex m_onlineUsersMutex;  // guards m_onlineUsers
  std::list<OnlineUserRecord> m_onlineUsers;

  PTime m_adaptationTime;
  PTime m_lastBlockingWarning;
  int m_blockingCount;
  const int64_t m_blockingWindowSeconds;

  std::atomic<CMGRCallback*> m_pMGRCallback;  // not owned
  std::atomic<CMCUCallback*> m_pMCUCallback;  // not owned

  CRecorder* m_pRecorder;
  CDeviceState* m_pDeviceState;
  PMutex m_layoutMutex;  // guards m_keptLayout (caller's thread, processor)
  VideoLayoutRecord m_keptLayout;

  // Pages of the server's member list until it is complete; the member-list
  // handler's alone (message processor's thread).
  CMemberListAccumulator m_memberListAccumulator;

  // Data-activity modules: read by the processor and the receive threads
  // through their slots, so that a module is destroyed only once no call
  // on it is in flight.
  CModuleSlot<CWhiteboard> m_pWhiteboard;
  CModuleSlot<CWebShare> m_pWebShare;
  CModuleSlot<CAppShare> m_pAppShare;
  CModuleSlot<CFileShare> m_pFileShare;
  CModuleSlot<CVote> m_pVote;
  CModuleSlot<CFFplay> m_pFFPlayer;

  // Guards the own data-operation right the modules are to hold, and the
  // conference's last data-right list for the members the member list
  // brings after it. Never held while a module is called: a module may
  // answer on the thread that is creating another one.
  PMutex m_operateRightMutex;
  // The own right: -1 before the conference's first data-right list, when
  // each module keeps the right it starts with. Every change counts, so
  // that a module being made while it changes is told the latest value.
  int m_ownOperateRight = -1;
  uint64_t m_ownOperateRightChanges = 0;
  // The last data-right list's text, and the members it has been applied
  // to: those the table held when it came and those that came since.
  bool m_haveDataRightList = false;
  PString m_dataRightListText;
  std::set<int> m_dataRightListApplied;

  // Counts the conferences: moved by joining and by leaving, which also
  // open and close them here. The dispatcher notes the count with each
  // message it takes, so that what a message handled across a leave would
  // change is dropped (message processor).
  std::atomic<uint64_t> m_conferenceSerial{0};
  std::atomic<bool> m_conferenceOpen{false};
  uint64_t m_dispatchSerial = 0;

  // The file sender and receiver of the data channel (FileTransferHost):
  // made with the engine, freed once the connection manager has stopped
  // its threads.
  CEngineFileTransfer* m_pFileTransfer;

  PMutex m_serverListMutex;  // guards m_serverList
  std::list<ServerRecord> m_serverList;
};
