// A stand-in engine for the window tests of the launcher and the client:
// records what the program asks of it (every call of interest also goes to
// the ordered call log) and answers with scripted results. Every other
// operation does nothing. The list of operations follows include/KIVProtocol.h.
#pragma once

#include <windows.h>

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "KIVProtocol.h"

#pragma push_macro("GetUserName")
#undef GetUserName

// Overrides the engine interface with stubs: the operations a test scripts return the public
// fields below, the ones it watches store their arguments, and the rest return 0, false, null, an
// empty PString or nothing. lock guards the vectors, memberNames, chairmanPassword and calls; the
// counters and callback pointers are atomics and need no lock. Tests set the scripted fields
// before the program calls in and read the records afterwards.
class FakeKIVProtocol : public CKIVProtocol
{
public:
  // One entry per LoginToManager call, in call order, kept even when loginResult makes that login
  // fail.
  struct Login { std::string account, password, address; };
  struct Invite { int userId; int conferenceId; std::string password; };

  // Scripted answers.
  int loginResult = 0;
  // Read at each GetUserName call, so a test may change it between calls.
  std::string userName = "Alice";
  // GetMGRUserId and GetVersion hand these back as they stand.
  int mgrUserId = 3;
  std::string version = "2.0.1";

  // What the launcher did (lock 'lock' around the vectors).
  std::mutex lock;
  // IsLoggedInToManager answers from this: logged in once any entry exists while loginResult is 0,
  // so no login gives false and one login with loginResult 0 gives true.
  std::vector<Login> logins;
  std::vector<Invite> invites;
  std::atomic<int> logouts{0};
  // Last pointer handed to SetMGRCallback, null before the first; setMgrCallbackCalls counts every
  // call, so registering the same pointer twice still shows 2.
  std::atomic<CMGRCallback*> mgrCallback{nullptr};
  std::atomic<int> setMgrCallbackCalls{0};

  // The client's side.
  struct Join { std::string server; int signalPort, videoPort, videoPort2, audioPort, memberId; std::string userName; bool clusterMode; std::string clusterAddress; int clusterPort; };
  struct Chat { int recipient; std::string text; ChatFormat format; };
  // Returned by JoinConference after the join is recorded, so a scripted failure still leaves an
  // entry in joins.
  int joinResult = 0;
  int sendChatResult = 0;
  // (5 << 16) | 3 is 327680 + 3 = 327683, returned unchanged by GetLocalMemberId.
  int localMemberId = (5 << 16) | 3;
  // Only ids listed here make GetMemberInfo succeed; each name is put into the record's PString as
  // given.
  std::map<int, std::string> memberNames;   // member id -> UTF-8 name
  std::vector<Join> joins;
  std::vector<Chat> chats;
  // Appended by Log in the order calls arrive, across all logged operations; read it through Calls
  // to get a copy taken under lock.
  std::vector<std::string> calls;           // names of the calls, in order
  std::atomic<CMCUCallback*> mcuCallback{nullptr};
  // Overwritten by each SetChairmanPassword, so only the last password stays.
  std::string chairmanPassword;

  // Takes lock itself, and std::mutex is not recursive, so every caller logs before taking its own
  // guard; calling Log while already holding lock would deadlock.
  void Log(const char* call) { std::lock_guard<std::mutex> guard(lock); calls.push_back(call); }
  // Returns a copy made under lock, so the caller can inspect it while logging goes on.
  std::vector<std::string> Calls() { std::lock_guard<std::mutex> guard(lock); return calls; }

  // Records the attempt first and answers loginResult after; account, password and address are
  // kept as std::string copies of the PStrings' text.
  int LoginToManager(const PString& account, const PString& password, const PString& serverAddress) override
  {
    std::lock_guard<std::mutex> guard(lock);
    logins.push_back({account.GetPointer(), password.GetPointer(), serverAddress.GetPointer()});
    return loginResult;
  }
  // Only counted; logins is left as it is, so IsLoggedInToManager still answers true after a
  // logout.
  void LogoutFromManager() override { ++logouts; }
  bool IsLoggedInToManager() override { return !logins.empty() && loginResult == 0; }
  void SetMGRCallback(CMGRCallback* callback) override { mgrCallback = callback; ++setMgrCallbackCalls; }
  // windows.h defines GetUserName as a macro for its A or W function; the undef at the top keeps
  // this override's name intact, and pop_macro restores the macro after the class.
  PString GetUserName() override { return PString(userName); }
  int GetMGRUserId() override { return mgrUserId; }
  PString GetVersion() override { return PString(version); }
  int InviteMember(int userId, int conferenceId, const PString& password) override
  {
    std::lock_guard<std::mutex> guard(lock);
    invites.push_back({userId, conferenceId, password.GetPointer()});
    return 0;
  }

