/*
 * Keeps a copy of each picture the base renderer passes to Draw, with its size and overlay, under
 * its own mutex so LastPicture can hand a consistent copy to another thread.
 */
#include "MemoryRenderer.h"

namespace lumatrix {

void CMemoryRenderer::Draw(KIVWindowHandle, const uint8_t* picture, int width, int height,
                           const Overlay& overlay)
{
  std::lock_guard<std::mutex> lock(m_pictureMutex);
  // Reads exactly width * height * 4 bytes from the picture.
  m_picture.assign(picture, picture + size_t(width) * height * 4);
  m_width = width;
  m_height = height;
  m_drawnOverlay = overlay;
}

std::vector<uint8_t> CMemoryRenderer::LastPicture(int* width, int* height, Overlay* overlay)
{
  std::lock_guard<std::mutex> lock(m_pictureMutex);
  *width = m_width;
  *height = m_height;
  if (overlay)
    *overlay = m_drawnOverlay;
  return m_picture;
}

}  // namespace lumatrix
