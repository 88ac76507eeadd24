// Whiteboard records from other members: a series of records (each a
// 2-byte little-endian length, then its bytes) checked and applied to one
// member's boards. Refused records change nothing; applied ones never leave
// two objects with one id on a page, a board with more pages than allowed,
// or more boards and pages of others than the receiver holds; and whatever
// a page keeps passes the receiving check again when it is sent on, as an
// add (save a text that reads longer here than its writer's edit takes)
// and as a change, at another member.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "BoardAction.h"
#include "PlaxModel.h"

using namespace plax;

namespace {

class Window : public CBoardWindow
{
public:
  CPlaxModel* model = nullptr;
  void Invalidate() override {}
  std::u16string EditorText() override { return u""; }
  void ShowEditor(int32_t, int32_t) override {}
  Rect FinishEditor() override { return Rect{}; }
  void HideEditor() override {}
  void DiscardEditor() override {}
  std::string ToAnsi(const std::u16string& t) override { return std::string(t.begin(), t.end()); }
  std::u16string FromAnsi(const std::string& t) override { return std::u16string(t.begin(), t.end()); }
  void* MakeDragImage(const Rect&, const std::vector<CDrawBase*>&) override { return nullptr; }
  void FreeDragImage(void*) override {}
  void SetClassCursor(CursorKind) override {}
  void MarkTool(uint32_t) override {}
  void PeerAddsBoard(uint32_t id, const std::string& name, uint32_t kind, uint32_t pages) override
  {
    model->AddBoard(id, name, kind, pages, false);
  }
  void PeerSwitchesPage(uint32_t board, uint32_t page) override { model->SwitchPage(board, page, false); }
  void PeerDeletesBoard(uint32_t board) override { model->DeleteBoard(board, false); }
  void BoardRenumbered(uint32_t, uint32_t) override {}
  bool KeepPageImage(const std::string&) override { return false; }
  void MovePageImage(const std::string&, const std::string&, bool) override {}
  void ReleaseMouse() override {}
};

// A member's whiteboard with the default board only.
struct Member {
  Window window;
  CPlaxModel model{&window};
  explicit Member(const ActionLimits& limits)
  {
    window.model = &model;
    model.SetLocalId(0x00010005);
    model.SetActionLimits(limits);
    model.SetZoom(1.3f, 700, 500);
    model.AddBoard(0, "default", 0, 1, false);
    model.SwitchPage(0, 0, false);
  }
};

// Object ids of every page, board by board.
std::vector<std::vector<uint32_t>> Snapshot(const CPlaxModel& model)
{
  std::vector<std::vector<uint32_t>> out;
  for (const auto& board : model.Boards())
    for (const auto& page : board.second->pages) {
      std::vector<uint32_t> ids{board.first, page.first};
      for (const auto& object : page.second->objects) {
        const Fields& f = object->GetFields(1);
        ids.insert(ids.end(), f.begin(), f.end());
      }
      out.push_back(ids);
    }
  return out;
}

// The object as this member would send it on: the record made from what it
// keeps, addressed to the other member's default page under a fresh id.
// Sending stamps the sender's current page into the object; that is put back.
std::vector<uint8_t> SentOn(CDrawBase& object, uint32_t operation, uint32_t objectId)
{
  const Fields current = object.GetFields(0), saved = object.GetFields(1);
  std::vector<uint8_t> record = object.Serialize(operation);
  object.SetFields(current, 0);
  object.SetFields(saved, 1);
  if (record.size() >= kHeaderSize) {
    WriteU32(record.data() + 4 * kBoardId, 0);
    WriteU32(record.data() + 4 * kPageId, 0);
    WriteU32(record.data() + 4 * kObjectId, objectId);
  }
  return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  ActionLimits limits;
  limits.maxPeerBoards = 6;
  limits.maxPeerPages = 120;
  Member receiver(limits);
  CPlaxModel& model = receiver.model;
  // The member the kept objects are sent on to.
  Member next(limits);
  uint32_t nextId = 0x00070000;

  size_t at = 0;
  for (int n = 0; n < 64 && at + 2 <= size; ++n) {
    const size_t length = std::min<size_t>(size_t(data[at]) | size_t(data[at + 1]) << 8, size - at - 2);
    // A copy of exactly the record, so that any read past it is caught.
    std::vector<uint8_t> record(data + at + 2, data + at + 2 + length);
    at += 2 + length;
    const auto before = Snapshot(model);
    const ActionVerdict verdict = model.ApplyAction(record.data(), record.size());
    if (verdict != ActionVerdict::kApply && Snapshot(model) != before)
      std::abort();
    uint32_t boards = 0, pages = 0;
    for (const auto& board : model.Boards()) {
      const size_t count = board.second->pages.size();
      if (board.first != 0 && (count == 0 || count > kMaxBoardPages))
        std::abort();
      if (board.first != 0) {
        ++boards;
        pages += uint32_t(count);
      }
      for (const auto& page : board.second->pages) {
        std::set<uint32_t> ids;
        for (const auto& object : page.second->objects)
          if (!ids.insert(object->ObjectId()).second)
            std::abort();
      }
    }
    if (boards > limits.maxPeerBoards || pages > limits.maxPeerPages)
      std::abort();
    if (verdict != ActionVerdict::kApply)
      continue;
    // Every object the record added or changed, sent on.
    for (const auto& board : model.Boards())
      for (const auto& page : board.second->pages)
        for (const auto& object : page.second->objects) {
          const uint32_t id = ++nextId;
          const std::vector<uint8_t> add = SentOn(*object, kOpAdd, id);
          const std::vector<uint8_t> change = SentOn(*object, kOpChange, id);
          // A text read in another code page may be longer than its writer's
          // edit takes: it is never sent as an add again (only the member who
          // typed a text sends it), so only its changes travel on.
          if (next.model.ApplyAction(add.data(), add.size()) != ActionVerdict::kApply &&
              !(object->Type() == kTypeText && add.size() > kHeaderSize + kMaxTextRoom + 1))
            std::abort();
          if (next.model.ApplyAction(change.data(), change.size()) != ActionVerdict::kApply)
            std::abort();
          next.model.FindPage(0, 0)->Remove(id);
        }
  }
  return 0;
}
