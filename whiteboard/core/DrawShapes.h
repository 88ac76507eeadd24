// The shapes drawn between two corners: lines, rectangles, rounded
// rectangles and ellipses.
#pragma once

#include "DrawBase.h"

namespace plax {

class CLine : public CDrawBase
{
public:
  CLine(CDrawHost* host, uint32_t objectId);
  bool HitTest(const Rect& area) override;
  CursorKind GetCursor() const override { return CursorKind::kCross; }
  std::unique_ptr<CDrawBase> Clone() const override;
  void Draw(CDrawCanvas& canvas) override;
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;

protected:
  // Shared by the clones of every shape: a fresh id, the pen and brush.
  template <class T> std::unique_ptr<CDrawBase> CloneAs() const;
  // The box shapes' hit test (rectangles and rounded rectangles).
  bool HitTestBox(const Rect& area);
};

class CRectangle : public CLine
{
public:
  CRectangle(CDrawHost* host, uint32_t objectId);
  bool HitTest(const Rect& area) override { return HitTestBox(area); }
  std::unique_ptr<CDrawBase> Clone() const override;
  void Draw(CDrawCanvas& canvas) override;
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;
};

class CRoundRect : public CLine
{
public:
  CRoundRect(CDrawHost* host, uint32_t objectId);
  bool HitTest(const Rect& area) override { return HitTestBox(area); }
  std::unique_ptr<CDrawBase> Clone() const override;
  void Draw(CDrawCanvas& canvas) override;
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;
};

class CCircle : public CLine
{
public:
  CCircle(CDrawHost* host, uint32_t objectId);
  bool HitTest(const Rect& area) override;
  std::unique_ptr<CDrawBase> Clone() const override;
  void Draw(CDrawCanvas& canvas) override;
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;
};

} // namespace plax
