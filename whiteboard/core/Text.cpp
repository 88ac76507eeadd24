/*
 * A text box whose text comes from the host's in-place editor. A press with empty editor text
 * opens the editor, and the release after a later press takes the edited text and rectangle. The
 * box size is read from the saved rectangle and kept at every zoom, while PlaceBox moves only its
 * top-left corner. Adds carry the text after the header; changes and removals carry the header
 * alone.
 */
#include "Text.h"

#include <algorithm>
#include <cstring>

namespace plax {

CText::CText(CDrawHost* host, uint32_t objectId) : CDrawBase(host)
{
  Identify(kTypeText, objectId);
}

CText::~CText()
{
  m_host->HideEditor();
}

std::unique_ptr<CDrawBase> CText::Clone() const
{
  auto copy = std::make_unique<CText>(m_host, m_host->NewObjectId());
  copy->CopyToolFields(*this);
  copy->m_saved = copy->m_current;
  return copy;
}

bool CText::HitTest(const Rect& area)
{
  // Both rectangles are normalised, so an area dragged right-to-left or bottom-to-top still meets
  // the box.
  m_selected = EndPointIn(area) || Intersect(Normalized(area), Normalized(CurrentRect()), nullptr);
  return m_selected;
}

ActionBuffer CText::Serialize(uint32_t operation)
{
  if (operation == kOpAdd) {
    StampCurrentPage();
    // 2 x L + 73 bytes, grown where the text's ANSI form is longer (a UTF-8
    // system code page): the others read the whole text and its NUL.
    const std::string ansi = m_host->ToAnsi(m_text);
    // The buffer is zero-filled, so the bytes after the copied ANSI text read as its terminator.
    ActionBuffer record(kHeaderSize + TextRoom(m_text.size(), ansi.size()) + 1, 0);
    Fields f = m_saved;
    f[kOperation] = kOpAdd;
    WriteHeader(record.data(), f);
    std::memcpy(record.data() + kHeaderSize, ansi.data(), ansi.size());
    return record;
  }
  if (operation == kOpChange || operation == kOpRemove)
    return HeaderRecord(operation);
  return {};
}

bool CText::Deserialize(const uint8_t* record, size_t length)
{
  // A failed base read is still accepted when the record holds at least a full header.
  if (!CDrawBase::Deserialize(record, length) && length < kHeaderSize)
    return false;
  if (length > kHeaderSize)
    m_text = m_host->FromAnsi(ReadRecordText(record, length));
  const Rect s = SavedRect();
  m_boxWidth = s.Width();
  m_boxHeight = s.Height();
  return true;
}

void CText::Draw(CDrawCanvas& canvas)
{
  CDrawBase::Draw(canvas);
  const Rect c = CurrentRect();
  canvas.Text(m_text, {c.left, c.top, c.left + m_boxWidth, c.top + m_boxHeight},
              m_current[kPenColour]);
}

void CText::PlaceBox()
{
  int32_t ox = 0, oy = 0;
  m_host->GetPageOrigin(ox, oy);
  const float z = m_host->GetZoom();
  const Rect s = SavedRect();
  const int32_t left = ToScreen(s.left, z, ox), top = ToScreen(s.top, z, oy);
  SetCurrentRect({left, top, left + m_boxWidth, top + m_boxHeight});
}

void CText::Zoom(float)
{
  // The saved fields are restored first, so the box is placed from document units rather than
  // scaled from its last screen rectangle.
  m_current = m_saved;
  PlaceBox();
}

void CText::ApplyFields(const Fields& values)
{
  m_saved = m_current = values;
  PlaceBox();
}

void CText::OnMouseDown(uint32_t, int32_t x, int32_t y)
{
  m_text = m_host->EditorText();
  // A second click finishes the text (on the release).
  if (!m_text.empty())
    return;
  m_host->ShowEditor(x, y);
}

void CText::OnMouseUp(uint32_t, int32_t, int32_t)
{
  m_text = m_host->EditorText();
  if (m_text.empty())
    return;
  SetCurrentRect(m_host->FinishEditor());
  m_saved = m_current;
  SetSavedRect(ToDocumentRect(CurrentRect()));
  const Rect s = SavedRect();
  m_boxWidth = s.Width();
  m_boxHeight = s.Height();
}

} // namespace plax
