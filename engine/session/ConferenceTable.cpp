/*
 * Each operation holds m_mutex for its whole run, so the thread that replaces the list and the
 * threads that read it never see a half-filled map. Readers get copies (Find's record, CopyAll's
 * map) and never references into the map, so a later ReplaceAll cannot leave them dangling.
 */
#include "ConferenceTable.h"

CConferenceTable::CConferenceTable()
{
}

CConferenceTable::~CConferenceTable()
{
}

void CConferenceTable::ReplaceAll(const std::list<ConferenceRecord>& conferences)
{
  PWaitAndSignal lock(m_mutex);
  m_conferences.clear();
  for (const ConferenceRecord& record : conferences)
    m_conferences.emplace(record.id, record);  // keeps the first of a repeated id
}

bool CConferenceTable::Find(int conferenceId, ConferenceRecord* out) const
{
  PWaitAndSignal lock(m_mutex);
  ConferenceMap::const_iterator it = m_conferences.find(conferenceId);
  if (it == m_conferences.end())
    return false;
  // A null out turns Find into a bare membership test.
  if (out != nullptr)
    *out = it->second;
  return true;
}

ConferenceMap CConferenceTable::CopyAll() const
{
  PWaitAndSignal lock(m_mutex);
  return m_conferences;
}

bool CConferenceTable::SetOnlineCount(int conferenceId, int count)
{
  PWaitAndSignal lock(m_mutex);
  ConferenceMap::iterator it = m_conferences.find(conferenceId);
  if (it == m_conferences.end())
    return false;
  it->second.onlineCount = count;
  return true;
}

int CConferenceTable::GetOnlineCount(int conferenceId) const
{
  PWaitAndSignal lock(m_mutex);
  ConferenceMap::const_iterator it = m_conferences.find(conferenceId);
  return it == m_conferences.end() ? 0 : it->second.onlineCount;
}
