// The conference protocol engine's interface, CKIVProtocol, and the two
// exports of kivprotocol.dll.
//
// The launcher and the conference client call the engine only through this
// class. The three deliverables call through the same virtual table, so the
// order of the operations below is binding: never insert, remove or reorder
// one (engine/dll/tests/InterfaceOrderTest.cpp pins every slot).
//
// Results: requests return 0 once the message is handed to the outgoing queue
// (a refusal by a full queue is not reported back), 18 when not in a
// conference, 1 when refused by a local rule; id getters return -1 when there
// is no such id; wrappers over the voice and video engines, the recorder and
// the modules return 0 on success and 1 on failure. The named codes are below.
#pragma once

#include <list>
#include <utility>

#include <ptlib.h>

#include "KIVRecords.h"
#include "KIVTypes.h"
#include "MemberRecord.h"

class PConfig;
class CMCUCallback;
class CMGRCallback;
class CWhiteboard;
class CWebShare;
class CAppShare;
class CFileShare;
class CVote;
class CFFplay;

// Results of the engine's operations that callers compare against.
enum KIVResult
{
  e_kiv_ok = 0,
  e_kiv_refused = 1,                    // local rule, or a wrapped call failed
  e_kiv_wrong_conference_password = 14, // JoinConferenceById
  e_kiv_unknown_conference = 15,        // JoinConferenceById
  e_kiv_other_chairman = 17,            // ApplyForChairman
  e_kiv_not_in_conference = 18,
  e_kiv_too_many_speakers = 20,         // ApplyForSpeaking by the chairman: more than 4
  e_kiv_wrong_chairman_password = 21,   // ApplyForChairman
  e_kiv_not_logged_in = 52,             // GetConferenceList
  e_kiv_already_in_conference = 54,     // GetConferenceList
};

// A pending speaking request: member id and name.
typedef std::pair<int, PString> KIVSpeakingRequest;

class CKIVProtocol
{
public:
  // 0: releases the engine's own lists, strings and locks.
  virtual ~CKIVProtocol() {}

  // 1-9: sessions and sinks.
  // serverAddress is "host:port". Returns 0 or a login refusal code.
  virtual int LoginToManager(const PString& account, const PString& password,
                             const PString& serverAddress) = 0;
  // Returns 0 or a channel-opening refusal code.
  virtual int JoinConference(const PString& serverAddress, int signalPort, int videoPort,
                             int videoPort2, int audioPort, int memberId,
                             const PString& userName, bool clusterMode,
                             const PString& clusterAddress, int clusterPort) = 0;
  virtual int JoinConferenceById(int conferenceId, const PString& password) = 0;
  virtual void LogoutFromManager() = 0;
  virtual void LeaveConference() = 0;
  virtual bool IsLoggedInToManager() = 0;
  virtual bool IsInConference() = 0;
  virtual void SetMGRCallback(CMGRCallback* callback) = 0;
  // Stores the sink, then lets the conference receive threads run.
  virtual void SetMCUCallback(CMCUCallback* callback) = 0;

  // 10-17: member videos, lists and records.
  virtual int OpenMemberVideo(int memberId, int stream, KIVWindowHandle window, bool force) = 0;
  virtual int CloseMemberVideo(int memberId, int stream, bool force) = 0;
  virtual bool IsMemberVideoOpened(int memberId, int stream) = 0;
  virtual int GetConferenceList(std::list<ConferenceRecord>& conferences) = 0;
  virtual int GetMemberList(std::list<MemberRecord>& members) = 0;
  virtual int GetMemberInfo(MemberRecord* info, int memberId) = 0;
  virtual int GetMemberCount() = 0;
  virtual int GetConferenceInfo(ConferenceRecord* info) = 0;

  // 18-21: volumes.
  virtual int GetMicVolume(int* volume) = 0;
  virtual int GetSpeakerVolume(int* volume) = 0;
  virtual int SetMicVolume(int volume) = 0;
  virtual int SetSpeakerVolume(int volume) = 0;

