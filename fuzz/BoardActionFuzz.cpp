// Whiteboard records from other members: a series of records (each a
// 2-byte little-endian length, then its bytes) checked and applied to one
// member's boards. Refused records change nothing; applied ones never leave
// two objects with one id on a page or a board with more pages than allowed.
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
  void ReleaseMouse() override {}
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  constexpr uint32_t kPageLimit = 50;
  Window window;
  CPlaxModel model(&window);
  window.model = &model;
  model.SetLocalId(0x00010005);
  model.SetMaxBoardPages(kPageLimit);
  model.SetZoom(1.3f, 700, 500);
  model.AddBoard(0, "default", 0, 1, false);
  model.SwitchPage(0, 0, false);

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
    for (const auto& board : model.Boards()) {
      const size_t pages = board.second->pages.size();
      if (board.first != 0 && (pages == 0 || pages > kPageLimit))
        std::abort();
      for (const auto& page : board.second->pages) {
        std::set<uint32_t> ids;
        for (const auto& object : page.second->objects)
          if (!ids.insert(object->ObjectId()).second)
            std::abort();
      }
    }
  }
  return 0;
}
