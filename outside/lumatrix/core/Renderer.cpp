/*
 * Keeps one renderer's window, size and overlay under one mutex. Setters change the overlay.
 * Render copies that state, draws outside the lock, then records the time that IsVideoShown
 * measures against kShownWithin. Until Prepare succeeds the window is null, so Render draws
 * nothing.
 */
#include "Renderer.h"

namespace lumatrix {

bool CRendererBase::Prepare(KIVWindowHandle window, int width, int height)
{
  // A rejected call leaves the earlier window and size in place.
  if (window == nullptr || width <= 0 || height <= 0 || !WindowUsable(window))
    return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_window = window;
  m_width = width;
  m_height = height;
  return true;
}

void CRendererBase::SetOption(uint8_t option)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Only option 0 mirrors; any other value turns mirroring off.
  m_overlay.mirror = option == 0;
}

void CRendererBase::Render(uint8_t* picture)
{
  KIVWindowHandle window;
  int width, height;
  Overlay overlay;
  {
    // Draw works on this copy with the lock released, so a setter called meanwhile waits for no
    // draw and cannot change the overlay halfway through one.
    std::lock_guard<std::mutex> lock(m_mutex);
    window = m_window;
    width = m_width;
    height = m_height;
    overlay = m_overlay;
  }
  if (picture == nullptr || window == nullptr)
    return;
  Draw(window, picture, width, height, overlay);
  // Only a completed Draw updates the time, so a null picture leaves the video counted as not
  // shown.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_drawn = true;
  m_lastDrawn = std::chrono::steady_clock::now();
}

bool CRendererBase::SetCaption(const char* text, int line)
{
  if (line != 0 && line != 1)
    return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  (line == 0 ? m_overlay.caption : m_overlay.info) = text ? text : "";
  return true;
}

void CRendererBase::SetOriginalRatio(bool originalRatio)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_overlay.originalRatio = originalRatio;
}

bool CRendererBase::IsVideoShown()
{
  KIVWindowHandle window;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Example: a picture drawn 2.5 s ago is past the 2000 ms window, so this returns false without
    // asking the window.
    if (!m_drawn || std::chrono::steady_clock::now() - m_lastDrawn > kShownWithin)
      return false;
    window = m_window;
  }
  return WindowVisible(window);
}

void CRendererBase::SetFontColor(int colour)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_overlay.colour = colour;
}

}  // namespace lumatrix
