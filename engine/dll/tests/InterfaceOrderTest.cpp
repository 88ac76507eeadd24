// The binary order of the interfaces that cross deliverables.
//
// The engine, the client, the launcher and the modules call each other
// through virtual tables compiled separately, so every operation must keep
// its slot and its signature. Each table below lists the operations by name
// in the documented order, with the documented signature; the signature is
// checked by the compiler and the slot through the member-function pointer:
// with the Itanium C++ ABI (g++ and mingw-w64) a pointer to a virtual member
// function holds 1 + slot * sizeof(void*) in its first word. A virtual
// destructor takes two slots (the complete and the deleting destructor), so
// an interface with its destructor first has its first operation at slot 2.
#if defined(_WIN32)
// The headers must live beside <windows.h> (GetUserName is a macro there).
#include <windows.h>
#endif

#include "KIVProtocol.h"
#include "MCUCallback.h"
#include "MGRCallback.h"

#include "AppShare.h"
#include "AppShareCallback.h"
#include "ConferenceVoiceEngine.h"
#include "ConferenceVoiceEngineCallback.h"
#include "FFCallback.h"
#include "FFplay.h"
#include "FileShare.h"
#include "FileShareCallback.h"
#include "PlaxCallback.h"
#include "VideoEngineCallback.h"
#include "Vote.h"
#include "VoteCallback.h"
#include "WebShare.h"
#include "WebShareCallback.h"
#include "Whiteboard.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(_WIN32)
// Callers that include <windows.h> first reach the slot through the macro's
// name.
static_assert(std::is_same<decltype(&CKIVProtocol::GetUserNameW), PString (CKIVProtocol::*)()>::value,
              "GetUserName forwarder");
#undef GetUserName
#endif

namespace {

// Pairs an operation's name with the virtual-table slot its member-function pointer encodes, so a
// failed check can report which operation moved.
struct Slot
{
  // The stringized operation name from KIV_OP; a string literal, so the pointer stays valid for
  // the whole run.
  const char* name;
  // Counted in pointer-sized entries from where the object's virtual-table pointer points, as the
  // Itanium ABI numbers them.
  std::ptrdiff_t slot;  // -1: not a virtual operation
};

// The explicit template arguments make the documented signature the
// parameter's type: a member of any other type does not convert to it.
template <class C, class F>
Slot SlotOf(const char* name, F C::*member)
{
  // On an ABI whose member-function pointers are not two words, this file stops compiling instead
  // of reading a wrong layout.
  static_assert(sizeof(member) == 2 * sizeof(std::ptrdiff_t),
                "Itanium member-function pointer: {ptr, adj}");
  // The bytes are copied out with memcpy rather than read through a cast pointer, which keeps the
  // read within the language's aliasing rules.
  std::ptrdiff_t words[2];
  // Only the first word matters here; the second is the this-adjustment, which is zero for these
  // single-inheritance interfaces.
  std::memcpy(words, &member, sizeof(words));
  // An even first word is a plain function address, meaning the name resolved to a non-virtual
  // member. The -1 it yields never equals an expected slot, so the check fails and names that
  // operation.
  if ((words[0] & 1) == 0)
    return {name, -1};
  // With 8-byte pointers, slot 5 is stored as 1 + 5 * 8 = 41, and (41 - 1) / 8 gives 5 back; with
  // 4-byte pointers it is stored as 21, and (21 - 1) / 4 also gives 5.
  return {name, static_cast<std::ptrdiff_t>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)))};
}

// Relies on a local alias named Iface being in scope wherever it is used. The signature travels as
// __VA_ARGS__ because a function type such as int(int, int) contains commas that would otherwise
// split the macro's arguments.
#define KIV_OP(name, ...) SlotOf<Iface, __VA_ARGS__>(#name, &Iface::name)

// Slots of an interface's operations must run first, first + 1, ... in the
// order of the table. Messages number the operations as the documentation
// does, counting a leading destructor as #0.
void ExpectConsecutiveSlots(const std::vector<Slot>& table, std::ptrdiff_t first)
{
  // The first reported number is 1 when a leading destructor holds slots 0 and 1, else 0. For
  // example, CloseMemberVideo sits at index 10 of the engine table and is reported as #11,
  // matching the table's own markers.
  const std::size_t number = first == 2 ? 1 : 0;
  // Every entry is checked rather than stopping at the first mismatch. An operation inserted in
  // the middle shows up as the first failing entry, followed by all later entries off by one.
  for (std::size_t i = 0; i < table.size(); ++i) {
    // If the expected slot is first + i, the operations form one unbroken run in table order, with
    // no gaps and no reordering.
    EXPECT_EQ(table[i].slot, first + static_cast<std::ptrdiff_t>(i))
        << "operation #" << (number + i) << " " << table[i].name;
  }
}

