// The manager's conference list as the engine keeps it: conference id ->
// ConferenceRecord, in ascending id.
//
// Replaced by the conference-list handler and counted by the online-count
// handler (message-processor thread), read by CKIVProtocol::GetConferenceList
// and by the join by conference id (the caller's thread). Every operation
// takes m_mutex for its whole duration and calls nothing outside.
#pragma once

#include <list>
#include <map>

#include <ptlib.h>

#include "KIVRecords.h"

typedef std::map<int, ConferenceRecord> ConferenceMap;

class CConferenceTable
{
public:
  CConferenceTable();
  ~CConferenceTable();

  CConferenceTable(const CConferenceTable&) = delete;
  CConferenceTable& operator=(const CConferenceTable&) = delete;

  // Clears the table, then enters every record under its id; of two
  // records with the same id the first stays.
  void ReplaceAll(const std::list<ConferenceRecord>& conferences);

  // False (out untouched) when the id is not in the table.
  bool Find(int conferenceId, ConferenceRecord* out) const;

  ConferenceMap CopyAll() const;

  // False when the id is not in the table.
  bool SetOnlineCount(int conferenceId, int count);
  // 0 when the id is not in the table.
  int GetOnlineCount(int conferenceId) const;

private:
  mutable PMutex m_mutex;  // guards m_conferences
  ConferenceMap m_conferences;
};
