// CPlaxPen: a free-hand stroke. The document points are the master copy;
// the screen points are rebuilt from them at every zoom and follow moves
// through the last drawn origin.
#pragma once

#include "DrawBase.h"

namespace plax {

class CPlaxPen : public CDrawBase
{
public:
  CPlaxPen(CDrawHost* host, uint32_t objectId);
  bool HitTest(const Rect& area) override;
  CursorKind GetCursor() const override { return CursorKind::kPen; }
  std::unique_ptr<CDrawBase> Clone() const override;
  ActionBuffer Serialize(uint32_t operation) override;
  bool Deserialize(const uint8_t* record, size_t length) override;
  void Draw(CDrawCanvas& canvas) override;
  void Zoom(float zoom) override;
  void Offset(int32_t dx, int32_t dy) override;
  void ApplyFields(const Fields& values) override;
  void OnMouseDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  void OnMouseUp(uint32_t flags, int32_t x, int32_t y) override;

  // Whether ApplyFields(values) keeps every point and corner in range.
  bool FieldsFit(const Fields& values) const;

  const std::vector<Point>& ScreenPoints() const { return m_screen; }
  const std::vector<Point>& DocumentPoints() const { return m_document; }

private:
  void FollowOrigin();

  std::vector<Point> m_screen;
  std::vector<Point> m_document;
  Point m_lastOrigin;
};

} // namespace plax