// A virtual operation added by a derived class lands right after the base's
// last slot, which gives the number of slots of the base.
template <class Base>
struct Appended : Base
{
  // Given an empty body so that Appended needs no other definition. Only its address is taken,
  // never its call.
  virtual void AppendedOperation() {}
};

// For CMGRCallback, the destructor's two slots and five operations fill slots 0 to 6, so
// AppendedOperation lands at 7 and 7 is returned. The count holds even when the base's destructor
// comes last, because Appended's implicit destructor reuses the base's slots instead of adding new
// ones.
template <class Base>
std::ptrdiff_t SlotCount()
{
  using Iface = Appended<Base>;
  // The type must be exactly void() on Appended<Base>, the class that declares AppendedOperation,
  // or SlotOf's parameter will not accept it.
  return KIV_OP(AppendedOperation, void()).slot;
}

template <class C>
void ExpectPlainInterface()
{
  // True only if some pure virtual operation is left unoverridden, so callers cannot create the
  // interface directly and must get it from its provider.
  EXPECT_TRUE(std::is_abstract<C>::value);
  // No data members: the virtual-table pointer only.
  EXPECT_EQ(sizeof(C), sizeof(void*));
}

// Checks the shape, the leading virtual destructor, the slot of every listed operation and the
// total slot count, so that nothing unlisted hides after the last entry.
TEST(InterfaceOrderTest, KIVProtocolHas152OperationsInBindingOrder)
{
  using Iface = CKIVProtocol;
  // Any added data member or second polymorphic base would change the object's size seen by
  // separately compiled callers.
  ExpectPlainInterface<Iface>();
  // Required because the expected slots start at 2: the destructor's two entries come before
  // LoginToManager.
  EXPECT_TRUE(std::has_virtual_destructor<Iface>::value);

  // Each entry is compiled against its documented signature, so a changed parameter or return type
  // stops the build instead of failing at run time.
  const std::vector<Slot> table = {
      // #0 is the virtual destructor.
      KIV_OP(LoginToManager, int(const PString&, const PString&, const PString&)),
      KIV_OP(JoinConference, int(const PString&, int, int, int, int, int, const PString&, bool,
                                 const PString&, int)),
      KIV_OP(JoinConferenceById, int(int, const PString&)),
      KIV_OP(LogoutFromManager, void()),
      KIV_OP(LeaveConference, void()),
      KIV_OP(IsLoggedInToManager, bool()),
      KIV_OP(IsInConference, bool()),
      KIV_OP(SetMGRCallback, void(CMGRCallback*)),
      KIV_OP(SetMCUCallback, void(CMCUCallback*)),
      KIV_OP(OpenMemberVideo, int(int, int, KIVWindowHandle, bool)),
      // #11
      KIV_OP(CloseMemberVideo, int(int, int, bool)),
      KIV_OP(IsMemberVideoOpened, bool(int, int)),
      KIV_OP(GetConferenceList, int(std::list<ConferenceRecord>&)),
      KIV_OP(GetMemberList, int(std::list<MemberRecord>&)),
      KIV_OP(GetMemberInfo, int(MemberRecord*, int)),
      KIV_OP(GetMemberCount, int()),
      KIV_OP(GetConferenceInfo, int(ConferenceRecord*)),
      KIV_OP(GetMicVolume, int(int*)),
      KIV_OP(GetSpeakerVolume, int(int*)),
      KIV_OP(SetMicVolume, int(int)),
      // #21
      KIV_OP(SetSpeakerVolume, int(int)),
      KIV_OP(SetChairmanPassword, int(const PString&)),
      KIV_OP(ApplyForChairman, int(const PString&)),
      KIV_OP(ReleaseChairman, int()),
      KIV_OP(IsChairman, bool()),
      KIV_OP(GetChairmanId, int()),
      KIV_OP(ApplyForSpeaking, int(int)),
      KIV_OP(CancelSpeaking, int(int)),
      KIV_OP(IsSpeaking, bool()),
      KIV_OP(StartChairmanSync, int()),
      // #31
      KIV_OP(StopChairmanSync, int()),
      KIV_OP(IsChairmanSyncOn, bool()),
      KIV_OP(GetEncoderParameters, int(int, int, int*, int*, int*, int*, bool*)),
      KIV_OP(SetEncoderParameters, int(int, int, int, int, int, int, bool)),
      KIV_OP(GetVoiceProcessing, int(bool*, bool*, bool*, bool*)),
      KIV_OP(SetVoiceProcessing, int(bool, bool, bool, bool)),
      KIV_OP(SetNetworkAdaptive, int(bool)),
      KIV_OP(GetNetworkAdaptive, bool()),
      KIV_OP(GetSessionState, int()),
      KIV_OP(TakeSpeakingRequests, int(std::list<std::pair<int, PString>>&)),
      // #41
      KIV_OP(RemoveSpeakingRequest, int(int)),
      KIV_OP(RemoveDataOperationRightRequest, int(int)),
      KIV_OP(SetReservedFlag, int(bool)),
      KIV_OP(GetUserName, PString()),
      KIV_OP(GetMGRUserId, int()),
      KIV_OP(GetLocalMemberId, int()),
      KIV_OP(GetMediaStatistics, int(MediaStatistics*, int)),
      KIV_OP(StartChairmanSpeechMode, int()),
      KIV_OP(StopChairmanSpeechMode, int()),
      KIV_OP(IsChairmanSpeechModeOn, bool()),
      // #51
      KIV_OP(IsMCUConnected, bool(int)),
      KIV_OP(IsMCUReachable, bool(int)),
      KIV_OP(ReservedRequest, int(int)),
      KIV_OP(IsPlayoutTest, bool()),
      KIV_OP(IsLoopbackTest, bool()),
      KIV_OP(IsReservedFeatureOn, bool()),
      KIV_OP(ControlPTZ, int(int, int)),
      KIV_OP(GetMGROnlineMemberList, int(std::list<OnlineUserRecord>&)),
      KIV_OP(InviteMember, int(int, int, const PString&)),
      KIV_OP(KickMember, int(int)),
      // #61
      KIV_OP(StartAudio, int(int, int, int, bool, bool, bool, bool, int)),
      KIV_OP(StopAudio, int()),
      KIV_OP(GetNumOfRecordingDevices, int(int*)),
      KIV_OP(GetNumOfPlayoutDevices, int(int*)),
      KIV_OP(GetRecordingDeviceName, int(int, char*, char*)),
      KIV_OP(GetPlayoutDeviceName, int(int, char*, char*)),
      KIV_OP(QueryRecordingDeviceStatus, int(bool*)),
      KIV_OP(QueryPlayoutDeviceStatus, int(bool*)),
      KIV_OP(SetRecordingDevice, int(int)),
      KIV_OP(SetPlayoutDevice, int(int)),
      // #71
      KIV_OP(SetSystemOutputMute, int(bool)),
      KIV_OP(GetSystemOutputMute, int(bool*)),
      KIV_OP(SetInputMute, int(bool)),
      KIV_OP(GetInputMute, int(bool*)),
      KIV_OP(SetSystemInputMute, int(bool)),
      KIV_OP(GetSystemInputMute, int(bool*)),
      KIV_OP(GetSpeechInputLevel, int(unsigned*)),
      KIV_OP(GetSpeechOutputLevel, int(unsigned*)),
      KIV_OP(StartVideoEngine, int(VideoEngineConfig)),
      KIV_OP(StopVideoEngine, int()),
      // #81
      KIV_OP(SetVideoEngineConfig, int(VideoEngineConfig)),
      KIV_OP(GetVideoEngineConfig, int(VideoEngineConfig*)),
      KIV_OP(GetVideoDeviceList, int(std::list<VideoDeviceInfo>&)),
      KIV_OP(QueryVideoEngineText, int(PString*, int, int)),
      KIV_OP(SetVideoEngineOption, int(int)),
      KIV_OP(ShowVideoAdjustDialog, int(KIVWindowHandle)),
      KIV_OP(SetVideoEngineSetting, int(int)),
      KIV_OP(SetLocalVideoWindow, int(KIVWindowHandle)),
      KIV_OP(CheckRemoteVideo, int(int, int)),
      KIV_OP(CheckLocalVideo, int()),
      // #91
      KIV_OP(SetRemoteVideoCaption, int(int, int, const PString&, int)),
      KIV_OP(SetLocalVideoCaption, int(const PString&, int)),
      KIV_OP(SetVideoOriginalRatio, int(int, int, bool)),
      KIV_OP(StartRecording, int(int, int)),
      KIV_OP(IsRecording, bool()),
      KIV_OP(CheckRecorder, int()),
      KIV_OP(StopRecording, int()),
      KIV_OP(GetNextPollingMember, int(int*, PString*)),
      KIV_OP(EnableLocalVideo, int(bool)),
      KIV_OP(IsLayoutChangeAllowed, bool()),
      // #101
      KIV_OP(SetVideoLayout, void(VideoLayoutRecord)),
      KIV_OP(MuteAllMembers, int()),
      KIV_OP(LockConference, int(bool)),
      KIV_OP(IsConferenceLocked, bool()),
      KIV_OP(RefreshVideoInfo, int(int, int, bool)),
      KIV_OP(SendChatMessage, int(int, const PString&, ChatFormat)),
      KIV_OP(SetDataConferenceLayout, int(int)),
      KIV_OP(GetDataConferenceLayout, int()),
      KIV_OP(HasDataOperationRight, bool()),
      KIV_OP(ApplyDataOperationRight, int(int)),
      // #111
      KIV_OP(CancelDataOperationRight, int(int)),
      KIV_OP(CancelAllDataOperationRights, int()),
      KIV_OP(SetAppShareAuditControlRight, int(bool)),
      KIV_OP(SetNetworkStatusReport, int(bool)),
      KIV_OP(SetRecordingFolder, int(const PString&)),
      KIV_OP(SetDownloadFolder, int(const PString&)),
      KIV_OP(SetSystemPromptSound, int(const PString&)),
      KIV_OP(GetRecordingFolder, PString()),
      KIV_OP(GetDownloadFolder, PString()),
      KIV_OP(GetSystemPromptSound, PString()),
      // #121
      KIV_OP(CaptureScreenToWhiteboard, int()),
      KIV_OP(GetPTZSettings, int(std::list<PString>&, int*, int*, int*, int*, int*, int*, bool*)),
      KIV_OP(SetPTZSettings, int(int, int, int, int, int, int, bool)),
      KIV_OP(SetVideoRenderMode, int(int)),
      KIV_OP(SetVideoDeinterlace, int(bool)),
      KIV_OP(GetRecordingDeviceStatus, bool()),
      KIV_OP(GetPlayoutDeviceStatus, bool()),
      KIV_OP(GetVideoCaptureDeviceStatus, int()),
      KIV_OP(SetVideoColorEnhancement, void(int, int, bool)),
      KIV_OP(GetVideoColorEnhancement, bool(int, int)),
      // #131
      KIV_OP(SetVideoDenoise, void(int, int, bool)),
      KIV_OP(GetVideoDenoise, bool(int, int)),
      KIV_OP(AdjustVideoBrightness, void(int, int, bool)),
      KIV_OP(CreateWhiteboard, CWhiteboard*()),
      KIV_OP(CreateWebShare, CWebShare*()),
      KIV_OP(CreateAppShare, CAppShare*()),
      KIV_OP(CreateFileShare, CFileShare*()),
      KIV_OP(CreateVote, CVote*()),
      KIV_OP(CreateFFPlayer, CFFplay*()),
      KIV_OP(DestroyWhiteboard, void(CWhiteboard*)),
      // #141
      KIV_OP(DestroyWebShare, void(CWebShare*)),
      KIV_OP(DestroyAppShare, void(CAppShare*)),
      KIV_OP(DestroyFileShare, void(CFileShare*)),
      KIV_OP(DestroyVote, void(CVote*)),
      KIV_OP(DestroyFFPlayer, void(CFFplay*)),
      KIV_OP(GetVersion, PString()),
      KIV_OP(SetAppShareShowExtraInfo, int(bool)),
      KIV_OP(SetVideoPolling, void(bool)),
      KIV_OP(IsVideoPolling, bool()),
      KIV_OP(SetVideoFontColor, void(int)),
      // #151
      KIV_OP(SetServerList, void(std::list<ServerRecord>)),
  };
  // This is an ASSERT, so a dropped or added entry ends the test here, before the slot messages,
  // whose numbering would all be shifted.
  ASSERT_EQ(table.size(), 151u);
  // The destructor holds the first entry (two slots).
  ExpectConsecutiveSlots(table, 2);
  // 2 destructor slots plus 151 operations gives 153. An extra virtual operation declared after
  // SetServerList would raise this count and fail.
  EXPECT_EQ(SlotCount<Iface>(), 2 + 151);
}

