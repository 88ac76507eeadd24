// A list of the members that hold a right, as the conference server sends
// it: the speaking members (e_msg_speaking_member_list) and the members with
// the data-operation right (e_msg_data_operation_member_list). Item 0 of the
// message is a text holding the members' ids in decimal ("327683,327684").
//
// Servers write the list in more than one way, and every way is read:
// - Ids separated by anything that is not a digit. A member holds the right
//   when one of the numbers of the text is its id, whole: the list
//   "1001,1002" names neither 100 nor 1, although their digits occur in it.
// - Ids written unsigned (the member ids of conferences 32768 and up are
//   then 2147483648 and more) or signed, with a minus sign. A number after
//   a minus sign is read both ways, as the signed id and as written (the
//   minus then only separates it from the number before): the two readings
//   lie in different conferences' ranges, so no member of this conference
//   is named by the one its server did not mean.
// - Ids written one after the other with nothing between them: a run of
//   digits too long for one 32-bit id ("327683327684") names every member
//   whose id's decimal text occurs in it. Two ids of any conference but
//   conference 0 always make such a run, and one id never does.
//
// Keeps no shared state: any thread may build and query one.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <ptlib.h>

class CRightsList
{
public:
  explicit CRightsList(const PString& text);

  bool Holds(int memberId) const;
  // The ids the text names whole, in either reading (not those that only
  // occur inside a run of several ids).
  size_t GetCount() const { return m_ids.size(); }
  const std::set<uint32_t>& GetIds() const { return m_ids; }

private:
  std::set<uint32_t> m_ids;
  std::vector<std::string> m_joinedRuns;  // runs too long for one id
};
