// The member table of the joined conference.
//
// Rebuilt from the server's member list and updated by the message handlers
// (message-processor thread); read by the interface operations on the
// client's threads. Every operation on the table takes m_membersMutex for its
// whole duration and calls nothing outside while holding it; what it hands
// out are snapshots.
#pragma once

#include <list>
#include <map>

#include <ptlib.h>

#include "MemberRecord.h"

// Member id -> record, in ascending member id: the client's lists and the
// video-polling round robin follow that order.
typedef std::map<int, MemberRecord> MemberMap;
typedef std::list<MemberRecord> MemberList;

class CMemberMgr
{
public:
  // Defaults of a member new to the table: what a member is assumed to send
  // until it announces its encoder.
  static constexpr int kDefaultWidth = 1920;
  static constexpr int kDefaultHeight = 1080;
  static constexpr int kDefaultFrameRate = 30;
  static constexpr int kDefaultBitRate = 2048;

  CMemberMgr();
  ~CMemberMgr();

  CMemberMgr(const CMemberMgr&) = delete;
  CMemberMgr& operator=(const CMemberMgr&) = delete;

  // Replaces the table by a complete member list: members no longer listed
  // move to the left list, members new to the table are added with fresh
  // defaults and recorded in the joined list; members in both keep their
  // record. A repeated id keeps its first record.
  void UpdateMemberList(MemberList members);

  // Returns the members removed / added by the last rebuild and forgets them.
  MemberList TakeLeftMembers();
  MemberList TakeJoinedMembers();

  // False when the member is absent (out untouched).
  bool GetMember(int memberId, MemberRecord* out) const;
  MemberMap GetMembers() const;
  int GetMemberCount() const;

  // Empties the table; the two lists and the polling position stay.
  void Clear();

  // Stream 0 sets the camera flag; any other stream value the second stream's.
  bool SetMemberVideoOpened(int memberId, int stream, bool opened);
  bool SetMemberSpeaking(int memberId, bool speaking);
  bool SetMemberDataRight(int memberId, bool granted);
  bool IsMemberSpeaking(int memberId) const;
  bool HasMemberDataRight(int memberId) const;
  int GetSpeakerCount() const;

  // Round robin in member-id order over the members whose camera stream is
  // not received here; -1 when there is none (the position then stays).
  int GetNextPollingMember();
  void SetPollingPosition(int position);

  // Stream must be 0 or 1; false otherwise or when the member is absent.
  bool UpdateMemberEncoderParameters(int memberId, int stream, int width, int height,
                                     int frameRate, int bitRate, bool nadp);
  bool GetMemberEncoderParameters(int memberId, int stream, int* width, int* height,
                                  int* frameRate, int* bitRate, bool* nadp) const;

  bool SetMemberNetworkStatus(int memberId, int sendRate, int receiveRate, int delay,
                              int quality);

private:
  mutable PMutex m_membersMutex;   // guards m_members and m_pollingPosition
  MemberMap m_members;
  int m_pollingPosition;

  PMutex m_leftMutex;              // guards m_leftMembers
  MemberList m_leftMembers;

  PMutex m_joinedMutex;            // guards m_joinedMembers
  MemberList m_joinedMembers;
};