// This interface has its virtual destructor at the end, so its operations are numbered from 0.
TEST(InterfaceOrderTest, MCUCallbackHas17OperationsThenItsDestructor)
{
  using Iface = CMCUCallback;
  ExpectPlainInterface<Iface>();
  // If the destructor were removed, the slot count would drop from 19 to 17.
  EXPECT_TRUE(std::has_virtual_destructor<Iface>::value);

  // If a leading destructor were added, OnMemberJoined would move to slot 2 and every entry here
  // would fail.
  const std::vector<Slot> table = {
      KIV_OP(OnMemberJoined, void(int, const PString&, int)),
      KIV_OP(OnMemberLeft, void(int, const PString&)),
      KIV_OP(OnSpeakingRightChanged, void(int, bool)),
      KIV_OP(OnConferenceStatus, void(const PString&, const PString&, const PString&,
                                      const PString&, const PString&)),
      KIV_OP(OnVideoLayoutSync, void(VideoLayoutRecord)),
      KIV_OP(OnChatMessage, void(int, const PString&, ChatFormat)),
      KIV_OP(OnRollingText, void(int, const PString&)),
      KIV_OP(OnConferenceComingToEnd, void(const PString&)),
      KIV_OP(OnDataConferenceLayout, void(int)),
      KIV_OP(OnConferenceModeChanged, void(bool)),
      KIV_OP(OnDataOperationRightChanged, void(int, bool)),
      KIV_OP(OnApplyForSpeaking, void(const PString&, int)),
      KIV_OP(OnApplyDataOperationRight, void(const PString&, int)),
      KIV_OP(OnMCUDisconnected, void()),
      KIV_OP(OnMeetingOver, void()),
      KIV_OP(OnKickedByChairman, void()),
      KIV_OP(OnChairmanChanged, void(int)),
  };
  // Guards the 17 in the expected total below against a table that has lost or gained an entry.
  ASSERT_EQ(table.size(), 17u);
  // Slot 0 is OnMemberJoined: the destructor is not first; with 17 + 2 slots
  // in all, it takes the last two.
  ExpectConsecutiveSlots(table, 0);
  // Operations fill slots 0 to 16, so the destructor's complete and deleting entries must be at 17
  // and 18.
  EXPECT_EQ(SlotCount<Iface>(), 17 + 2);
}

