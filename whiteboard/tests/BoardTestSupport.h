// Stand-ins for what the whiteboard's core asks of its window and of the
// engine: a window that keeps the edit text and the calls made, a canvas
// that records what is drawn, and a callback that hands every record to
// another model (two members joined without an engine).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "PlaxCallback.h"
#include "PlaxModel.h"
#include "PlaxPen.h"
#include "Text.h"

namespace plaxtest {

using namespace plax;

inline std::string ToUtf8(const std::u16string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Well-formed UTF-8 only, as ToUtf8 writes it.
inline std::u16string FromUtf8(const std::string& text)
{
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = uint8_t(text[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      c = c << 6 | (uint8_t(text[i + k]) & 0x3F);
    i += size_t(extra) + 1;
    if (c >= 0x10000) {
      out += char16_t(0xD800 + ((c - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

class FakeWindow : public CBoardWindow
{
public:
  CPlaxModel* model = nullptr;
  std::u16string editorText;
  bool editorShown = false;
  Rect editorRect{0, 0, 150, 20};
  int invalidations = 0;
  int releases = 0;
  std::vector<uint32_t> marked;
  int images = 0;
  std::vector<std::pair<uint32_t, uint32_t>> renumbered;
  std::vector<std::pair<std::string, std::string>> movedImages;
  std::map<std::string, std::string> files;

  void Invalidate() override { ++invalidations; }
  std::u16string EditorText() override { return editorText; }
  void ShowEditor(int32_t x, int32_t y) override
  {
    editorShown = true;
    editorRect = {x - 2, y, x - 2 + 150, y + 20};
  }
  Rect FinishEditor() override
  {
    editorText.clear();
    editorShown = false;
    return editorRect;
  }
  void HideEditor() override { editorShown = false; }
  void DiscardEditor() override
  {
    editorText.clear();
    editorShown = false;
  }
  // Plain ASCII stands in for the ANSI code page; with utf8 set, a UTF-8
  // system code page (three bytes for most CJK characters).
  bool utf8 = false;
  std::string ToAnsi(const std::u16string& text) override
  {
    return utf8 ? ToUtf8(text) : std::string(text.begin(), text.end());
  }
  std::u16string FromAnsi(const std::string& text) override
  {
    return utf8 ? FromUtf8(text) : std::u16string(text.begin(), text.end());
  }
  Rect imageBox;  // of the last drag image made
  size_t imageObjects = 0;
  void* MakeDragImage(const Rect& box, const std::vector<CDrawBase*>& selected) override
  {
    imageBox = box;
    imageObjects = selected.size();
    ++images;
    return new int(images);
  }
  void FreeDragImage(void* image) override { delete static_cast<int*>(image); }
  void SetClassCursor(CursorKind) override {}
  void MarkTool(uint32_t command) override { marked.push_back(command); }
  void PeerAddsBoard(uint32_t id, const std::string& name, uint32_t kind, uint32_t pages) override
  {
    model->AddBoard(id, name, kind, pages, false);
  }
  void PeerSwitchesPage(uint32_t board, uint32_t page) override { model->SwitchPage(board, page, false); }
  void PeerDeletesBoard(uint32_t board) override { model->DeleteBoard(board, false); }
  void BoardRenumbered(uint32_t from, uint32_t to) override { renumbered.emplace_back(from, to); }
  // The page images on a disk of names and contents; a kept picture is
  // its file's content under the name "kept:" and the file's.
  bool KeepPageImage(const std::string& path) override
  {
    if (!files.count(path))
      return false;
    files["kept:" + path] = files[path];
    return true;
  }
  void MovePageImage(const std::string& from, const std::string& to, bool kept) override
  {
    movedImages.emplace_back(from, to);
    const std::string source = kept ? "kept:" + from : from;
    if (!files.count(source))
      return;
    if (kept && files.count(from) && files[from] == files[source])
      files.erase(from);
    files[to] = files[source];
    files.erase(source);
  }
  void ReleaseMouse() override { ++releases; }
};

// Keeps what is sent and, when joined, applies it to the peer at once.
class LoopbackCallback : public CPlaxCallback
{
public:
  CPlaxModel* peer = nullptr;
  bool chairman = true;
  std::vector<std::vector<uint8_t>> sent;
  std::vector<std::pair<std::string, int>> files;
  std::vector<int> cancelled;

  void SendFile(const char* path, int fileId) override { files.emplace_back(path, fileId); }
  bool SendAction(const void* data, int length, int) override
  {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    sent.emplace_back(p, p + length);
    if (peer)
      peer->ApplyAction(p, size_t(length));
    return true;
  }
  int SendScrollPosition(int, int) override { return 0; }
  bool CancelFileSend(int fileId) override
  {
    cancelled.push_back(fileId);
    return true;
  }
  bool CanBroadcast() override { return chairman; }
};

// A member's whiteboard: window, model and callback, with the default board.
struct Member {
  FakeWindow window;
  CPlaxModel model{&window};
  LoopbackCallback callback;

  explicit Member(uint32_t memberId)
  {
    window.model = &model;
    model.SetLocalId(memberId);
    model.SetCallback(&callback);
    model.SetZoom(1.0f, 1000, 1400);
    model.AddBoard(0, "default", 0, 1, false);
    model.SwitchPage(0, 0, false);
  }

  // A left-button drag between two points of the page (document units).
  void Drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t extra = 0)
  {
    int32_t ox = 0, oy = 0;
    model.GetPageOrigin(ox, oy);
    const float z = model.GetZoom();
    auto sx = [&](int32_t x) { return ToScreen(x, z, ox); };
    auto sy = [&](int32_t y) { return ToScreen(y, z, oy); };
    model.MouseDown(kMouseLeft | extra, sx(x1), sy(y1));
    model.MouseMove(kMouseLeft | extra, sx((x1 + x2) / 2), sy((y1 + y2) / 2));
    model.MouseMove(kMouseLeft | extra, sx(x2), sy(y2));
    model.MouseUp(extra, sx(x2), sy(y2));
  }
};

inline void Join(Member& a, Member& b)
{
  a.callback.peer = &b.model;
  b.callback.peer = &a.model;
}

// What another member must see of an object: its saved fields (the
// operation of the record that brought it aside), its points or its text.
struct ObjectSummary {
  Fields fields{};
  std::vector<Point> points;
  std::u16string text;
  bool operator==(const ObjectSummary& o) const
  {
    return fields == o.fields && points == o.points && text == o.text;
  }
};

inline std::vector<ObjectSummary> Summarize(const PageInfo* page)
{
  std::vector<ObjectSummary> out;
  if (!page)
    return out;
  for (const auto& object : page->objects) {
    ObjectSummary s;
    s.fields = object->GetFields(1);
    s.fields[kOperation] = 0;
    if (auto* pen = dynamic_cast<const CPlaxPen*>(object.get()))
      s.points = pen->DocumentPoints();
    if (auto* text = dynamic_cast<const CText*>(object.get()))
      s.text = text->GetText();
    out.push_back(s);
  }
  return out;
}

// The same, in object-id order: members drawing at once append each other's
// objects in the order the records arrive, which may differ between them.
inline std::vector<ObjectSummary> SummarizeById(const PageInfo* page)
{
  std::vector<ObjectSummary> out = Summarize(page);
  std::sort(out.begin(), out.end(), [](const ObjectSummary& a, const ObjectSummary& b) {
    return a.fields[kObjectId] < b.fields[kObjectId];
  });
  return out;
}

} // namespace plaxtest
