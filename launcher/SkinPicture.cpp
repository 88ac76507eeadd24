/*
 * Holds one GDI+ image loaded from a file and stretches it over a rectangle when drawn. Nothing is
 * drawn while no image is loaded.
 */
#include "SkinPicture.h"

#include <objidl.h>
#include <gdiplus.h>

CSkinPicture::CSkinPicture() = default;
CSkinPicture::~CSkinPicture() = default;

bool CSkinPicture::Load(const std::wstring& path)
{
  // Dropped first, so a failed load leaves no picture rather than the previous one.
  m_image.reset();
  std::unique_ptr<Gdiplus::Image> image(new Gdiplus::Image(path.c_str()));
  if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0)
    return false;
  m_image = std::move(image);
  return true;
}

void CSkinPicture::Draw(HDC hdc, const RECT& rect) const
{
  if (!m_image)
    return;
  Gdiplus::Graphics graphics(hdc);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  graphics.DrawImage(m_image.get(), Gdiplus::Rect(rect.left, rect.top, rect.right - rect.left,
                                                  rect.bottom - rect.top));
}