// The opposite layout to CMCUCallback: destructor first, so operations start at slot 2 and
// messages number them from #1.
TEST(InterfaceOrderTest, MGRCallbackHasItsDestructorThenFiveOperations)
{
  using Iface = CMGRCallback;
  ExpectPlainInterface<Iface>();
  // This is what makes starting at slot 2 correct for the table below.
  EXPECT_TRUE(std::has_virtual_destructor<Iface>::value);

  // No size assertion follows, so the total count below is what catches an operation missing from
  // this list.
  const std::vector<Slot> table = {
      KIV_OP(OnConferenceListUpdated, void(std::list<ConferenceRecord>)),
      KIV_OP(OnConferenceOnlineNumsUpdated, void(int, int)),
      KIV_OP(OnMGROnlineMemberListUpdated, void(std::list<OnlineUserRecord>)),
      KIV_OP(OnJoinConference, void(int, const PString&)),
      KIV_OP(OnClusterServerListUpdated, void(std::list<ServerRecord>)),
  };
  // Starting at 2 reports OnConferenceOnlineNumsUpdated as operation #2.
  ExpectConsecutiveSlots(table, 2);
  // 7 means nothing follows OnClusterServerListUpdated.
  EXPECT_EQ(SlotCount<Iface>(), 2 + 5);
}

