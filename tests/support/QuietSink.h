// A conference event sink that ignores every event: a test or benchmark
// derives from it and takes only the events it looks at.
#pragma once

#include "MCUCallback.h"

class QuietSink : public CMCUCallback
{
public:
  void OnChatMessage(int, const PString&, ChatFormat) override {}
  void OnMemberJoined(int, const PString&, int) override {}
  void OnMemberLeft(int, const PString&) override {}
  void OnSpeakingRightChanged(int, bool) override {}
  void OnConferenceStatus(const PString&, const PString&, const PString&, const PString&, const PString&) override {}
  void OnVideoLayoutSync(VideoLayoutRecord) override {}
  void OnRollingText(int, const PString&) override {}
  void OnConferenceComingToEnd(const PString&) override {}
  void OnDataConferenceLayout(int) override {}
  void OnConferenceModeChanged(bool) override {}
  void OnDataOperationRightChanged(int, bool) override {}
  void OnApplyForSpeaking(const PString&, int) override {}
  void OnApplyDataOperationRight(const PString&, int) override {}
  void OnMCUDisconnected() override {}
  void OnMeetingOver() override {}
  void OnKickedByChairman() override {}
  void OnChairmanChanged(int) override {}
};
