// Conference events from the engine to the conference client.
//
// Every operation is called on the engine's message-processor thread, one at
// a time and in the order the messages arrived, outside the received-message
// queue's lock: an implementation that touches windows hands the work to its
// window thread, and one that blocks holds up every later server message
// (never the receive threads).
//
// The order of the operations is binding (the client and the engine call
// through the same virtual table); the destructor is the last entry.
#pragma once

#include <ptlib.h>

#include "KIVRecords.h"

class CMCUCallback
{
public:
  // memberListValue: the fourth item of the member's entry, 0 when absent.
  virtual void OnMemberJoined(int memberId, const PString& name, int memberListValue) = 0;
  virtual void OnMemberLeft(int memberId, const PString& name) = 0;
  virtual void OnSpeakingRightChanged(int memberId, bool granted) = 0;
  // About once a second: the status texts of the conference.
  virtual void OnConferenceStatus(const PString& mode, const PString& codec,
                                  const PString& video, const PString& audio,
                                  const PString& data) = 0;
  virtual void OnVideoLayoutSync(VideoLayoutRecord layout) = 0;
  virtual void OnChatMessage(int senderId, const PString& text, ChatFormat format) = 0;
  virtual void OnRollingText(int senderId, const PString& text) = 0;
  virtual void OnConferenceComingToEnd(const PString& notice) = 0;
  // Data tab 0-5.
  virtual void OnDataConferenceLayout(int dataTab) = 0;
  // freeMode: members arrange their own videos.
  virtual void OnConferenceModeChanged(bool freeMode) = 0;
  virtual void OnDataOperationRightChanged(int memberId, bool granted) = 0;
  virtual void OnApplyForSpeaking(const PString& name, int memberId) = 0;
  virtual void OnApplyDataOperationRight(const PString& name, int memberId) = 0;
  virtual void OnMCUDisconnected() = 0;
  virtual void OnMeetingOver() = 0;
  virtual void OnKickedByChairman() = 0;
  // chairmanId -1: no chairman.
  virtual void OnChairmanChanged(int chairmanId) = 0;

  // The engine never deletes its sink.
  virtual ~CMCUCallback() {}
};
