#include "PlaxModel.h"

#include <algorithm>
#include <cstdio>

#include "DrawShapes.h"
#include "PlaxCallback.h"
#include "PlaxPen.h"
#include "Select.h"
#include "Text.h"

namespace plax {

CPlaxModel::CPlaxModel(CBoardWindow* window) : m_window(window) {}

CPlaxModel::~CPlaxModel()
{
  // The tool may hold a drag image of objects on a page: it goes first.
  m_tool.reset();
  m_boards.clear();
}

void CPlaxModel::GetPageOrigin(int32_t& x, int32_t& y) const
{
  x = m_originX;
  y = m_originY;
}

uint32_t CPlaxModel::GetCurrentBoardId() const
{
  return m_board ? m_board->id : kNoId;
}

uint32_t CPlaxModel::GetCurrentPageId() const
{
  return m_page ? m_page->id : kNoId;
}

BoardInfo* CPlaxModel::FindBoard(uint32_t id) const
{
  auto it = m_boards.find(id);
  return it == m_boards.end() ? nullptr : it->second.get();
}

PageInfo* CPlaxModel::FindPage(uint32_t board, uint32_t page)
{
  BoardInfo* b = FindBoard(board);
  if (!b)
    return nullptr;
  auto it = b->pages.find(page);
  return it == b->pages.end() ? nullptr : it->second.get();
}

uint32_t CPlaxModel::GetPageCount(uint32_t board) const
{
  BoardInfo* b = FindBoard(board);
  return b ? uint32_t(b->pages.size()) : 0;
}

uint32_t CPlaxModel::NewObjectId()
{
  if (!m_board || !m_page)
    return kNoId;
  const uint32_t own = m_localId & 0xFFFF;
  std::set<uint32_t> used;
  for (const auto& object : m_page->objects) {
    const uint32_t id = object->GetFields(1)[kObjectId];
    if ((id >> 16) == own)
      used.insert(id & 0xFFFF);
  }
  uint32_t n = 0;
  while (used.count(n))
    ++n;
  return own << 16 | n;
}

uint32_t CPlaxModel::NextBoardNumber() const
{
  const uint32_t own = m_localId & 0xFFFF;
  uint32_t n = 1;
  for (uint32_t id : m_boardNumbersUsed) {
    if ((id >> 16) != own)
      continue;
    if ((id & 0xFFFF) != n)
      break;
    ++n;
  }
  return n % kBoardNumbers;
}

std::string CPlaxModel::PageImagePath(uint32_t board, uint32_t page) const
{
  char path[512];
  std::snprintf(path, sizeof path, "%s\\%u\\%u.jpg", m_printFolder.c_str(), board >> 16,
                (board & 0xFFFF) << 16 | page);
  return std::string(path).substr(0, 255);
}

void CPlaxModel::Invalidate() { m_window->Invalidate(); }
std::u16string CPlaxModel::EditorText() { return m_window->EditorText(); }
void CPlaxModel::ShowEditor(int32_t x, int32_t y) { m_window->ShowEditor(x, y); }
Rect CPlaxModel::FinishEditor() { return m_window->FinishEditor(); }
void CPlaxModel::HideEditor() { m_window->HideEditor(); }
std::string CPlaxModel::ToAnsi(const std::u16string& text) { return m_window->ToAnsi(text); }
std::u16string CPlaxModel::FromAnsi(const std::string& text) { return m_window->FromAnsi(text); }
void* CPlaxModel::MakeDragImage(const Rect& box, const std::vector<CDrawBase*>& selected)
{
  return m_window->MakeDragImage(box, selected);
}
void CPlaxModel::FreeDragImage(void* image) { m_window->FreeDragImage(image); }
void CPlaxModel::SetClassCursor(CursorKind cursor) { m_window->SetClassCursor(cursor); }

void CPlaxModel::Send(const ActionBuffer& record)
{
  if (m_callback && !record.empty())
    m_callback->SendAction(record.data(), int(record.size()), 0);
}

bool CPlaxModel::AddBoard(uint32_t id, const std::string& ansiName, uint32_t kind,
                          uint32_t pages, bool announce)
{
  if (FindBoard(id))
    return false;
  auto board = std::make_unique<BoardInfo>();
  board->id = id;
  board->kind = kind;
  board->name = ansiName.substr(0, kBoardNameSize - 1);
  for (uint32_t p = 0; p < pages; ++p) {
    auto page = std::make_unique<PageInfo>();
    page->id = p;
    if (kind == 1)
      page->imagePath = PageImagePath(id, p);
    board->pages.emplace(p, std::move(page));
  }
  const std::string name = board->name;
  m_boards.emplace(id, std::move(board));
  m_boardNumbersUsed.insert(id);
  if (announce) {
    Send(BuildCreateBoard({id, name, pages, kind}));
    if (kind == 1 && m_callback)
      for (uint32_t p = 0; p < pages; ++p) {
        const uint32_t fileId = (id & 0xFFFF) << 16 | p;
        char file[32];
        std::snprintf(file, sizeof file, "%u.jpg", fileId);
        m_callback->SendFile(file, int(fileId));
      }
  }
  return true;
}

bool CPlaxModel::DeleteBoard(uint32_t id, bool announce)
{
  auto it = m_boards.find(id);
  if (it == m_boards.end())
    return false;
  const uint32_t kind = it->second->kind;
  const uint32_t pages = uint32_t(it->second->pages.size());
  if (m_board == it->second.get()) {
    // The tool's selection and drag image belong to the page that goes.
    if (auto* select = dynamic_cast<CSelect*>(m_tool.get()))
      select->DropSelection();
    m_board = nullptr;
    m_page = nullptr;
  }
  m_boards.erase(it);
  if (announce) {
    Send(BuildBoardRecord(kOpRemove, id, 0));
    if ((id >> 16) == (m_localId & 0xFFFF) && kind == 1 && m_callback)
      for (uint32_t p = 0; p < pages; ++p)
        m_callback->CancelFileSend(int(id << 16 | p));
  }
  m_window->Invalidate();
  return true;
}

bool CPlaxModel::SwitchPage(uint32_t board, uint32_t page, bool announce)
{
  if (auto* select = dynamic_cast<CSelect*>(m_tool.get()))
    select->DropSelection();
  BoardInfo* b = FindBoard(board);
  PageInfo* p = FindPage(board, page);
  if (!b || !p)
    return false;
  // Whatever was being drawn on the old page ends here.
  AbandonDrawing();
  m_board = b;
  m_page = p;
  if (announce && m_callback && m_callback->CanBroadcast())
    Send(BuildBoardRecord(kOpChange, board, page));
  SetTool(m_toolCommand == kNoId ? uint32_t(kToolPen) : m_toolCommand);
  // The tool made on another page keeps no id of that page: its next
  // object must not collide with the ids already on this one.
  if (m_tool && !dynamic_cast<CSelect*>(m_tool.get()))
    m_tool->SetObjectId(NewObjectId());
  m_window->Invalidate();
  return true;
}

void CPlaxModel::AnnounceCurrentPage()
{
  if (m_board && m_page)
    Send(BuildBoardRecord(kOpChange, m_board->id, m_page->id));
}

std::unique_ptr<CDrawBase> CPlaxModel::MakeObject(uint32_t type, uint32_t objectId)
{
  switch (type) {
  case kTypeLine: return std::make_unique<CLine>(this, objectId);
  case kTypePen: return std::make_unique<CPlaxPen>(this, objectId);
  case kTypeRectangle: return std::make_unique<CRectangle>(this, objectId);
  case kTypeRoundRect: return std::make_unique<CRoundRect>(this, objectId);
  case kTypeEllipse: return std::make_unique<CCircle>(this, objectId);
  case kTypeText: return std::make_unique<CText>(this, objectId);
  default: return nullptr;
  }
}

void CPlaxModel::SetTool(uint32_t command)
{
  if (command == m_toolCommand)
    return;
  m_toolCommand = command;
  m_window->MarkTool(command);
  if (command < kToolLine || command > kToolEraser)
    return;
  Fields fields{};
  fields[kPenWidthX] = fields[kPenWidthY] = 1;
  if (m_tool) {
    // A selection ends with its tool: colours and widths chosen later are
    // the next tool's, not changes of objects no record would tell of.
    if (auto* select = dynamic_cast<CSelect*>(m_tool.get()))
      select->DropSelection();
    // Text left in the edit is given up, not published at the next click.
    if (dynamic_cast<CText*>(m_tool.get()))
      m_window->DiscardEditor();
    fields = m_tool->GetFields(0);
    m_tool.reset();
  }
  if (!m_board || !m_page)
    return;
  m_tool = MakeTool(command, fields);
  m_window->Invalidate();
}

std::unique_ptr<CDrawBase> CPlaxModel::MakeTool(uint32_t command, Fields fields)
{
  const uint32_t id = NewObjectId();
  static const struct {
    uint32_t type, brush;
  } kTools[] = {{kTypeLine, 0},      {kTypePen, 0},       {kTypeRectangle, 1}, {kTypeRectangle, 0},
                {kTypeRoundRect, 1}, {kTypeRoundRect, 0}, {kTypeEllipse, 1},   {kTypeEllipse, 0},
                {kTypeText, 0},      {kTypeSelect, 0},    {kTypeSelect, 1}};
  const auto& t = kTools[command - kToolLine];
  std::unique_ptr<CDrawBase> tool =
    t.type == kTypeSelect ? std::make_unique<CSelect>(this, id) : MakeObject(t.type, id);
  fields[kMarker] = kObjectMarker;
  fields[kObjectType] = t.type;
  fields[kObjectId] = id;
  fields[kBrushStyle] = t.brush;
  tool->SetFields(fields, 0);
  tool->SetFields(fields, 1);
  return tool;
}

void CPlaxModel::AbandonDrawing()
{
  if (!m_buttonDown)
    return;
  m_buttonDown = false;
  m_window->ReleaseMouse();
  // A stroke keeps its points and a rubber band its rectangle until the
  // button goes up: a fresh tool, so that no later drag extends them. The
  // text tool's words wait in its edit window and stay there.
  if (!m_tool || !m_board || !m_page || dynamic_cast<CText*>(m_tool.get()) || m_toolCommand < kToolLine ||
      m_toolCommand > kToolEraser)
    return;
  Fields fields = m_tool->GetFields(0);
  for (int i = kLeft; i <= kBottom; ++i)
    fields[i] = 0;
  m_tool = MakeTool(m_toolCommand, fields);
  m_window->Invalidate();
}

void CPlaxModel::SetOperateRight(bool granted)
{
  m_operateRight = granted;
  if (granted)
    return;
  // The engines relay every member's records and the server decides who
  // holds the right: keeping the user's hands off the boards without it is
  // this module's part. A selection or a drawing under way ends here, or
  // its change would still go out.
  if (auto* select = dynamic_cast<CSelect*>(m_tool.get()))
    select->DropSelection();
  AbandonDrawing();
}

void CPlaxModel::SetColour(uint32_t colour)
{
  if (!m_tool)
    return;
  auto paint = [&](CDrawBase* object) {
    for (int which : {0, 1}) {
      Fields f = object->GetFields(which);
      f[kPenColour] = f[kBrushColour] = colour;
      object->SetFields(f, which);
    }
  };
  paint(m_tool.get());
  if (!m_operateRight)
    return;
  if (m_page)
    for (auto& object : m_page->objects)
      if (object->IsSelected())
        paint(object.get());
  SendSelectionChanges();
  m_window->Invalidate();
}

void CPlaxModel::SetLineWidth(uint32_t width)
{
  if (!m_tool)
    return;
  auto widen = [&](CDrawBase* object) {
    for (int which : {0, 1}) {
      Fields f = object->GetFields(which);
      f[kPenWidthX] = f[kPenWidthY] = width;
      object->SetFields(f, which);
    }
  };
  widen(m_tool.get());
  if (!m_operateRight)
    return;
  if (m_page)
    for (auto& object : m_page->objects)
      if (object->IsSelected())
        widen(object.get());
  SendSelectionChanges();
  m_window->Invalidate();
}

bool CPlaxModel::SetZoom(float zoom, int32_t clientWidth, int32_t clientHeight)
{
  if (!(zoom > 0.0f))
    return false;
  const int32_t w = int32_t(900.0 * double(zoom)), h = int32_t(1260.0 * double(zoom));
  m_pageWidth = w;
  m_pageHeight = h;
  if (w + 20 <= clientWidth) {
    m_originX = (clientWidth - w) / 2;
    m_totalWidth = clientWidth;
  } else {
    m_originX = 10;
    m_totalWidth = w + 20;
  }
  if (h + 20 > clientHeight) {
    m_originY = 10;
    m_totalHeight = h + 20;
  } else {
    m_originY = (clientHeight - h) / 2;
    m_totalHeight = clientHeight;
  }
  m_zoom = zoom;
  ZoomAll();
  return true;
}

void CPlaxModel::ResetForPicture()
{
  m_zoom = 1.0f;
  m_originX = m_originY = 0;
  m_pageWidth = m_totalWidth = kPageWidth;
  m_pageHeight = m_totalHeight = kPageHeight;
  ZoomAll();
}

void CPlaxModel::ZoomAll()
{
  for (auto& board : m_boards)
    for (auto& page : board.second->pages)
      for (auto& object : page.second->objects)
        object->Zoom(m_zoom);
  if (auto* select = dynamic_cast<CSelect*>(m_tool.get()))
    select->FollowSelectedObjects();
}

CursorKind CPlaxModel::CursorAt(int32_t x, int32_t y)
{
  if (!m_tool)
    return CursorKind::kArrow;
  if (auto* select = dynamic_cast<CSelect*>(m_tool.get()))
    select->Hover(x, y);
  return m_tool->GetCursor();
}

bool CPlaxModel::InPage(int32_t x, int32_t y) const
{
  return x >= m_originX && x <= m_originX + m_pageWidth && y >= m_originY &&
         y <= m_originY + m_pageHeight;
}

bool CPlaxModel::MouseDown(uint32_t flags, int32_t x, int32_t y)
{
  if (!InPage(x, y) || !m_tool)
    return false;
  m_tool->OnMouseDown(flags, x, y);
  m_buttonDown = true;
  // The text tool leaves the clicks to its edit window.
  return !dynamic_cast<CText*>(m_tool.get());
}

void CPlaxModel::MouseMove(uint32_t flags, int32_t x, int32_t y)
{
  if (m_buttonDown && m_tool && InPage(x, y))
    m_tool->OnMouseMove(flags, x, y);
}

void CPlaxModel::MouseUp(uint32_t flags, int32_t x, int32_t y)
{
  if (!m_buttonDown)
    return;
  m_buttonDown = false;
  if (!m_tool)
    return;
  x = std::clamp(x, m_originX, m_originX + m_pageWidth);
  y = std::clamp(y, m_originY, m_originY + m_pageHeight);
  m_tool->OnMouseUp(flags, x, y);
  if (SendToolActions() && m_page) {
    // The object joins its page first, so that the clone's new id is one
    // the page does not use yet.
    CDrawBase* drawn = m_tool.get();
    if (drawn->GetFields(1)[kPageId] == m_page->id)
      m_page->objects.push_back(std::move(m_tool));
    std::unique_ptr<CDrawBase> next = drawn->Clone();
    if (m_tool)
      m_tool.reset();
    m_tool = std::move(next);
  }
  m_window->Invalidate();
}

void CPlaxModel::SendSelectionChanges()
{
  // A recoloured selection reaches the others as change records. The
  // eraser has nothing to recolour: its rubber band may still hold a
  // drawing cut short, and a colour must never erase what lies under it.
  auto* select = dynamic_cast<CSelect*>(m_tool.get());
  if (select && !select->IsEraser())
    SendToolActions();
}

bool CPlaxModel::SendToolActions()
{
  if (!m_tool)
    return false;
  if (auto* select = dynamic_cast<CSelect*>(m_tool.get())) {
    for (const ActionBuffer& record : select->CollectActions(select->IsEraser() ? kOpRemove : kOpChange))
      Send(record);
    return false;
  }
  if (auto* text = dynamic_cast<CText*>(m_tool.get()))
    if (text->GetText().empty())
      return false;
  const ActionBuffer record = m_tool->Serialize(kOpAdd);
  if (record.empty())
    return false;
  Send(record);
  return true;
}

ActionVerdict CPlaxModel::ApplyAction(const uint8_t* record, size_t length)
{
  ActionVerdict verdict = CheckBoardAction(record, length);
  if (verdict != ActionVerdict::kApply)
    return verdict;
  const Fields f = ReadHeader(record);
  verdict = CheckStoredResult(record, f);
  if (verdict != ActionVerdict::kApply)
    return verdict;
  const uint32_t type = f[kObjectType];
  if (type == kTypeBoard) {
    if (f[kOperation] == kOpAdd) {
      const BoardCreation b = ReadCreateBoard(record);
      const uint32_t id = PlaceReceivedBoard(b.boardId);
      const bool known = FindBoard(id) != nullptr;
      m_window->PeerAddsBoard(id, b.name, b.kind, b.pageCount);
      if (BoardInfo* added = known ? nullptr : FindBoard(id)) {
        added->received = true;
        // Its pictures may have come before the board.
        KeepPageImages(*added);
      }
    } else if (f[kOperation] == kOpChange) {
      m_window->PeerSwitchesPage(f[kBoardId], f[kPageId]);
    } else {
      m_window->PeerDeletesBoard(f[kBoardId]);
    }
  } else if (f[kOperation] == kOpAdd) {
    PageInfo* page = FindPage(f[kBoardId], f[kPageId]);
    const uint32_t id = page ? PlaceReceivedObject(*page, f[kObjectId]) : kNoId;
    if (id != kNoId) {
      std::unique_ptr<CDrawBase> object = MakeObject(type, id);
      CDrawBase* added = object.get();
      page->objects.push_back(std::move(object));
      added->Deserialize(record, length);
      if (id != f[kObjectId])
        RenumberObject(*added, id);
    }
  } else {
    CSelect applier(this, 0);
    applier.Deserialize(record, length);
    // Another member moved or erased what may be selected here.
    if (auto* select = dynamic_cast<CSelect*>(m_tool.get()))
      select->FollowSelectedObjects();
  }
  m_window->Invalidate();
  return verdict;
}

ActionVerdict CPlaxModel::CheckStoredResult(const uint8_t* record, const Fields& f)
{
  const uint32_t type = f[kObjectType];
  if (type == kTypeBoard) {
    // A create for a board held here is a new board too (see
    // PlaceReceivedBoard), except one for everybody's default board.
    if (f[kOperation] != kOpAdd || (f[kBoardId] == 0 && FindBoard(0)))
      return ActionVerdict::kApply;
    uint32_t boards = 0, pages = 0;
    // The boards records made count, whatever creator they name (this
    // member too); the member's own boards are its own to make.
    for (const auto& board : m_boards)
      if (board.second->received) {
        ++boards;
        pages += uint32_t(board.second->pages.size());
      }
    const uint32_t adds = ReadCreateBoard(record).pageCount;
    if (boards >= m_limits.maxPeerBoards || uint64_t(pages) + adds > m_limits.maxPeerPages)
      return ActionVerdict::kTooMany;
    return ActionVerdict::kApply;
  }
  if (f[kOperation] == kOpChange && type == kTypePen) {
    // A stroke moves with its rectangle's corner: every point it keeps must
    // stay in range there.
    PageInfo* page = FindPage(f[kBoardId], f[kPageId]);
    auto* pen = page ? dynamic_cast<CPlaxPen*>(page->Find(f[kObjectId])) : nullptr;
    if (pen && !pen->FieldsFit(f))
      return ActionVerdict::kBadCoordinate;
  }
  return ActionVerdict::kApply;
}

void CPlaxModel::ScrollPercent(int32_t posX, int32_t posY, uint32_t& xPercent,
                               uint32_t& yPercent) const
{
  xPercent = uint32_t(double(uint32_t(posX)) / double(std::max(m_totalWidth, 1)) * 100.0);
  yPercent = uint32_t(double(uint32_t(posY)) / double(std::max(m_totalHeight, 1)) * 100.0);
}

int64_t CPlaxModel::ScrollFromPercent(uint32_t percent, bool horizontal) const
{
  const double p = std::min<uint32_t>(percent, 100);
  return int64_t(p / 100.0 * (horizontal ? m_totalWidth : m_totalHeight));
}

void CPlaxModel::DrawPage(CDrawCanvas& canvas)
{
  if (!m_page)
    return;
  for (auto& object : m_page->objects) {
    const bool selected = object->IsSelected();
    object->SetSelected(false);
    object->Draw(canvas);
    object->SetSelected(selected);
  }
}

void CPlaxModel::DrawObjects(CDrawCanvas& canvas)
{
  if (m_page)
    for (auto& object : m_page->objects)
      object->Draw(canvas);
  if (m_tool)
    m_tool->Draw(canvas);
}

} // namespace plax
