// A shared desktop frame as any member may send it (relayed raw by the
// engine to the desktop-sharing module). Properties: a frame that parses
// has exactly width x height pixels within the limits and builds back to
// the same bytes.
#include "AppShareCore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CDeskFrame frame;
  if (!CDeskFrame::Parse(data, static_cast<int>(size), frame))
    return 0;
  if (frame.width == 0 || frame.width > CDeskFrame::MaxWidth || frame.height == 0 ||
      frame.height > CDeskFrame::MaxHeight ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height)
    abort();
  if (frame.Build() != std::string(reinterpret_cast<const char*>(data), size))
    abort();
  return 0;
}
