/*
 * Implements the selection tool, which also acts as the eraser when IsEraser holds. A band drawn
 * with the mouse becomes, in CollectActions, either a region of hit objects with a drag image or,
 * for a removal, remove records for objects that are taken off the page. Dragging moves only the
 * image position. Releasing the button offsets the region and every selected object by the
 * distance the image travelled. Deserialize applies other members' change and remove records to
 * any page.
 */
#include "Select.h"

#include "Board.h"

namespace plax {

CSelect::CSelect(CDrawHost* host, uint32_t id) : CDrawBase(host)
{
  Identify(kTypeSelect, id);
}

CSelect::~CSelect()
{
  FreeImage();
}

void CSelect::FreeImage()
{
  if (m_dragImage)
    m_host->FreeDragImage(m_dragImage);
  // Nulling the pointer makes a second call, such as the destructor's after DropSelection, do
  // nothing.
  m_dragImage = nullptr;
}

CursorKind CSelect::GetCursor() const
{
  if (IsEraser())
    return CursorKind::kEraser;
  return m_hasRegion && m_region.Contains(m_hover.x, m_hover.y) ? CursorKind::kSizeAll
                                                                         : CursorKind::kArrow;
}

void CSelect::DropSelection()
{
  m_hasRegion = false;
  m_region = CRectRegion();
  FreeImage();
  // An empty rectangle touches nothing: every selected flag is cleared.
  if (PageInfo* page = m_host->GetCurrentPage())
    for (auto& object : page->objects)
      object->HitTest(Rect{m_lastMouse.x, m_lastMouse.y, m_lastMouse.x, m_lastMouse.y});
  m_host->Invalidate();
}

void CSelect::OnMouseDown(uint32_t flags, int32_t x, int32_t y)
{
  CDrawBase::OnMouseDown(flags, x, y);
  m_lastMouse = m_hover = {x, y};
  // A press outside the region drops the selection; a press inside keeps it and starts a drag from
  // this point.
  if (m_hasRegion && !m_region.Contains(x, y))
    DropSelection();
}

void CSelect::OnMouseMove(uint32_t flags, int32_t x, int32_t y)
{
  const Point last = m_lastMouse;
  m_lastMouse = m_hover = {x, y};
  if (!m_hasRegion) {
    // Without a region the move is left to the base class.
    CDrawBase::OnMouseMove(flags, x, y);
    return;
  }
  m_host->SetClassCursor(m_region.Contains(x, y) ? CursorKind::kSizeAll : CursorKind::kArrow);
  if (flags & kMouseLeft) {
    // The image position follows the mouse's movement since the last event, not its absolute
    // position.
    m_dragPos.x += x - last.x;
    m_dragPos.y += y - last.y;
    m_current[kRight] = uint32_t(x);
    m_current[kBottom] = uint32_t(y);
    m_host->Invalidate();
  }
}

void CSelect::OnMouseUp(uint32_t, int32_t, int32_t)
{
  if (!m_hasRegion)
    return;
  const Rect b = m_region.Bounds();
  // The image was made at the region's bounds less 10, so this is how far it travelled: bounds
  // left 100 puts the image at 90, and a drag to 120 gives dx 30.
  const int32_t dx = m_dragPos.x - b.left + 10, dy = m_dragPos.y - b.top + 10;
  m_region.Offset(dx, dy);
  if (PageInfo* page = m_host->GetCurrentPage())
    for (auto& object : page->objects)
      if (object->IsSelected())
        object->Offset(dx, dy);
}

std::vector<ActionBuffer> CSelect::CollectActions(uint32_t operation)
{
  std::vector<ActionBuffer> actions;
  PageInfo* page = m_host->GetCurrentPage();
  if (!page)
    return actions;
  if (m_hasRegion) {
    if (!IsEraser())
      for (auto& object : page->objects)
        if (object->IsSelected())
          actions.push_back(object->Serialize(kOpChange));
  } else {
    m_hasRegion = true;
    m_region = CRectRegion();
    Rect band = CurrentRect();
    // A click with no band still gets a 1-by-1 rectangle so that it can hit an object.
    if (band.left == band.right && band.top == band.bottom) {
      band.right += 1;
      band.bottom += 1;
    }
    for (auto it = page->objects.begin(); it != page->objects.end();) {
      CDrawBase* object = it->get();
      if (!object->HitTest(band)) {
        ++it;
        continue;
      }
      // The object is serialized before it is erased, and the iterator that erase returns keeps
      // the walk valid.
      if (operation == kOpRemove) {
        actions.push_back(object->Serialize(kOpRemove));
        it = page->objects.erase(it);
        continue;
      }
      AddToRegion(*object);
      ++it;
    }
  }
  RebuildDragImage();
  // The band is cleared once it has been used.
  SetCurrentRect(Rect{});
  return actions;
}

void CSelect::AddToRegion(const CDrawBase& object)
{
  Rect r = Normalized(object.CurrentRect());
  // A line with zero width or height is widened to 1 so that it still adds area to the region.
  if (r.Width() == 0)
    r.right += 1;
  if (r.Height() == 0)
    r.bottom += 1;
  m_region.Add(r);
}

void CSelect::FollowSelectedObjects()
{
  if (!m_hasRegion || IsEraser())
    return;
  Point dragged{0, 0};
  // This keeps how far the image had been dragged from its box corner. The rebuild puts the image
  // back at the new corner, and the same offset is then added again, so a drag of 15 to the right
  // stays 15 to the right.
  if (m_dragImage && !m_region.IsEmpty()) {
    const Rect box = Inflated(m_region.Bounds(), 10, 10);
    dragged = {m_dragPos.x - box.left, m_dragPos.y - box.top};
  }
  m_region = CRectRegion();
  if (PageInfo* page = m_host->GetCurrentPage())
    for (auto& object : page->objects)
      if (object->IsSelected())
        AddToRegion(*object);
  RebuildDragImage();
  if (m_dragImage) {
    m_dragPos.x += dragged.x;
    m_dragPos.y += dragged.y;
  }
  m_host->Invalidate();
}

void CSelect::RebuildDragImage()
{
  FreeImage();
  // No image is made for the eraser or an empty selection; otherwise the image covers the region's
  // bounds grown by 10 on every side.
  if (IsEraser() || !m_hasRegion || m_region.IsEmpty())
    return;
  PageInfo* page = m_host->GetCurrentPage();
  if (!page)
    return;
  const Rect box = Inflated(m_region.Bounds(), 10, 10);
  std::vector<CDrawBase*> selected;
  for (auto& object : page->objects)
    if (object->IsSelected())
      selected.push_back(object.get());
  m_dragImage = m_host->MakeDragImage(box, selected);
  m_dragPos = {box.left, box.top};
}

bool CSelect::Deserialize(const uint8_t* record, size_t length)
{
  // Every record reports success, even one that is too short, names an unknown page or carries
  // another operation; only change and remove have an effect.
  if (!record || length < kHeaderSize)
    return true;
  const Fields f = ReadHeader(record);
  PageInfo* page = m_host->FindPage(f[kBoardId], f[kPageId]);
  if (!page)
    return true;
  if (f[kOperation] == kOpChange) {
    // A change never turns an object into another kind.
    CDrawBase* object = page->Find(f[kObjectId]);
    if (object && object->Type() == f[kObjectType])
      object->ApplyFields(f);
  } else if (f[kOperation] == kOpRemove) {
    page->Remove(f[kObjectId]);
  }
  return true;
}

void CSelect::Draw(CDrawCanvas& canvas)
{
  // While an image exists it is drawn instead of the band; otherwise the dotted band of the
  // current rectangle is drawn.
  if (m_dragImage) {
    canvas.DragImage(m_dragImage, m_dragPos.x, m_dragPos.y);
    return;
  }
  canvas.SelectDotted();
  canvas.Rectangle(Normalized(CurrentRect()));
}

} // namespace plax
