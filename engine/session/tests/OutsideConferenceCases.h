// Every conference request with what it answers outside a conference
// (before any join, after a leave): 18, and nothing sent. One table for the
// tests of the engine object and of the requests.
#pragma once

#include <functional>
#include <list>
#include <vector>

#include "KIVProtocol.h"

namespace enginetest {

// One row of the table: a label, a request bound to its arguments, and the code it must return. A
// test runs call on an engine and compares the result with expected.
struct OutsideCase
{
  // Label for the row, for telling failing rows apart in a test's output.
  const char* name;
  // Takes the engine by reference, so one table serves any CKIVProtocol instance. Each lambda
  // captures own, other or format by value, so the rows stay valid after this function returns.
  std::function<int(CKIVProtocol&)> call;
  // Every row built below sets this to 18.
  int expected;
};

// own: this terminal's member id in the conference it was or will be in;
// other: another member of it.
inline std::vector<OutsideCase> OutsideConferenceCases(int own, int other)
{
  // Built once and captured by value in the SendChatMessage row, so each copy of the table carries
  // its own default format.
  const ChatFormat format = ChatFormat();
  // Kept apart from the list because the request needs five out-parameters. They are locals of
  // each call, so repeated runs of the row share no state.
  auto encoder = [other](CKIVProtocol& e) {
    // Zero-initialised so the out-parameters hold defined values whether or not the request writes
    // them.
    int w = 0, h = 0, f = 0, k = 0;
    bool a = false;
    return e.GetEncoderParameters(other, 0, &w, &h, &f, &k, &a);
  };
  // Rows are listed request by request, and a test over this table runs all of them. A new
  // conference request belongs here with its expected code.
  return {
      {"OpenMemberVideo", [other](CKIVProtocol& e) { return e.OpenMemberVideo(other, 0, nullptr, true); }, 18},
      {"CloseMemberVideo", [other](CKIVProtocol& e) { return e.CloseMemberVideo(other, 0, true); }, 18},
      {"GetMemberList",
       [](CKIVProtocol& e) {
         // A fresh list on each call. Only the return code is checked, not what ends up in the
         // list.
         std::list<MemberRecord> members;
         return e.GetMemberList(members);
       },
       18},
      {"GetConferenceInfo",
       [](CKIVProtocol& e) {
         // Default-constructed; only the return value is compared.
         ConferenceRecord info;
         return e.GetConferenceInfo(&info);
       },
       18},
      {"GetMicVolume",
       [](CKIVProtocol& e) {
         // Initialised so that reading it after the call is defined even if the request leaves it
         // untouched.
         int volume = 0;
         return e.GetMicVolume(&volume);
       },
       18},
      {"GetSpeakerVolume",
       [](CKIVProtocol& e) {
         int volume = 0;
         return e.GetSpeakerVolume(&volume);
       },
       18},
      {"SetMicVolume", [](CKIVProtocol& e) { return e.SetMicVolume(50); }, 18},
      {"SetSpeakerVolume", [](CKIVProtocol& e) { return e.SetSpeakerVolume(50); }, 18},
      {"ApplyForChairman", [](CKIVProtocol& e) { return e.ApplyForChairman("pw"); }, 18},
      {"ReleaseChairman", [](CKIVProtocol& e) { return e.ReleaseChairman(); }, 18},
      {"ApplyForSpeaking", [own](CKIVProtocol& e) { return e.ApplyForSpeaking(own); }, 18},
      {"CancelSpeaking", [other](CKIVProtocol& e) { return e.CancelSpeaking(other); }, 18},
      {"StartChairmanSync", [](CKIVProtocol& e) { return e.StartChairmanSync(); }, 18},
      {"StopChairmanSync", [](CKIVProtocol& e) { return e.StopChairmanSync(); }, 18},
      {"StartChairmanSpeechMode", [](CKIVProtocol& e) { return e.StartChairmanSpeechMode(); }, 18},
      {"StopChairmanSpeechMode", [](CKIVProtocol& e) { return e.StopChairmanSpeechMode(); }, 18},
      {"GetEncoderParameters", encoder, 18},
      {"SetEncoderParameters",
       [other](CKIVProtocol& e) { return e.SetEncoderParameters(other, 0, 352, 288, 25, 384, false); }, 18},
      {"GetVoiceProcessing",
       [](CKIVProtocol& e) {
         // The four flags are out-parameters only; the row compares just the return code.
         bool a = false, b = false, c = false, d = false;
         return e.GetVoiceProcessing(&a, &b, &c, &d);
       },
       18},
      {"SetVoiceProcessing", [](CKIVProtocol& e) { return e.SetVoiceProcessing(true, true, true, true); }, 18},
      {"TakeSpeakingRequests",
       [](CKIVProtocol& e) {
         // Local to the call, so each run starts from an empty list.
         std::list<KIVSpeakingRequest> requests;
         return e.TakeSpeakingRequests(requests);
       },
       18},
      {"RemoveSpeakingRequest", [other](CKIVProtocol& e) { return e.RemoveSpeakingRequest(other); }, 18},
      {"RemoveDataOperationRightRequest",
       [other](CKIVProtocol& e) { return e.RemoveDataOperationRightRequest(other); }, 18},
      {"GetMediaStatistics",
       [](CKIVProtocol& e) {
         // Default-constructed out-parameter; its contents after the call are not examined.
         MediaStatistics statistics;
         return e.GetMediaStatistics(&statistics, 0);
       },
       18},
      {"ControlPTZ", [other](CKIVProtocol& e) { return e.ControlPTZ(other, 3); }, 18},
      {"KickMember", [other](CKIVProtocol& e) { return e.KickMember(other); }, 18},
      {"SendChatMessage", [format](CKIVProtocol& e) { return e.SendChatMessage(0, "hello", format); }, 18},
      {"SetNetworkStatusReport", [](CKIVProtocol& e) { return e.SetNetworkStatusReport(true); }, 18},
      {"ApplyDataOperationRight", [own](CKIVProtocol& e) { return e.ApplyDataOperationRight(own); }, 18},
      {"CancelDataOperationRight", [own](CKIVProtocol& e) { return e.CancelDataOperationRight(own); }, 18},
  };
}

}  // namespace enginetest