  // 22-32: chairman and speaking right.
  virtual int SetChairmanPassword(const PString& password) = 0;
  virtual int ApplyForChairman(const PString& password) = 0;
  virtual int ReleaseChairman() = 0;
  virtual bool IsChairman() = 0;
  virtual int GetChairmanId() = 0;
  virtual int ApplyForSpeaking(int memberId) = 0;
  virtual int CancelSpeaking(int memberId) = 0;
  virtual bool IsSpeaking() = 0;
  virtual int StartChairmanSync() = 0;
  virtual int StopChairmanSync() = 0;
  virtual bool IsChairmanSyncOn() = 0;

  // 33-43: encoder, voice processing, session state, pending requests.
  virtual int GetEncoderParameters(int memberId, int stream, int* width, int* height,
                                   int* frameRate, int* kbps, bool* networkAdaptive) = 0;
  virtual int SetEncoderParameters(int memberId, int stream, int width, int height,
                                   int frameRate, int kbps, bool networkAdaptive) = 0;
  virtual int GetVoiceProcessing(bool* echoCancellation, bool* noiseSuppression,
                                 bool* gainControl, bool* voiceDetection) = 0;
  virtual int SetVoiceProcessing(bool echoCancellation, bool noiseSuppression,
                                 bool gainControl, bool voiceDetection) = 0;
  virtual int SetNetworkAdaptive(bool enable) = 0;
  virtual bool GetNetworkAdaptive() = 0;
  // 0 idle, 1 in conference, 2 meeting over, 3 conference server lost.
  virtual int GetSessionState() = 0;
  virtual int TakeSpeakingRequests(std::list<KIVSpeakingRequest>& requests) = 0;
  virtual int RemoveSpeakingRequest(int memberId) = 0;
  virtual int RemoveDataOperationRightRequest(int memberId) = 0;
  virtual int SetReservedFlag(bool flag) = 0;

  // 44-47: identity and statistics.
  // <windows.h> maps GetUserName to GetUserNameW/GetUserNameA; the slot is
  // declared under its own name, and the two forwarders (not virtual) keep
  // callers compiling whichever way round the headers were included. An
  // implementation defines it where that macro is not in force.
#pragma push_macro("GetUserName")
#undef GetUserName
  virtual PString GetUserName() = 0;
#if defined(_WIN32)
  PString GetUserNameA() { return GetUserName(); }
  PString GetUserNameW() { return GetUserName(); }
#endif
#pragma pop_macro("GetUserName")
  virtual int GetMGRUserId() = 0;
  virtual int GetLocalMemberId() = 0;
  virtual int GetMediaStatistics(MediaStatistics* statistics, int kind) = 0;

  // 48-56: lecture mode and reserved operations.
  virtual int StartChairmanSpeechMode() = 0;
  virtual int StopChairmanSpeechMode() = 0;
  virtual bool IsChairmanSpeechModeOn() = 0;
  virtual bool IsMCUConnected(int unused) = 0;
  virtual bool IsMCUReachable(int unused) = 0;
  virtual int ReservedRequest(int unused) = 0;
  virtual bool IsPlayoutTest() = 0;
  virtual bool IsLoopbackTest() = 0;
  virtual bool IsReservedFeatureOn() = 0;

  // 57-60: camera, manager users, invitation, removal.
  virtual int ControlPTZ(int memberId, int command) = 0;
  virtual int GetMGROnlineMemberList(std::list<OnlineUserRecord>& users) = 0;
  virtual int InviteMember(int userId, int conferenceId, const PString& password) = 0;
  virtual int KickMember(int memberId) = 0;

