// CSelect: the tool object of the select tool (brush style 0) and of the
// eraser (brush style 1); never stored on a page. It also applies received
// changes and removals to the objects they name.
#pragma once

#include "DrawBase.h"

namespace plax {

class CSelect : public CDrawBase
{
public:
  CSelect(CDrawHost* host, uint32_t id);
  ~CSelect() override;
  CursorKind GetCursor() const override;
  std::vector<ActionBuffer> CollectActions(uint32_t operation) override;
  bool Deserialize(const uint8_t* record, size_t length) override;
  void Draw(CDrawCanvas& canvas) override;
  void OnMouseDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  void OnMouseUp(uint32_t flags, int32_t x, int32_t y) override;

  bool IsEraser() const { return m_current[kBrushStyle] == kBrushHollow; }
  bool HasRegion() const { return m_hasRegion; }
  // Drops the selection as a click outside it does.
  void DropSelection();
  // The selected objects moved or went under the selection (a zoom, another
  // member's change or removal): the region and the drag image are made
  // again where they are now; a drag under way keeps its offset.
  void FollowSelectedObjects();
  Point DragPosition() const { return m_dragPos; }
  bool HasDragImage() const { return m_dragImage != nullptr; }
  // Where the mouse is now, button up or down: the cursor follows it.
  void Hover(int32_t x, int32_t y) { m_hover = {x, y}; }

private:
  void FreeImage();
  void RebuildDragImage();
  // Adds an object's normalised rectangle, widened to at least 1 x 1.
  void AddToRegion(const CDrawBase& object);

  Point m_dragPos;
  Point m_lastMouse;
  void* m_dragImage = nullptr;
  bool m_hasRegion = false;
  CRectRegion m_region;
  Point m_hover;
};

} // namespace plax
