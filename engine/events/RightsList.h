// A list of the members that hold a right, as the conference server sends
// it: the speaking members (e_msg_speaking_member_list) and the members with
// the data-operation right (e_msg_data_operation_member_list). Item 0 of the
// message is a text holding the members' ids in decimal, separated by
// anything that is not a digit ("327683,327684").
//
// A member holds the right when one of the numbers of the text is its id,
// whole: the list "1001,1002" names neither 100 nor 1, although their
// digits occur in it. Ids are compared as the unsigned 32-bit numbers they
// are written as on the wire; a number too large for that names nobody.
//
// Keeps no shared state: any thread may build and query one.
#pragma once

#include <cstdint>
#include <set>

#include <ptlib.h>

class CRightsList
{
public:
  explicit CRightsList(const PString& text);

  bool Holds(int memberId) const;
  size_t GetCount() const { return m_ids.size(); }
  const std::set<uint32_t>& GetIds() const { return m_ids; }

private:
  std::set<uint32_t> m_ids;
};
