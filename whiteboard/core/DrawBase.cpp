/*
 * Gives a drawing object its base behaviour through two field arrays: m_saved holds document
 * coordinates, and m_current holds screen coordinates under the host's zoom and page origin. The
 * mouse handlers build m_current, and OnMouseUp turns it into m_saved. Zoom, Deserialize and
 * ApplyFields rebuild m_current from m_saved. Serialize stamps the host's current board and page
 * onto the object and writes m_saved out as a header record.
 */
#include "DrawBase.h"

namespace plax {

namespace {

Rect RectOf(const Fields& f)
{
  // Fields are unsigned on the wire; casting back to int32_t restores negative coordinates, so
  // 0xFFFFFFF6 reads as -10.
  return {int32_t(f[kLeft]), int32_t(f[kTop]), int32_t(f[kRight]), int32_t(f[kBottom])};
}

void PutRect(Fields& f, const Rect& r)
{
  f[kLeft] = uint32_t(r.left);
  f[kTop] = uint32_t(r.top);
  f[kRight] = uint32_t(r.right);
  f[kBottom] = uint32_t(r.bottom);
}

} // namespace

CDrawBase::CDrawBase(CDrawHost* host) : m_host(host)
{
  // A 1-pixel pen by default, so a fresh object's widths already lie in the 1 to kMaxPenWidth
  // range that receivers check.
  m_current[kPenWidthX] = m_current[kPenWidthY] = 1;
  m_saved = m_current;
}

CDrawBase::~CDrawBase() = default;

bool CDrawBase::HitTest(const Rect&)
{
  // A base object is never hit, and testing it clears its selection.
  m_selected = false;
  return false;
}

CursorKind CDrawBase::GetCursor() const
{
  return CursorKind::kArrow;
}

std::unique_ptr<CDrawBase> CDrawBase::Clone() const
{
  return nullptr;
}

std::vector<ActionBuffer> CDrawBase::CollectActions(uint32_t)
{
  return {};
}

ActionBuffer CDrawBase::Serialize(uint32_t operation)
{
  // Board and page come from the host at the moment the record is made, not from when the object
  // was drawn.
  StampCurrentPage();
  return HeaderRecord(operation);
}

bool CDrawBase::Deserialize(const uint8_t* record, size_t length)
{
  if (!record || length < kHeaderSize)
    return false;
  m_saved = m_current = ReadHeader(record);
  SetCurrentRect(ToScreenRect(SavedRect()));
  // The fields are kept even when the marker is wrong; the false only tells the caller.
  return m_saved[kMarker] == kObjectMarker;
}

void CDrawBase::Draw(CDrawCanvas& canvas)
{
  if (m_selected) {
    const Rect r = Normalized(CurrentRect());
    canvas.SelectDotted();
    // The dotted frame stands half the pen width plus 2 pixels outside the normalised rectangle; a
    // pen width of 6 gives 5 pixels on each side.
    canvas.Rectangle(Inflated(r, int32_t(m_current[kPenWidthX]) / 2 + 2,
                              int32_t(m_current[kPenWidthY]) / 2 + 2));
  }
  canvas.SelectTools(m_current);
}

void CDrawBase::Zoom(float)
{
  // The argument is not read: the host's zoom is applied through ToScreenRect, and any screen-only
  // changes to m_current are dropped.
  m_current = m_saved;
  SetCurrentRect(ToScreenRect(SavedRect()));
}

void CDrawBase::Offset(int32_t dx, int32_t dy)
{
  const Rect c = CurrentRect();
  SetCurrentRect({c.left + dx, c.top + dy, c.right + dx, c.bottom + dy});
  const float z = m_host->GetZoom();
  // Origin 0 converts a distance rather than a position into document units.
  const int32_t ddx = ToDocument(dx, z, 0), ddy = ToDocument(dy, z, 0);
  const Rect s = SavedRect();
  SetSavedRect({s.left + ddx, s.top + ddy, s.right + ddx, s.bottom + ddy});
}

void CDrawBase::ApplyFields(const Fields& values)
{
  m_saved = m_current = values;
  SetCurrentRect(ToScreenRect(SavedRect()));
}

void CDrawBase::OnMouseDown(uint32_t flags, int32_t x, int32_t y)
{
  if (flags & kMouseLeft)
    SetCurrentRect({x, y, x, y});
}

void CDrawBase::OnMouseMove(uint32_t flags, int32_t x, int32_t y)
{
  if (!(flags & kMouseLeft))
    return;
  // Only the second corner follows the mouse, so right may be less than left.
  m_current[kRight] = uint32_t(x);
  m_current[kBottom] = uint32_t(y);
  m_host->Invalidate();
}

void CDrawBase::OnMouseUp(uint32_t, int32_t, int32_t)
{
  // All fields are copied first, so tool changes made on m_current are kept; only the rectangle is
  // then replaced by its document form.
  m_saved = m_current;
  SetSavedRect(ToDocumentRect(CurrentRect()));
}

Rect CDrawBase::CurrentRect() const
{
  return RectOf(m_current);
}

Rect CDrawBase::SavedRect() const
{
  return RectOf(m_saved);
}

void CDrawBase::Identify(uint32_t type, uint32_t objectId)
{
  // Both arrays get the marker, so Deserialize of this object's own record returns true.
  for (Fields* f : {&m_current, &m_saved}) {
    (*f)[kMarker] = kObjectMarker;
    (*f)[kObjectType] = type;
    (*f)[kObjectId] = objectId;
  }
}

void CDrawBase::CopyToolFields(const CDrawBase& from)
{
  // Only pen and brush fields are copied; this object's rectangle, ids and marker stay as they
  // are.
  for (int i : {kPenStyle, kPenWidthX, kPenWidthY, kPenColour, kBrushStyle, kBrushColour,
                kBrushHatch})
    m_current[i] = from.m_current[i];
}

void CDrawBase::SetCurrentRect(const Rect& r)
{
  PutRect(m_current, r);
}

void CDrawBase::SetSavedRect(const Rect& r)
{
  PutRect(m_saved, r);
}

Rect CDrawBase::ToScreenRect(const Rect& d) const
{
  int32_t ox = 0, oy = 0;
  m_host->GetPageOrigin(ox, oy);
  const float z = m_host->GetZoom();
  return {ToScreen(d.left, z, ox), ToScreen(d.top, z, oy), ToScreen(d.right, z, ox),
          ToScreen(d.bottom, z, oy)};
}

Rect CDrawBase::ToDocumentRect(const Rect& s) const
{
  int32_t ox = 0, oy = 0;
  m_host->GetPageOrigin(ox, oy);
  const float z = m_host->GetZoom();
  return {ToDocument(s.left, z, ox), ToDocument(s.top, z, oy), ToDocument(s.right, z, ox),
          ToDocument(s.bottom, z, oy)};
}

void CDrawBase::StampCurrentPage()
{
  const uint32_t board = m_host->GetCurrentBoardId(), page = m_host->GetCurrentPageId();
  m_current[kBoardId] = m_saved[kBoardId] = board;
  m_current[kPageId] = m_saved[kPageId] = page;
}

ActionBuffer CDrawBase::HeaderRecord(uint32_t operation) const
{
  ActionBuffer record(kHeaderSize);
  // Built from m_saved, so the document rectangle, not the screen one, goes into the record.
  Fields f = m_saved;
  f[kOperation] = operation;
  WriteHeader(record.data(), f);
  return record;
}

bool CDrawBase::EndPointIn(const Rect& area) const
{
  const Rect c = CurrentRect();
  // Only the two stored corners are tested; the other two corners of the rectangle are not.
  return Contains(area, c.left, c.top) || Contains(area, c.right, c.bottom);
}

} // namespace plax