  // 61-78: audio. usage: 0 conference, 1 playout test, 2 loopback test.
  virtual int StartAudio(int recordingDevice, int playoutDevice, int codec,
                         bool echoCancellation, bool noiseSuppression, bool gainControl,
                         bool voiceDetection, int usage) = 0;
  virtual int StopAudio() = 0;
  virtual int GetNumOfRecordingDevices(int* count) = 0;
  virtual int GetNumOfPlayoutDevices(int* count) = 0;
  virtual int GetRecordingDeviceName(int index, char* name, char* guid) = 0;
  virtual int GetPlayoutDeviceName(int index, char* name, char* guid) = 0;
  virtual int QueryRecordingDeviceStatus(bool* available) = 0;
  virtual int QueryPlayoutDeviceStatus(bool* available) = 0;
  virtual int SetRecordingDevice(int index) = 0;
  virtual int SetPlayoutDevice(int index) = 0;
  virtual int SetSystemOutputMute(bool mute) = 0;
  virtual int GetSystemOutputMute(bool* mute) = 0;
  virtual int SetInputMute(bool mute) = 0;
  virtual int GetInputMute(bool* mute) = 0;
  virtual int SetSystemInputMute(bool mute) = 0;
  virtual int GetSystemInputMute(bool* mute) = 0;
  virtual int GetSpeechInputLevel(unsigned* level) = 0;
  virtual int GetSpeechOutputLevel(unsigned* level) = 0;

  // 79-100: video engine, captions, recording, polling.
  virtual int StartVideoEngine(VideoEngineConfig config) = 0;
  virtual int StopVideoEngine() = 0;
  virtual int SetVideoEngineConfig(VideoEngineConfig config) = 0;
  virtual int GetVideoEngineConfig(VideoEngineConfig* config) = 0;
  virtual int GetVideoDeviceList(std::list<VideoDeviceInfo>& devices) = 0;
  virtual int QueryVideoEngineText(PString* text, int first, int second) = 0;
  virtual int SetVideoEngineOption(int value) = 0;
  virtual int ShowVideoAdjustDialog(KIVWindowHandle owner) = 0;
  virtual int SetVideoEngineSetting(int value) = 0;
  virtual int SetLocalVideoWindow(KIVWindowHandle window) = 0;
  virtual int CheckRemoteVideo(int memberId, int stream) = 0;
  virtual int CheckLocalVideo() = 0;
  virtual int SetRemoteVideoCaption(int memberId, int stream, const PString& text, int line) = 0;
  virtual int SetLocalVideoCaption(const PString& text, int line) = 0;
  virtual int SetVideoOriginalRatio(int memberId, int stream, bool originalRatio) = 0;
  virtual int StartRecording(int frameRate, int quality) = 0;
  virtual bool IsRecording() = 0;
  virtual int CheckRecorder() = 0;
  virtual int StopRecording() = 0;
  virtual int GetNextPollingMember(int* memberId, PString* name) = 0;
  virtual int EnableLocalVideo(bool enable) = 0;
  virtual bool IsLayoutChangeAllowed() = 0;

  // 101-114: layout, conference control, chat, data activities.
  virtual void SetVideoLayout(VideoLayoutRecord layout) = 0;
  virtual int MuteAllMembers() = 0;
  virtual int LockConference(bool lock) = 0;
  virtual bool IsConferenceLocked() = 0;
  virtual int RefreshVideoInfo(int memberId, int stream, bool show) = 0;
  // recipient 0 is everybody.
  virtual int SendChatMessage(int recipient, const PString& text, ChatFormat format) = 0;
  // Data tabs: 0 whiteboard, 1 shared browsing, 2 desktop sharing,
  // 3 file sharing, 4 voting, 5 media sharing.
  virtual int SetDataConferenceLayout(int dataTab) = 0;
  virtual int GetDataConferenceLayout() = 0;
  virtual bool HasDataOperationRight() = 0;
  virtual int ApplyDataOperationRight(int memberId) = 0;
  virtual int CancelDataOperationRight(int memberId) = 0;
  virtual int CancelAllDataOperationRights() = 0;
  virtual int SetAppShareAuditControlRight(bool enable) = 0;
  virtual int SetNetworkStatusReport(bool on) = 0;

