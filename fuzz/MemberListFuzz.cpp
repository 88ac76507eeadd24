// The member-list accumulator (CMemberListAccumulator) fed a fuzzed series
// of e_msg_memberlist_update bodies: whole lists, pages in and out of
// order, pages that change their count, groups too short to be members,
// and pages of many members at once.
// Property: after every message its result, the list it hands out and the
// members it holds agree with a model written from the rules it keeps:
//   - a body whose group 0 is not exactly [page count, page index] is a
//     whole list by itself (an unfinished paged list is dropped);
//   - page 0 starts a new list; a page must carry the next index and the
//     same count, and an index below its count, or the unfinished list is
//     dropped (PageOutOfSequence);
//   - every group of 3 or more items is a member (id, name, chairman flag,
//     list value or 0); a list of more than 65536 members is dropped
//     (TooManyMembers);
//   - the page with the last index completes the list.
#include "FuzzInput.h"
#include "MemberListAccumulator.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzzinput::Input;

struct ModelMember
{
  uint32_t id;
  std::string name;
  bool chairman;
  uint32_t value;
};

// A number item: its text and the value it stands for.
struct Number
{
  std::string text;
  uint32_t value;
};

Number MakeNumber(Input& in, bool small)
{
  const uint8_t kind = in.Byte();
  const uint32_t raw = small ? in.Byte() % 6 : in.Word();
  switch (kind % 8) {
    case 0: return {"-" + std::to_string(raw), 0u - raw};
    case 1: return {"x", 0};
    case 2: return {std::to_string(raw) + "abc", raw};
    case 3: return {"99999999999", 0xFFFFFFFFu};  // saturates
    default: return {std::to_string(raw), raw};
  }
}

struct Model
{
  bool collecting = false;
  uint32_t pageCount = 0;
  uint32_t nextIndex = 0;
  std::vector<ModelMember> members;

  void Clear()
  {
    collecting = false;
    pageCount = 0;
    nextIndex = 0;
    members.clear();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Input in(data, size);
  CMemberListAccumulator accumulator;
  Model model;

  while (!in.Empty()) {
    // One message: maybe a page header, then groups.
    ParamGroups groups;
    std::vector<ModelMember> bodyMembers;
    const uint8_t shape = in.Byte();
    bool paged = false;
    uint32_t count = 0, index = 0;
    // A page header: the page count and this page's index.
    auto header = [&] {
      const Number c = MakeNumber(in, true);
      const Number i = MakeNumber(in, true);
      groups.push_back(ParamGroup{PString(c.text.c_str()), PString(i.text.c_str())});
      paged = true;
      count = c.value;
      index = i.value;
    };
    if (shape & 1)
      header();
    const unsigned groupCount = (shape >> 1) % 8;
    for (unsigned g = 0; g < groupCount; ++g) {
      const uint8_t items = in.Byte() % 6;
      if (g == 0 && !paged && items == 2) {
        // A first group of two items is a header: the model reads it so.
        header();
        continue;
      }
      ParamGroup group;
      ModelMember member{0, "", false, 0};
      for (uint8_t i = 0; i < items; ++i) {
        if (i == 1) {
          const std::string name = "m" + std::to_string(in.Byte());
          group.push_back(PString(name.c_str()));
          member.name = name;
          continue;
        }
        const Number n = MakeNumber(in, false);
        group.push_back(PString(n.text.c_str()));
        if (i == 0) member.id = n.value;
        if (i == 2) member.chairman = n.value != 0;
        if (i == 3) member.value = n.value;
      }
      groups.push_back(group);
      if (items >= 3)
        bodyMembers.push_back(member);
    }
    if (shape & 0x80) {
      // Many members at once.
      // Up to 2048 when bit 6 is set too, else up to 64, so that no single
      // input takes long on a loaded machine (the limit of 65536 itself is
      // the unit tests' business; the model holds it if a series gets there).
      const unsigned many = (shape & 0x40) ? (static_cast<unsigned>(in.Byte()) << 3 | in.Byte() >> 5) + 1
                                           : in.Byte() % 64 + 1;
      for (unsigned i = 0; i < many; ++i) {
        groups.push_back(ParamGroup{PString(std::to_string(i).c_str()), "n", "0"});
        bodyMembers.push_back(ModelMember{i, "n", false, 0});
      }
    }
    // A body whose groups are all too short is still a whole list.
    if (groups.empty() || groups[0].size() != 2)
      paged = false;

    // The model.
    CMemberListAccumulator::Result expected;
    std::vector<ModelMember> handedOut;
    bool handed = false;
    if (!paged) {
      model.Clear();
      if (bodyMembers.size() > CMemberListAccumulator::kMaxMembers) {
        expected = CMemberListAccumulator::TooManyMembers;
      } else {
        expected = CMemberListAccumulator::Complete;
        handedOut = bodyMembers;
        handed = true;
      }
    } else {
      if (index == 0) {
        model.Clear();
        model.collecting = true;
        model.pageCount = count;
      }
      if (!model.collecting || index != model.nextIndex || count != model.pageCount ||
          index >= count) {
        model.Clear();
        expected = CMemberListAccumulator::PageOutOfSequence;
      } else if (model.members.size() + bodyMembers.size() > CMemberListAccumulator::kMaxMembers) {
        model.Clear();
        expected = CMemberListAccumulator::TooManyMembers;
      } else {
        model.members.insert(model.members.end(), bodyMembers.begin(), bodyMembers.end());
        ++model.nextIndex;
        if (index + 1 < count) {
          expected = CMemberListAccumulator::Incomplete;
        } else {
          expected = CMemberListAccumulator::Complete;
          handedOut.swap(model.members);
          handed = true;
          model.Clear();
        }
      }
    }

    MemberList list;
    MemberRecord untouched;
    untouched.memberId = -7;
    list.push_back(untouched);
    const CMemberListAccumulator::Result result = accumulator.AddMessage(groups, list);
    if (result != expected || accumulator.GetCount() != model.members.size())
      std::abort();
    if (!handed) {
      if (list.size() != 1 || list.front().memberId != -7)
        std::abort();  // the list is untouched unless the result is Complete
      continue;
    }
    if (list.size() != handedOut.size())
      std::abort();
    auto it = list.begin();
    for (const ModelMember& m : handedOut) {
      if (it->memberId != static_cast<int32_t>(m.id) || it->name != PString(m.name.c_str()) ||
          it->chairman != m.chairman || it->memberListValue != static_cast<int32_t>(m.value))
        std::abort();
      ++it;
    }
  }
  return 0;
}
