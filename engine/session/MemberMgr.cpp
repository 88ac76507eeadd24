/*
 * Keeps the member table of one conference, keyed by id under m_membersMutex, plus the left and
 * joined lists, each under its own mutex. UpdateMemberList fills those two lists and
 * TakeLeftMembers and TakeJoinedMembers empty them. The per-member setters and getters look a
 * member up by id and return false or a neutral value when it is absent. GetNextPollingMember
 * walks the map in id order, starting after m_pollingPosition. m_leftMutex and m_joinedMutex are
 * taken inside m_membersMutex, never the other way round.
 */
#include "MemberMgr.h"

#include <utility>

namespace {

// After the move in UpdateMemberList, only the fields not reset here keep what the server sent,
// such as id, name, chairman flag and member-list value. The encoder values of each stream start
// at the class defaults.
void SetJoinDefaults(MemberRecord& member)
{
  member.stream0Opened = 0;
  member.stream1Opened = 0;
  member.speaking = 0;
  member.dataRight = 0;
  for (int stream = 0; stream < MemberRecord::kStreamCount; ++stream) {
    member.width[stream] = CMemberMgr::kDefaultWidth;
    member.height[stream] = CMemberMgr::kDefaultHeight;
    member.frameRate[stream] = CMemberMgr::kDefaultFrameRate;
    member.bitRate[stream] = CMemberMgr::kDefaultBitRate;
  }
  member.sendRate = 0;
  member.receiveRate = 0;
  member.delay = 0;
  member.quality = 0;
  member.nadp = 0;
  member.joinTime = PTime();
  member.present = 1;
}

// The encoder calls reject any other stream before it is used as an array index.
bool IsEncoderStream(int stream)
{
  return stream == 0 || stream == 1;
}

} // namespace

CMemberMgr::CMemberMgr()
  : m_pollingPosition(0)
{
}

CMemberMgr::~CMemberMgr() = default;

void CMemberMgr::UpdateMemberList(MemberList members)
{
  // Built before any lock is taken; the map sorts the listed members by id and drops repeated ids.
  MemberMap listed;
  for (MemberRecord& member : members)
    listed.emplace(member.memberId, std::move(member));   // the first of a repeated id stays

  {
    // Both lists are emptied first, so they hold only this rebuild's changes; anything not yet
    // taken from an earlier rebuild is lost.
    PWaitAndSignal lock(m_leftMutex);
    m_leftMembers.clear();
  }
  {
    PWaitAndSignal lock(m_joinedMutex);
    m_joinedMembers.clear();
  }

  PWaitAndSignal lock(m_membersMutex);
  for (MemberMap::iterator it = m_members.begin(); it != m_members.end();) {
    if (listed.find(it->first) != listed.end()) {
      ++it;
      continue;
    }
    {
      PWaitAndSignal leftLock(m_leftMutex);
      // The record is copied into the left list before erase destroys it; erase returns the next
      // iterator, so the loop keeps going.
      m_leftMembers.push_back(it->second);
    }
    it = m_members.erase(it);
  }

  // Example: table {1,2} and listed {2,3}. 1 goes to the left list and 3 to the joined list. 2
  // keeps its old record, so a new name or chairman flag sent for it is not applied.
  for (MemberMap::value_type& entry : listed) {
    if (m_members.find(entry.first) != m_members.end())
      continue;   // present before: its record stays as it is
    {
      PWaitAndSignal joinedLock(m_joinedMutex);
      // The joined list gets the record as the server sent it, before SetJoinDefaults runs on the
      // table's copy.
      m_joinedMembers.push_back(entry.second);
    }
    MemberRecord& member = m_members[entry.first];
    member = std::move(entry.second);
    SetJoinDefaults(member);
  }
}

MemberList CMemberMgr::TakeLeftMembers()
{
  PWaitAndSignal lock(m_leftMutex);
  MemberList taken;
  // The swap under the lock hands the list out and leaves it empty in a single step.
  taken.swap(m_leftMembers);
  return taken;
}

MemberList CMemberMgr::TakeJoinedMembers()
{
  PWaitAndSignal lock(m_joinedMutex);
  MemberList taken;
  taken.swap(m_joinedMembers);
  return taken;
}

bool CMemberMgr::GetMember(int memberId, MemberRecord* out) const
{
  PWaitAndSignal lock(m_membersMutex);
  MemberMap::const_iterator it = m_members.find(memberId);
  if (it == m_members.end())
    return false;
  // With a null out, this is only a presence check.
  if (out != nullptr)
    *out = it->second;
  return true;
}

MemberMap CMemberMgr::GetMembers() const
{
  PWaitAndSignal lock(m_membersMutex);
  // Returns a copy taken while the lock is held, so the caller can read it without the mutex.
  return m_members;
}

int CMemberMgr::GetMemberCount() const
{
  PWaitAndSignal lock(m_membersMutex);
  return static_cast<int>(m_members.size());
}

void CMemberMgr::Clear()
{
  PWaitAndSignal lock(m_membersMutex);
  m_members.clear();
}

bool CMemberMgr::SetMemberVideoOpened(int memberId, int stream, bool opened)
{
  PWaitAndSignal lock(m_membersMutex);
  MemberMap::iterator it = m_members.find(memberId);
  if (it == m_members.end())
    return false;
  if (stream == 0)
    it->second.stream0Opened = opened ? 1 : 0;
  else
    it->second.stream1Opened = opened ? 1 : 0;
  return true;
}

