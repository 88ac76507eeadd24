// CDrawBase: a drawing object of a whiteboard page. Each object keeps two
// copies of its eighteen fields: the current ones (rectangle in the view's
// logical coordinates, for drawing and hit tests) and the saved ones
// (rectangle in document coordinates, for records). Pen widths and text
// boxes do not scale with the zoom.
//
// The objects are window-free: what they need of the view comes through
// CDrawHost, and they draw on a CDrawCanvas (GDI in plax.dll, a recorder in
// the tests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BoardAction.h"
#include "Geometry.h"

namespace plax {

class CDrawBase;
struct PageInfo;

enum class CursorKind { kArrow, kCross, kPen, kIBeam, kSizeAll, kEraser };

class CDrawCanvas
{
public:
  virtual ~CDrawCanvas() {}
  // A dotted black pen of width 1 with the null brush.
  virtual void SelectDotted() = 0;
  // The pen (LOGPEN) and brush (LOGBRUSH) of the fields.
  virtual void SelectTools(const Fields& fields) = 0;
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  virtual void LineTo(int32_t x, int32_t y) = 0;
  virtual void Rectangle(const Rect& r) = 0;
  virtual void RoundRect(const Rect& r, int32_t cx, int32_t cy) = 0;
  virtual void Ellipse(const Rect& r) = 0;
  // Transparent background, colour `colour`, DrawText format 0.
  virtual void Text(const std::u16string& text, const Rect& box, uint32_t colour) = 0;
  virtual void DragImage(void* image, int32_t x, int32_t y) = 0;
};

// What the drawing objects need of their view.
class CDrawHost
{
public:
  virtual ~CDrawHost() {}
  virtual float GetZoom() const = 0;
  virtual void GetPageOrigin(int32_t& x, int32_t& y) const = 0;
  virtual uint32_t GetCurrentBoardId() const = 0;
  virtual uint32_t GetCurrentPageId() const = 0;
  virtual PageInfo* GetCurrentPage() = 0;
  virtual PageInfo* FindPage(uint32_t board, uint32_t page) = 0;
  virtual uint32_t NewObjectId() = 0;
  virtual void Invalidate() = 0;

  // The one in-place edit window of the text tool.
  virtual std::u16string EditorText() = 0;
  // Places the edit at the click (view logical coordinates), shows and focuses it.
  virtual void ShowEditor(int32_t x, int32_t y) = 0;
  // The edit's window rectangle in view logical coordinates; empties and hides it.
  virtual Rect FinishEditor() = 0;
  virtual void HideEditor() = 0;

  // Text travels in the thread's ANSI code page.
  virtual std::string ToAnsi(const std::u16string& text) = 0;
  virtual std::u16string FromAnsi(const std::string& text) = 0;

  // The picture of the selected objects that the select tool drags.
  virtual void* MakeDragImage(const Rect& box, const std::vector<CDrawBase*>& selected) = 0;
  virtual void FreeDragImage(void* image) = 0;
  // The view window's class cursor while a selection lies under the mouse.
  virtual void SetClassCursor(CursorKind cursor) = 0;
};

// A record made by Serialize or CollectActions; the caller sends it.
using ActionBuffer = std::vector<uint8_t>;

class CDrawBase
{
public:
  CDrawBase(CDrawHost* host);
  virtual ~CDrawBase();

  virtual bool HitTest(const Rect& area);
  virtual CursorKind GetCursor() const;
  virtual std::unique_ptr<CDrawBase> Clone() const;
  virtual std::vector<ActionBuffer> CollectActions(uint32_t operation);
  // An empty buffer when the operation is not one the object writes.
  virtual ActionBuffer Serialize(uint32_t operation);
  virtual bool Deserialize(const uint8_t* record, size_t length);
  virtual void Draw(CDrawCanvas& canvas);
  virtual void Zoom(float zoom);
  virtual void Offset(int32_t dx, int32_t dy);
  virtual void ApplyFields(const Fields& values);
  virtual void OnMouseDown(uint32_t flags, int32_t x, int32_t y);
  virtual void OnMouseMove(uint32_t flags, int32_t x, int32_t y);
  virtual void OnMouseUp(uint32_t flags, int32_t x, int32_t y);

  // 0 the current fields, 1 the saved ones.
  const Fields& GetFields(int which) const { return which ? m_saved : m_current; }
  void SetFields(const Fields& values, int which) { (which ? m_saved : m_current) = values; }
  bool IsSelected() const { return m_selected; }
  void SetSelected(bool selected) { m_selected = selected; }
  uint32_t ObjectId() const { return m_current[kObjectId]; }
  uint32_t Type() const { return m_current[kObjectType]; }
  Rect CurrentRect() const;
  Rect SavedRect() const;
  CDrawHost* Host() const { return m_host; }
  // A tool taken to another page takes an id that is free there.
  void SetObjectId(uint32_t objectId) { Identify(Type(), objectId); }

protected:
  // Both arrays: marker, type and id.
  void Identify(uint32_t type, uint32_t objectId);
  // Pen and brush fields of `from`, as a clone takes them.
  void CopyToolFields(const CDrawBase& from);
  void SetCurrentRect(const Rect& r);
  void SetSavedRect(const Rect& r);
  Rect ToScreenRect(const Rect& doc) const;
  Rect ToDocumentRect(const Rect& screen) const;
  // The view's current board and page into both arrays.
  void StampCurrentPage();
  ActionBuffer HeaderRecord(uint32_t operation) const;
  // End points in the area (the first test of most hit tests).
  bool EndPointIn(const Rect& area) const;

  bool m_selected = false;
  Fields m_current{};
  Fields m_saved{};
  CDrawHost* m_host;
};

// Mouse flags as Windows passes them.
constexpr uint32_t kMouseLeft = 0x0001;
constexpr uint32_t kMouseShift = 0x0004;

} // namespace plax
