// Manager events from the engine to the launcher.
//
// Every operation is called on the engine's message-processor thread, one at
// a time and in the order the messages arrived, outside the received-message
// queue's lock; one that blocks holds up every later server message.
//
// The order of the operations is binding (the launcher and the engine call
// through the same virtual table).
#pragma once

#include <list>

#include <ptlib.h>

#include "KIVRecords.h"

class CMGRCallback
{
public:
  // The engine never deletes its sink.
  virtual ~CMGRCallback() {}

  virtual void OnConferenceListUpdated(std::list<ConferenceRecord> conferences) = 0;
  virtual void OnConferenceOnlineNumsUpdated(int conferenceId, int onlineCount) = 0;
  virtual void OnMGROnlineMemberListUpdated(std::list<OnlineUserRecord> users) = 0;
  // An invitation into a conference of the manager's list.
  virtual void OnJoinConference(int conferenceId, const PString& password) = 0;
  virtual void OnClusterServerListUpdated(std::list<ServerRecord> servers) = 0;
};