bool CMemberMgr::SetMemberSpeaking(int memberId, bool speaking)
{
  PWaitAndSignal lock(m_membersMutex);
  MemberMap::iterator it = m_members.find(memberId);
  if (it == m_members.end())
    return false;
  it->second.speaking = speaking ? 1 : 0;
  return true;
}

bool CMemberMgr::SetMemberDataRight(int memberId, bool granted)
{
  PWaitAndSignal lock(m_membersMutex);
  MemberMap::iterator it = m_members.find(memberId);
  if (it == m_members.end())
    return false;
  it->second.dataRight = granted ? 1 : 0;
  return true;
}

bool CMemberMgr::IsMemberSpeaking(int memberId) const
{
  PWaitAndSignal lock(m_membersMutex);
  MemberMap::const_iterator it = m_members.find(memberId);
  return it != m_members.end() && it->second.speaking != 0;
}

bool CMemberMgr::HasMemberDataRight(int memberId) const
{
  PWaitAndSignal lock(m_membersMutex);
  MemberMap::const_iterator it = m_members.find(memberId);
  return it != m_members.end() && it->second.dataRight != 0;
}

int CMemberMgr::GetSpeakerCount() const
{
  PWaitAndSignal lock(m_membersMutex);
  int count = 0;
  for (const MemberMap::value_type& entry : m_members) {
    if (entry.second.speaking != 0)
      ++count;
  }
  return count;
}

int CMemberMgr::GetNextPollingMember()
{
  PWaitAndSignal lock(m_membersMutex);
  // First the members after the position, then from the start up to (not
  // including) it: the member at the position itself is never picked again.
  for (MemberMap::const_iterator it = m_members.upper_bound(m_pollingPosition);
       it != m_members.end(); ++it) {
    if (it->second.stream0Opened == 0) {
      m_pollingPosition = it->first;
      return it->first;
    }
  }
  for (MemberMap::const_iterator it = m_members.begin();
       it != m_members.end() && it->first < m_pollingPosition; ++it) {
    if (it->second.stream0Opened == 0) {
      m_pollingPosition = it->first;
      return it->first;
    }
  }
  return -1;
}

void CMemberMgr::SetPollingPosition(int position)
{
  PWaitAndSignal lock(m_membersMutex);
  m_pollingPosition = position;
}

bool CMemberMgr::UpdateMemberEncoderParameters(int memberId, int stream, int width,
                                               int height, int frameRate, int bitRate,
                                               bool nadp)
{
  // Checked before locking, so width[stream] and the other arrays are only ever indexed with 0 or
  // 1.
  if (!IsEncoderStream(stream))
    return false;
  {
    PWaitAndSignal lock(m_membersMutex);
    MemberMap::iterator it = m_members.find(memberId);
    if (it == m_members.end())
      return false;
    MemberRecord& member = it->second;
    member.width[stream] = width;
    member.height[stream] = height;
    member.frameRate[stream] = frameRate;
    member.bitRate[stream] = bitRate;
    // nadp is one value per member, so updating either stream overwrites it.
    member.nadp = nadp ? 1 : 0;
  }
  // The trace runs after the lock is released.
  PTRACE(2, "UpdateMemberEncoderParameters()-> memberId:" << memberId
            << " ,streamId:" << stream << " ,width:" << width << " ,height:" << height
            << " ,framerate:" << frameRate << " ,bitrate" << bitRate
            << " ,NADP:" << (nadp ? 1 : 0));
  return true;
}

bool CMemberMgr::GetMemberEncoderParameters(int memberId, int stream, int* width,
                                            int* height, int* frameRate, int* bitRate,
                                            bool* nadp) const
{
  if (!IsEncoderStream(stream))
    return false;
  // The values are copied into locals under the lock, so the outputs are written and the trace
  // logged outside it. When false is returned, no output is touched.
  int w, h, fps, kbps;
  bool adaptive;
  {
    PWaitAndSignal lock(m_membersMutex);
    MemberMap::const_iterator it = m_members.find(memberId);
    if (it == m_members.end())
      return false;
    const MemberRecord& member = it->second;
    w = member.width[stream];
    h = member.height[stream];
    fps = member.frameRate[stream];
    kbps = member.bitRate[stream];
    adaptive = member.nadp != 0;
  }
  if (width != nullptr)
    *width = w;
  if (height != nullptr)
    *height = h;
  if (frameRate != nullptr)
    *frameRate = fps;
  if (bitRate != nullptr)
    *bitRate = kbps;
  if (nadp != nullptr)
    *nadp = adaptive;
  PTRACE(2, "GetMemberEncoderParameters()-> memberId:" << memberId
            << " ,streamId:" << stream << " ,width:" << w << " ,height:" << h
            << " ,framerate:" << fps << " ,bitrate" << kbps);
  return true;
}

bool CMemberMgr::SetMemberNetworkStatus(int memberId, int sendRate, int receiveRate,
                                        int delay, int quality)
{
  PWaitAndSignal lock(m_membersMutex);
  MemberMap::iterator it = m_members.find(memberId);
  if (it == m_members.end())
    return false;
  MemberRecord& member = it->second;
  member.sendRate = sendRate;
  member.receiveRate = receiveRate;
  member.delay = delay;
  member.quality = quality;
  return true;
}
