// The module's two exports, bound by the engine through its import table.
#include <new>

#include "MainFrame.h"
#include "WhiteBoardImpl.h"

extern "C" __declspec(dllexport) CWhiteboard* KIV_CreateWhiteboard()
{
  CWhiteBoardImpl* whiteboard = new (std::nothrow) CWhiteBoardImpl;
  if (whiteboard && !whiteboard->Frame()) {
    delete whiteboard;
    return nullptr;
  }
  return whiteboard;
}

extern "C" __declspec(dllexport) void KIV_DestoryWhiteboard(CWhiteboard* whiteboard)
{
  delete whiteboard;
}
