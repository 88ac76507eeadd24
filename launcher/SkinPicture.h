// A skin picture from the program folder, drawn stretched over a window's
// client area with GDI+ (started by the application). A picture that is
// missing or unreadable is simply not drawn.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace Gdiplus {
class Image;
}

class CSkinPicture
{
public:
  CSkinPicture();
  ~CSkinPicture();
  CSkinPicture(const CSkinPicture&) = delete;
  CSkinPicture& operator=(const CSkinPicture&) = delete;

  bool Load(const std::wstring& path);
  bool IsLoaded() const { return m_image != nullptr; }
  void Draw(HDC hdc, const RECT& rect) const;

private:
  std::unique_ptr<Gdiplus::Image> m_image;
};