  // 115-121: folders and prompt sound, screen capture.
  virtual int SetRecordingFolder(const PString& folder) = 0;
  virtual int SetDownloadFolder(const PString& folder) = 0;
  virtual int SetSystemPromptSound(const PString& waveFile) = 0;
  virtual PString GetRecordingFolder() = 0;
  virtual PString GetDownloadFolder() = 0;
  virtual PString GetSystemPromptSound() = 0;
  virtual int CaptureScreenToWhiteboard() = 0;

  // 122-133: camera control settings, devices, received-video processing.
  virtual int GetPTZSettings(std::list<PString>& protocolNames, int* protocolIndex,
                             int* portIndex, int* baudRateIndex, int* dataBitsIndex,
                             int* stopBitsIndex, int* parityIndex, bool* remoteControl) = 0;
  virtual int SetPTZSettings(int protocolIndex, int portIndex, int baudRateIndex,
                             int dataBitsIndex, int stopBitsIndex, int parityIndex,
                             bool remoteControl) = 0;
  virtual int SetVideoRenderMode(int mode) = 0;
  virtual int SetVideoDeinterlace(bool deinterlace) = 0;
  virtual bool GetRecordingDeviceStatus() = 0;
  virtual bool GetPlayoutDeviceStatus() = 0;
  // 0: the capture device was lost.
  virtual int GetVideoCaptureDeviceStatus() = 0;
  virtual void SetVideoColorEnhancement(int memberId, int stream, bool enable) = 0;
  virtual bool GetVideoColorEnhancement(int memberId, int stream) = 0;
  virtual void SetVideoDenoise(int memberId, int stream, bool enable) = 0;
  virtual bool GetVideoDenoise(int memberId, int stream) = 0;
  virtual void AdjustVideoBrightness(int memberId, int stream, bool brighter) = 0;

  // 134-145: data-activity modules, created and destroyed on the engine's side.
  virtual CWhiteboard* CreateWhiteboard() = 0;
  virtual CWebShare* CreateWebShare() = 0;
  virtual CAppShare* CreateAppShare() = 0;
  virtual CFileShare* CreateFileShare() = 0;
  virtual CVote* CreateVote() = 0;
  virtual CFFplay* CreateFFPlayer() = 0;
  virtual void DestroyWhiteboard(CWhiteboard* whiteboard) = 0;
  virtual void DestroyWebShare(CWebShare* webShare) = 0;
  virtual void DestroyAppShare(CAppShare* appShare) = 0;
  virtual void DestroyFileShare(CFileShare* fileShare) = 0;
  virtual void DestroyVote(CVote* vote) = 0;
  virtual void DestroyFFPlayer(CFFplay* player) = 0;

  // 146-151.
  virtual PString GetVersion() = 0;
  virtual int SetAppShareShowExtraInfo(bool show) = 0;
  virtual void SetVideoPolling(bool polling) = 0;
  virtual bool IsVideoPolling() = 0;
  virtual void SetVideoFontColor(int colour) = 0;
  virtual void SetServerList(std::list<ServerRecord> servers) = 0;
};

// kivprotocol.dll's exports, bound by name through the callers' import
// tables. The engine's sources define KIVPROTOCOL_EXPORTS; a program that
// links the engine's units statically (the engine's own tests) defines
// KIVPROTOCOL_STATIC.
#if defined(_WIN32) && !defined(KIVPROTOCOL_STATIC)
#  if defined(KIVPROTOCOL_EXPORTS)
#    define KIVPROTOCOL_API __declspec(dllexport)
#  else
#    define KIVPROTOCOL_API __declspec(dllimport)
#  endif
#else
#  define KIVPROTOCOL_API
#endif

extern "C" {

// A new engine keeping the caller's configuration (not owned; it must outlive
// the engine); null when it cannot be allocated.
KIVPROTOCOL_API CKIVProtocol* CreateKIVProtocol(PConfig* config);

// Deletes the engine through its virtual destructor; null is ignored.
KIVPROTOCOL_API void DestoryKIVProtocol(CKIVProtocol* protocol);

}
