// The whiteboard module's interface (plax.dll), created by the engine through
// KIV_CreateWhiteboard and destroyed through KIV_DestoryWhiteboard.
//
// The order of the operations is the binary interface between kivprotocol and
// plax. The operations that act on the whiteboard's windows only post a
// message to its frame and may be called from any thread; the direct setters
// (SetLocalId, SetPrintFolder, SetMaxPrintPages, SetCallback) belong to the
// set-up on the creating thread.
#pragma once

#include <cstdint>

#include "KIVTypes.h"

class CPlaxCallback;

class CWhiteboard
{
public:
  virtual ~CWhiteboard() {}

  // The frame window, placed by the client in its data tab.
  virtual KIVWindowHandle GetWindowHandle() = 0;
  virtual void SetLocalId(uint32_t memberId) = 0;
  virtual void SetPrintFolder(const char* folder) = 0;
  // A BoardAction of another member, relayed unchanged; false when there is
  // no record or it cannot be copied.
  virtual bool ReceiveAction(const void* record, uint32_t length) = 0;
  // A page image (file id) has arrived.
  virtual void Refresh(uint32_t fileId) = 0;
  virtual void SetReady(uint32_t value) = 0;
  virtual void SetScrollPosition(uint32_t xPercent, uint32_t yPercent) = 0;
  virtual void SetOperateRight(bool granted) = 0;
  virtual void AnnounceCurrentPage() = 0;
  virtual void ShareScreen() = 0;
  virtual void SetMaxPrintPages(uint32_t pages) = 0;
  virtual void SetCallback(CPlaxCallback* callback) = 0;
};