  // Logs before locking because Log takes the same mutex; the join is then recorded with every
  // argument and joinResult returned, so the log and joins are updated under two separate holds of
  // lock.
  int JoinConference(const PString& server, int signalPort, int videoPort, int videoPort2, int audioPort, int memberId,
                     const PString& userName, bool clusterMode, const PString& clusterAddress, int clusterPort) override
  {
    Log("JoinConference");
    std::lock_guard<std::mutex> guard(lock);
    joins.push_back({server.GetPointer(), signalPort, videoPort, videoPort2, audioPort, memberId, userName.GetPointer(),
                     clusterMode, clusterAddress.GetPointer(), clusterPort});
    return joinResult;
  }
  // Neither logged nor recorded, so a join by id leaves nothing a test can check.
  int JoinConferenceById(int, const PString&) override { return 0; }
  void LeaveConference() override { Log("LeaveConference"); }
  // Answers false even after a successful JoinConference; the stub keeps no conference state.
  bool IsInConference() override { return false; }
  // Stores the client's callback after logging the call; null until the first call.
  void SetMCUCallback(CMCUCallback* callback) override { Log("SetMCUCallback"); mcuCallback = callback; }
  int OpenMemberVideo(int, int, KIVWindowHandle, bool) override { return 0; }
  int CloseMemberVideo(int, int, bool) override { return 0; }
  bool IsMemberVideoOpened(int, int) override { return false; }
  // Leaves the passed list untouched and returns 0.
  int GetConferenceList(std::list<ConferenceRecord>&) override { return 0; }
  int GetMemberList(std::list<MemberRecord>&) override { return 0; }
  // Returns 1 and leaves info untouched for an id not in memberNames; for a known id it fills only
  // memberId and name. With memberNames[327683] = "Alice", asking for 327683 gives 0 and that
  // name, asking for 327684 gives 1.
  int GetMemberInfo(MemberRecord* info, int memberId) override
  {
    std::lock_guard<std::mutex> guard(lock);
    auto found = memberNames.find(memberId);
    if (found == memberNames.end())
      return 1;
    info->memberId = memberId;
    info->name = PString(found->second.c_str());
    return 0;
  }
  // Reports 0 regardless of how many names memberNames holds.
  int GetMemberCount() override { return 0; }
  int GetConferenceInfo(ConferenceRecord*) override { return 0; }
  int GetMicVolume(int*) override { return 0; }
  int GetSpeakerVolume(int*) override { return 0; }
  int SetMicVolume(int) override { return 0; }
  int SetSpeakerVolume(int) override { return 0; }
  // Logged, then stored under lock; returns 0 for any password.
  int SetChairmanPassword(const PString& password) override
  {
    Log("SetChairmanPassword");
    std::lock_guard<std::mutex> guard(lock);
    chairmanPassword = password.GetPointer();
    return 0;
  }
  // Reports success but changes nothing: IsChairman and GetChairmanId below still answer false and
  // 0.
  int ApplyForChairman(const PString&) override { return 0; }
  int ReleaseChairman() override { return 0; }
  bool IsChairman() override { return false; }
  int GetChairmanId() override { return 0; }
  int ApplyForSpeaking(int) override { return 0; }
  int CancelSpeaking(int) override { return 0; }
  bool IsSpeaking() override { return false; }
  int StartChairmanSync() override { return 0; }
  int StopChairmanSync() override { return 0; }
  bool IsChairmanSyncOn() override { return false; }
  int GetEncoderParameters(int, int, int*, int*, int*, int*, bool*) override { return 0; }
  int SetEncoderParameters(int, int, int, int, int, int, bool) override { return 0; }
  int GetVoiceProcessing(bool*, bool*, bool*, bool*) override { return 0; }
  int SetVoiceProcessing(bool, bool, bool, bool) override { return 0; }
  int SetNetworkAdaptive(bool) override { return 0; }
  bool GetNetworkAdaptive() override { return false; }
  int GetSessionState() override { return 0; }
  int TakeSpeakingRequests(std::list<KIVSpeakingRequest>&) override { return 0; }
  int RemoveSpeakingRequest(int) override { return 0; }
  int RemoveDataOperationRightRequest(int) override { return 0; }
  int SetReservedFlag(bool) override { return 0; }
  // Returns localMemberId, 327683 unless a test changes it.
  int GetLocalMemberId() override { return localMemberId; }
  int GetMediaStatistics(MediaStatistics*, int) override { return 0; }
  int StartChairmanSpeechMode() override { return 0; }
  int StopChairmanSpeechMode() override { return 0; }
  bool IsChairmanSpeechModeOn() override { return false; }
  bool IsMCUConnected(int) override { return false; }
  bool IsMCUReachable(int) override { return false; }
  int ReservedRequest(int) override { return 0; }
  bool IsPlayoutTest() override { return false; }
  bool IsLoopbackTest() override { return false; }
  bool IsReservedFeatureOn() override { return false; }
  int ControlPTZ(int, int) override { return 0; }
  int GetMGROnlineMemberList(std::list<OnlineUserRecord>&) override { return 0; }
  int KickMember(int) override { return 0; }
  // Logged with its arguments dropped; the call log shows its order against JoinConference and
  // LeaveConference.
  int StartAudio(int, int, int, bool, bool, bool, bool, int) override { Log("StartAudio"); return 0; }
  int StopAudio() override { Log("StopAudio"); return 0; }
  int GetNumOfRecordingDevices(int*) override { return 0; }
  int GetNumOfPlayoutDevices(int*) override { return 0; }
  int GetRecordingDeviceName(int, char*, char*) override { return 0; }
  int GetPlayoutDeviceName(int, char*, char*) override { return 0; }
  int QueryRecordingDeviceStatus(bool*) override { return 0; }
  int QueryPlayoutDeviceStatus(bool*) override { return 0; }
  int SetRecordingDevice(int) override { return 0; }
  int SetPlayoutDevice(int) override { return 0; }
  int SetSystemOutputMute(bool) override { return 0; }
  int GetSystemOutputMute(bool*) override { return 0; }
  int SetInputMute(bool) override { return 0; }
  int GetInputMute(bool*) override { return 0; }
  int SetSystemInputMute(bool) override { return 0; }
  int GetSystemInputMute(bool*) override { return 0; }
  int GetSpeechInputLevel(unsigned*) override { return 0; }
  int GetSpeechOutputLevel(unsigned*) override { return 0; }
  // Logged like StartAudio; the configuration passed is ignored.
  int StartVideoEngine(VideoEngineConfig) override { Log("StartVideoEngine"); return 0; }
  int StopVideoEngine() override { Log("StopVideoEngine"); return 0; }
  int SetVideoEngineConfig(VideoEngineConfig) override { return 0; }
  int GetVideoEngineConfig(VideoEngineConfig*) override { return 0; }
  int GetVideoDeviceList(std::list<VideoDeviceInfo>&) override { return 0; }
  int QueryVideoEngineText(PString*, int, int) override { return 0; }
  int SetVideoEngineOption(int) override { return 0; }
  int ShowVideoAdjustDialog(KIVWindowHandle) override { return 0; }
  int SetVideoEngineSetting(int) override { return 0; }
  int SetLocalVideoWindow(KIVWindowHandle) override { return 0; }
  int CheckRemoteVideo(int, int) override { return 0; }
  int CheckLocalVideo() override { return 0; }
  int SetRemoteVideoCaption(int, int, const PString&, int) override { return 0; }
  int SetLocalVideoCaption(const PString&, int) override { return 0; }
  int SetVideoOriginalRatio(int, int, bool) override { return 0; }
  // Recording is not tracked: StartRecording reports 0 and IsRecording still answers false.
  int StartRecording(int, int) override { return 0; }
  bool IsRecording() override { return false; }
  int CheckRecorder() override { return 0; }
  int StopRecording() override { return 0; }
  int GetNextPollingMember(int*, PString*) override { return 0; }
  int EnableLocalVideo(bool) override { return 0; }
  bool IsLayoutChangeAllowed() override { return false; }
  void SetVideoLayout(VideoLayoutRecord) override {}
  int MuteAllMembers() override { return 0; }
  int LockConference(bool) override { return 0; }
  bool IsConferenceLocked() override { return false; }
  int RefreshVideoInfo(int, int, bool) override { return 0; }
  // Records recipient, text and format after logging, and returns sendChatResult even when it is
  // nonzero, so a scripted failure still leaves the message in chats.
  int SendChatMessage(int recipient, const PString& text, ChatFormat format) override
  {
    Log("SendChatMessage");
    std::lock_guard<std::mutex> guard(lock);
    chats.push_back({recipient, text.GetPointer(), format});
    return sendChatResult;
  }
  int SetDataConferenceLayout(int) override { return 0; }
  int GetDataConferenceLayout() override { return 0; }
  bool HasDataOperationRight() override { return false; }
  int ApplyDataOperationRight(int) override { return 0; }
  int CancelDataOperationRight(int) override { return 0; }
  int CancelAllDataOperationRights() override { return 0; }
  int SetAppShareAuditControlRight(bool) override { return 0; }
  int SetNetworkStatusReport(bool) override { return 0; }
  int SetRecordingFolder(const PString&) override { return 0; }
  int SetDownloadFolder(const PString&) override { return 0; }
  int SetSystemPromptSound(const PString&) override { return 0; }
  // The folder and sound getters return empty PStrings, whatever the matching setters were given.
  PString GetRecordingFolder() override { return PString(); }
  PString GetDownloadFolder() override { return PString(); }
  PString GetSystemPromptSound() override { return PString(); }
  int CaptureScreenToWhiteboard() override { return 0; }
  int GetPTZSettings(std::list<PString>&, int*, int*, int*, int*, int*, int*, bool*) override { return 0; }
  int SetPTZSettings(int, int, int, int, int, int, bool) override { return 0; }
  int SetVideoRenderMode(int) override { return 0; }
  int SetVideoDeinterlace(bool) override { return 0; }
  bool GetRecordingDeviceStatus() override { return false; }
  bool GetPlayoutDeviceStatus() override { return false; }
  int GetVideoCaptureDeviceStatus() override { return 0; }
  void SetVideoColorEnhancement(int, int, bool) override {}
  bool GetVideoColorEnhancement(int, int) override { return false; }
  void SetVideoDenoise(int, int, bool) override {}
  bool GetVideoDenoise(int, int) override { return false; }
  void AdjustVideoBrightness(int, int, bool) override {}
  // Each factory returns null and each Destroy call does nothing, so no whiteboard, web share, app
  // share, file share, vote or player object ever exists.
  CWhiteboard* CreateWhiteboard() override { return nullptr; }
  CWebShare* CreateWebShare() override { return nullptr; }
  CAppShare* CreateAppShare() override { return nullptr; }
  CFileShare* CreateFileShare() override { return nullptr; }
  CVote* CreateVote() override { return nullptr; }
  CFFplay* CreateFFPlayer() override { return nullptr; }
  void DestroyWhiteboard(CWhiteboard*) override {}
  void DestroyWebShare(CWebShare*) override {}
  void DestroyAppShare(CAppShare*) override {}
  void DestroyFileShare(CFileShare*) override {}
  void DestroyVote(CVote*) override {}
  void DestroyFFPlayer(CFFplay*) override {}
  int SetAppShareShowExtraInfo(bool) override { return 0; }
  void SetVideoPolling(bool) override {}
  bool IsVideoPolling() override { return false; }
  void SetVideoFontColor(int) override {}
  // The server list is dropped; nothing here reads it.
  void SetServerList(std::list<ServerRecord>) override {}
};

#pragma pop_macro("GetUserName")