// The module interfaces and their engine callbacks: the destructor first,
// then the operations.
struct ModuleCase
{
  // Passed to SCOPED_TRACE, because the operation numbers in messages repeat from case to case.
  const char* interfaceName;
  // Each entry is already checked at compile time against its signature.
  std::vector<Slot> table;
  // Taken from SlotCount on the real interface when the case is built, not written by hand.
  std::ptrdiff_t slotCount;
  // Always 2 in ModuleCases, since each of these interfaces starts with its destructor.
  std::ptrdiff_t firstSlot;
};

// Builds a fresh list on each call, in a fixed order: whiteboard, its callback, web share, its
// callback, then the app-share, file-share, vote and player pairs. The test indexes the first four
// cases by position, so changing this order changes what those checks cover.
std::vector<ModuleCase> ModuleCases()
{
  // Each case is pushed inside its own braces so that its own Iface alias is the one KIV_OP
  // resolves against.
  std::vector<ModuleCase> cases;
  {
    using Iface = CWhiteboard;
    // Whiteboard: destructor plus 12 operations, so 14 slots. Its SetCallback takes the callback
    // checked in the next case.
    cases.push_back({"CWhiteboard",
                     {
                         KIV_OP(GetWindowHandle, KIVWindowHandle()),
                         KIV_OP(SetLocalId, void(uint32_t)),
                         KIV_OP(SetPrintFolder, void(const char*)),
                         KIV_OP(ReceiveAction, bool(const void*, uint32_t)),
                         KIV_OP(Refresh, void(uint32_t)),
                         KIV_OP(SetReady, void(uint32_t)),
                         KIV_OP(SetScrollPosition, void(uint32_t, uint32_t)),
                         KIV_OP(SetOperateRight, void(bool)),
                         KIV_OP(AnnounceCurrentPage, void()),
                         KIV_OP(ShareScreen, void()),
                         KIV_OP(SetMaxPrintPages, void(uint32_t)),
                         KIV_OP(SetCallback, void(CPlaxCallback*)),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CPlaxCallback;
    // The whiteboard's callback: 5 operations after the destructor, 7 slots in all.
    cases.push_back({"CPlaxCallback",
                     {
                         KIV_OP(SendFile, void(const char*, int)),
                         KIV_OP(SendAction, bool(const void*, int, int)),
                         KIV_OP(SendScrollPosition, int(int, int)),
                         KIV_OP(CancelFileSend, bool(int)),
                         KIV_OP(CanBroadcast, bool()),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CWebShare;
    // Web share: 8 operations, 10 slots. It is paired with CWebShareCallback through SetCallback.
    cases.push_back({"CWebShare",
                     {
                         KIV_OP(GetWindowHandle, KIVWindowHandle()),
                         KIV_OP(SetLocalId, void(int)),
                         KIV_OP(ReceiveAction, void(const void*, int)),
                         KIV_OP(SetReady, void()),
                         KIV_OP(SetScrollPosition, void(int, int)),
                         KIV_OP(SetOperateRight, void(bool)),
                         KIV_OP(Resync, void()),
                         KIV_OP(SetCallback, void(CWebShareCallback*)),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CWebShareCallback;
    // Web-share callback: 3 operations after the destructor.
    cases.push_back({"CWebShareCallback",
                     {
                         KIV_OP(SendAction, bool(const void*, int, int)),
                         KIV_OP(SendScrollPosition, int(int, int)),
                         KIV_OP(CanBroadcast, bool()),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CAppShare;
    // App share: 11 operations after the destructor.
    cases.push_back({"CAppShare",
                     {
                         KIV_OP(GetWindowHandle, KIVWindowHandle()),
                         KIV_OP(SetLocalId, void(int)),
                         KIV_OP(SetOperateRight, void(bool)),
                         KIV_OP(ReceiveAction, void(const void*, int)),
                         KIV_OP(OnSharedFrame, void(const void*, int, int)),
                         KIV_OP(OnMemberLeft, void(int)),
                         KIV_OP(GetViewedMemberId, int()),
                         KIV_OP(SetAuditControlRight, void(bool)),
                         KIV_OP(SetPromptSound, void(const char*)),
                         KIV_OP(SetShowExtraInfo, void(bool)),
                         KIV_OP(SetCallback, void(CAppShareCallback*)),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CAppShareCallback;
    // App-share callback: 4 operations. GetMemberName writes into a caller-supplied char buffer
    // whose size is passed as the int.
    cases.push_back({"CAppShareCallback",
                     {
                         KIV_OP(OpenSharedStream, int(int)),
                         KIV_OP(CloseSharedStream, int(int)),
                         KIV_OP(SendAction, bool(const void*, int, int)),
                         KIV_OP(GetMemberName, void(char*, int)),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CFileShare;
    // File share: 11 operations; FileTransferInfo is passed by value in OnFileInformation.
    cases.push_back({"CFileShare",
                     {
                         KIV_OP(GetWindowHandle, KIVWindowHandle()),
                         KIV_OP(SetLocalId, void(int)),
                         KIV_OP(AllowFileTransfer, void(int)),
                         KIV_OP(OnFileInformation, void(FileTransferInfo, const char*)),
                         KIV_OP(OnSendProgress, void(int, int)),
                         KIV_OP(OnReceiveProgress, void(int, int)),
                         KIV_OP(OnTransferComplete, void(int, bool)),
                         KIV_OP(SetDownloadFolder, void(const char*)),
                         KIV_OP(SetMaxTransferFileSize, void(int)),
                         KIV_OP(SetOperateRight, void(bool)),
                         KIV_OP(SetCallback, void(CFileShareCallback*)),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CFileShareCallback;
    // File-share callback: 6 operations, two of which pass standard lists across the boundary.
    cases.push_back({"CFileShareCallback",
                     {
                         KIV_OP(GetMemberList, void(std::list<FileShareMember>&)),
                         KIV_OP(SendFile, void(const char*, int)),
                         KIV_OP(RequestFileTransfer, void(int, int)),
                         KIV_OP(SendFileInformation, void(std::list<int>, FileTransferInfo)),
                         KIV_OP(CancelFileSend, bool(int)),
                         KIV_OP(StopFileTransfer, void(int, int)),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CVote;
    // Vote: 7 operations after the destructor.
    cases.push_back({"CVote",
                     {
                         KIV_OP(GetWindowHandle, KIVWindowHandle()),
                         KIV_OP(SetLocalUser, void(int, const char*)),
                         KIV_OP(ReceiveAction, void(const void*, int)),
                         KIV_OP(AllowCreateVoting, void()),
                         KIV_OP(SetOperateRight, void(bool)),
                         KIV_OP(SetChairman, void(bool)),
                         KIV_OP(SetCallback, void(CVoteCallback*)),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CVoteCallback;
    // Vote callback: a single operation, which must sit at slot 2 with 3 slots in all.
    cases.push_back({"CVoteCallback",
                     {
                         KIV_OP(SendAction, bool(const void*, int, int)),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CFFplay;
    // Player: 6 operations, paired with CFFCallback through SetCallback.
    cases.push_back({"CFFplay",
                     {
                         KIV_OP(GetWindowHandle, KIVWindowHandle()),
                         KIV_OP(SetLocalId, void(int)),
                         KIV_OP(ReceiveAction, void(const void*, int)),
                         KIV_OP(SetOperateRight, void(bool)),
                         KIV_OP(OnLeaveConference, void()),
                         KIV_OP(SetCallback, void(CFFCallback*)),
                     },
                     SlotCount<Iface>(), 2});
  }
  {
    using Iface = CFFCallback;
    // Player callback: SendAction's third parameter is a bool here, unlike the int in the other
    // callbacks' SendAction.
    cases.push_back({"CFFCallback",
                     {
                         KIV_OP(SendAction, bool(const void*, int, bool)),
                         KIV_OP(GetMemberName, void(char*, int)),
                     },
                     SlotCount<Iface>(), 2});
  }
  // Returned by value; the test calls this function twice, and each call builds identical cases.
  return cases;
}

TEST(InterfaceOrderTest, ModuleInterfacesAndCallbacksKeepTheirOrder)
{
  // Each case is checked independently, so one interface's failure does not hide another's.
  for (const ModuleCase& c : ModuleCases()) {
    // Attaches the interface name to every failure raised inside this iteration.
    SCOPED_TRACE(c.interfaceName);
    // The destructor's two slots, then the table, then nothing.
    ExpectConsecutiveSlots(c.table, c.firstSlot);
    // If the total equals the start plus the table size, the interface has no operation beyond the
    // listed ones. For example, the whiteboard needs 2 + 12 = 14.
    EXPECT_EQ(c.slotCount, c.firstSlot + static_cast<std::ptrdiff_t>(c.table.size()));
  }
  // The whiteboard: destructor and 12 operations; its callback: destructor
  // and 5; the shared browser: 8, its callback 3.
  const std::vector<ModuleCase> cases = ModuleCases();
  // The loop compares each interface with its own table, so growing both together would pass.
  // These counts pin the first four tables themselves.
  EXPECT_EQ(cases[0].table.size(), 12u);
  EXPECT_EQ(cases[1].table.size(), 5u);
  EXPECT_EQ(cases[2].table.size(), 8u);
  EXPECT_EQ(cases[3].table.size(), 3u);

  // Called per type outside the loop, because this check needs the class as a template argument
  // and the cases carry only names.
  ExpectPlainInterface<CWhiteboard>();
  ExpectPlainInterface<CPlaxCallback>();
  ExpectPlainInterface<CWebShare>();
  ExpectPlainInterface<CWebShareCallback>();
  ExpectPlainInterface<CAppShare>();
  ExpectPlainInterface<CAppShareCallback>();
  ExpectPlainInterface<CFileShare>();
  ExpectPlainInterface<CFileShareCallback>();
  ExpectPlainInterface<CVote>();
  ExpectPlainInterface<CVoteCallback>();
  ExpectPlainInterface<CFFplay>();
  ExpectPlainInterface<CFFCallback>();
}

// Two operations at slots 0 and 1, with the destructor after them.
TEST(InterfaceOrderTest, VideoEngineCallbackHasItsDestructorLast)
{
  using Iface = CVideoEngineCallback;
  ExpectPlainInterface<Iface>();
  // If the destructor were gone, the total would drop to 2.
  EXPECT_TRUE(std::has_virtual_destructor<Iface>::value);
  // Frame data enters as const in OnEncodedFrame but as mutable in OnCapturedFrame; the signatures
  // pin that difference.
  const std::vector<Slot> table = {
      KIV_OP(OnEncodedFrame, void(const uint8_t*, int, int, int, int, int, int, int, int)),
      KIV_OP(OnCapturedFrame,
             void(uint8_t*, int, int, int, int, int, int, int, bool, int, int)),
  };
  // Starts at 0 because the destructor is not first, so messages number these operations #0 and
  // #1.
  ExpectConsecutiveSlots(table, 0);
  // 2 operations plus the destructor's 2 entries at slots 2 and 3.
  EXPECT_EQ(SlotCount<Iface>(), 2 + 2);
}

// Without a virtual destructor, this table has no destructor slots at all.
TEST(InterfaceOrderTest, VoiceEngineCallbackHasTenOperationsAndNoVirtualDestructor)
{
  using Iface = IConferenceVoiceEngineCallback;
  ExpectPlainInterface<Iface>();
  // With no destructor entries, the first operation is at 0 and the total equals the number of
  // operations.
  EXPECT_FALSE(std::has_virtual_destructor<Iface>::value);
  // Eight notifications of 2, 3, 3, 2, 3, 2, 5 and 2 arguments, then the two
  // senders.
  const std::vector<Slot> table = {
      KIV_OP(OnVoiceError, void(int, int)),
      KIV_OP(OnPacketTimeout, void(int, int, int)),
      KIV_OP(OnConnectionState, void(int, bool, int)),
      KIV_OP(OnIncomingSSRCChanged, void(int, unsigned)),
      KIV_OP(OnIncomingCSRCChanged, void(int, unsigned, bool)),
      KIV_OP(OnSpeechLevel, void(int, int)),
      KIV_OP(OnNetworkStatistics, void(int, int, int, int, int)),
      KIV_OP(OnPlayoutFileEnded, void(int, int)),
      KIV_OP(SendPacket, int(int, const void*, int)),
      KIV_OP(SendRTCPPacket, int(int, const void*, int)),
  };
  // OnVoiceError must be at slot 0 and SendRTCPPacket at slot 9.
  ExpectConsecutiveSlots(table, 0);
  // Ten slots in all means nothing follows SendRTCPPacket, since no destructor entries are added.
  EXPECT_EQ(SlotCount<Iface>(), 10);
}

// Like its callback, this interface has no virtual destructor, so numbering starts at Init in slot
// 0.
TEST(InterfaceOrderTest, VoiceEngineBeginsWithInitAndHasNoVirtualDestructor)
{
  using Iface = IConferenceVoiceEngine;
  ExpectPlainInterface<Iface>();
  // Destruction is meant to go through DestroyEngine rather than through a virtual destructor, so
  // none appears in the table.
  EXPECT_FALSE(std::has_virtual_destructor<Iface>::value);
  // The operations the engine calls, in declaration order, Init first.
  const std::vector<Slot> table = {
      KIV_OP(Init, bool(int)),
      KIV_OP(SetNsStatus, int(bool, int)),
      KIV_OP(GetNsStatus, int(bool*, int*)),
      KIV_OP(SetAgcStatus, int(bool, int)),
      KIV_OP(GetAgcStatus, int(bool*, int*)),
      KIV_OP(SetEcStatus, int(bool, int)),
      KIV_OP(GetEcStatus, int(bool*, int*)),
      KIV_OP(GetNumOfCodecs, int()),
      KIV_OP(GetCodec, int(int, VoiceCodecRecord*)),
      KIV_OP(SetSendCodec, int(int, const VoiceCodecRecord*)),
      KIV_OP(GetSendCodec, int(int, VoiceCodecRecord*)),
      KIV_OP(SetVadStatus, int(int, bool, int, bool)),
      KIV_OP(GetVadStatus, int(int, bool*, int*, bool*)),
      KIV_OP(StartPlayingFileLocally, int(int, const char*, bool, int, float, int, int)),
      KIV_OP(StopPlayingFileLocally, int(int)),
      KIV_OP(IsPlayingFileLocally, int(int)),
      KIV_OP(GetNumOfRecordingDevices, int(int*)),
      KIV_OP(GetNumOfPlayoutDevices, int(int*)),
      KIV_OP(GetRecordingDeviceName, int(int, char*, char*)),
      KIV_OP(GetPlayoutDeviceName, int(int, char*, char*)),
      KIV_OP(GetRecordingDeviceStatus, int(bool*)),
      KIV_OP(GetPlayoutDeviceStatus, int(bool*)),
      KIV_OP(SetRecordingDevice, int(int, int)),
      KIV_OP(SetPlayoutDevice, int(int)),
      KIV_OP(RegisterExternalTransport, int(int)),
      KIV_OP(ReceivedRTPPacket, int(int, const void*, int)),
      KIV_OP(ReceivedRTCPPacket, int(int, const void*, int)),
      KIV_OP(SetLocalSSRC, int(int, unsigned)),
      KIV_OP(SetRTCPStatus, int(int, bool)),
      KIV_OP(SetSystemInputMute, int(bool)),
      KIV_OP(GetSystemInputMute, int(bool*)),
      KIV_OP(SetSystemOutputMute, int(bool)),
      KIV_OP(GetSystemOutputMute, int(bool*)),
      KIV_OP(SetMicVolume, int(int)),
      KIV_OP(GetMicVolume, int(int*)),
      KIV_OP(SetSpeakerVolume, int(int)),
      KIV_OP(GetSpeakerVolume, int(int*)),
      KIV_OP(SetInputMute, int(int, bool)),
      KIV_OP(GetInputMute, int(int, bool*)),
      KIV_OP(GetSpeechInputLevel, int(unsigned*)),
      KIV_OP(GetSpeechOutputLevel, int(int, unsigned*)),
      KIV_OP(CreateChannel, int()),
      KIV_OP(DeleteChannel, int(int)),
      KIV_OP(StartReceive, int(int)),
      KIV_OP(StartPlayout, int(int)),
      KIV_OP(StartSend, int(int)),
      KIV_OP(StopSend, int(int)),
      KIV_OP(RegisterCallback, int(IConferenceVoiceEngineCallback*)),
  };
  // Any reordering among the declared operations shifts a slot and fails the matching entry here.
  ExpectConsecutiveSlots(table, 0);
  // Ties the total to the table, so an extra virtual operation after RegisterCallback fails the
  // check.
  EXPECT_EQ(SlotCount<Iface>(), static_cast<std::ptrdiff_t>(table.size()));
  // Made and freed only through the library's two static functions.
  EXPECT_TRUE((std::is_same<decltype(&Iface::CreateEngine), Iface* (*)()>::value));
  // Taking the address of a static member yields an ordinary function pointer, so these checks
  // pass only if both functions are static and take no hidden object argument. Being static, they
  // hold no slot in the table.
  EXPECT_TRUE((std::is_same<decltype(&Iface::DestroyEngine), void (*)(Iface*)>::value));
}

}  // namespace
