// What every renderer of the stand-in engine shares: the size given to
// Prepare, the mirror option, the proportions, the caption and information
// lines with their colour, and whether pictures are arriving. How a picture
// reaches the screen is the platform's (a GDI window, or memory).
#pragma once

#include "VideoEngine.h"

#include <chrono>
#include <mutex>
#include <string>

namespace lumatrix {

class CRendererBase : public CVideoRenderer
{
public:
  // Pictures shown within this time count as video being shown.
  static constexpr std::chrono::milliseconds kShownWithin{ 2000 };

  struct Overlay
  {
    std::string caption;       // line 0
    std::string info;          // line 1
    int colour = 0xFFFF;       // 0x00BBGGRR
    bool mirror = false;
    bool originalRatio = false;
  };

  virtual ~CRendererBase() {}

  bool Prepare(KIVWindowHandle window, int width, int height) override;
  void SetOption(uint8_t option) override;
  void Render(uint8_t* picture) override;
  bool SetCaption(const char* text, int line) override;
  void SetOriginalRatio(bool originalRatio) override;
  bool IsVideoShown() override;
  void SetFontColor(int colour) override;

protected:
  virtual bool WindowUsable(KIVWindowHandle window) = 0;
  virtual bool WindowVisible(KIVWindowHandle window) = 0;
  // The thread that renders: draws one picture with the overlay.
  virtual void Draw(KIVWindowHandle window, const uint8_t* picture, int width, int height,
                    const Overlay& overlay) = 0;

private:
  std::mutex m_mutex;  // guards every field below
  KIVWindowHandle m_window = nullptr;
  int m_width = 0;
  int m_height = 0;
  Overlay m_overlay;
  bool m_drawn = false;
  std::chrono::steady_clock::time_point m_lastDrawn;
};

}  // namespace lumatrix
