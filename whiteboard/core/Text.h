// CText: a text box. Its text is typed in the view's one in-place edit
// window; the box keeps its size at every zoom.
#pragma once

#include "DrawBase.h"

namespace plax {

class CText : public CDrawBase
{
public:
  CText(CDrawHost* host, uint32_t objectId);
  ~CText() override;
  bool HitTest(const Rect& area) override;
  CursorKind GetCursor() const override { return CursorKind::kIBeam; }
  std::unique_ptr<CDrawBase> Clone() const override;
  ActionBuffer Serialize(uint32_t operation) override;
  bool Deserialize(const uint8_t* record, size_t length) override;
  void Draw(CDrawCanvas& canvas) override;
  void Zoom(float zoom) override;
  void ApplyFields(const Fields& values) override;
  void OnMouseDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnMouseMove(uint32_t, int32_t, int32_t) override {}
  void OnMouseUp(uint32_t flags, int32_t x, int32_t y) override;

  const std::u16string& GetText() const { return m_text; }
  int32_t BoxWidth() const { return m_boxWidth; }
  int32_t BoxHeight() const { return m_boxHeight; }

private:
  void PlaceBox();

  std::u16string m_text;
  int32_t m_boxWidth = 0;
  int32_t m_boxHeight = 0;
};

} // namespace plax
