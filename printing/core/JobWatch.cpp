/*
 * Each Update merges a job's fields into m_seen, makes the first matching job the watched one and
 * ends the watch from its status. Refresh replays a full queue read through Update. Next records
 * the watched job in m_done so it is never chosen again.
 */
#include "JobWatch.h"

#include "DocumentName.h"

CJobWatch::CJobWatch(const std::u16string& title, const std::u16string& user, uint64_t startTime, uint64_t slack)
    : m_title(docname::Upper(title)), m_user(docname::Upper(user)), m_start(startTime), m_slack(slack)
{
}

bool CJobWatch::IsOurs(const Seen& job) const
{
  // A job is judged only once all three fields have arrived, possibly across several
  // notifications.
  if (!job.hasDocument || !job.hasUser || !job.hasSubmitted)
    return false;
  if (docname::Upper(job.document).find(m_title) == std::u16string::npos)
    return false;
  if (docname::Upper(job.user) != m_user)
    return false;
  // With a start of 1000 and a slack of 50, a job submitted at 950 is accepted and one at 949 is
  // not.
  return job.submitted + m_slack >= m_start;
}

void CJobWatch::Update(uint32_t change, uint32_t jobId, const Fields& fields)
{
  // Once spooled or cancelled, updates are ignored until Next, and job id 0 is never tracked.
  if (m_state != State::Waiting || jobId == 0)
    return;
  Seen& job = m_seen[jobId];
  if (fields.document)
  {
    job.document = *fields.document;
    job.hasDocument = true;
  }
  if (fields.user)
  {
    job.user = *fields.user;
    job.hasUser = true;
  }
  if (fields.submitted)
  {
    job.submitted = *fields.submitted;
    job.hasSubmitted = true;
  }
  if (m_watched == 0 && (change & (kAdded | kChanged)) && !m_done.count(jobId) && IsOurs(job))
    m_watched = jobId;
  if (m_watched != jobId || !fields.status)
    return;
  const uint32_t status = *fields.status;
  // Printed is tested first, so a status of 0x84 counts as spooled rather than cancelled.
  if (status == 0 || (status & kStatusPrinted))
    m_state = State::Spooled;
  else if (status & (kStatusDeleting | kStatusDeleted))
    m_state = State::Cancelled;
}

void CJobWatch::Refresh(const std::map<uint32_t, Fields>& jobs)
{
  for (const auto& job : jobs)
    Update(kAdded | kChanged, job.first, job.second);
  // The watched job is checked only after the replay, so a status in the fresh read ends it first.
  if (m_state == State::Waiting && m_watched != 0 && !jobs.count(m_watched))
    m_state = State::Cancelled;
}

void CJobWatch::Next()
{
  if (m_watched != 0)
    m_done[m_watched] = true;
  m_watched = 0;
  m_state = State::Waiting;
}
