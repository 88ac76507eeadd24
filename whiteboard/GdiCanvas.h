// The drawing objects' canvas on a GDI device context. The pen and brush
// are one pair for the whole process, remade at every object's draw.
#pragma once

#include <windows.h>

#include "DrawBase.h"

class CGdiCanvas : public plax::CDrawCanvas
{
public:
  explicit CGdiCanvas(HDC dc);
  ~CGdiCanvas() override;

  void SelectDotted() override;
  void SelectTools(const plax::Fields& fields) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void Rectangle(const plax::Rect& r) override;
  void RoundRect(const plax::Rect& r, int32_t cx, int32_t cy) override;
  void Ellipse(const plax::Rect& r) override;
  void Text(const std::u16string& text, const plax::Rect& box, uint32_t colour) override;
  void DragImage(void* image, int32_t x, int32_t y) override;

  // The drag image: a bitmap and its size.
  struct Image {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
  };

private:
  HDC m_dc;
  HGDIOBJ m_oldPen;
  HGDIOBJ m_oldBrush;
};
