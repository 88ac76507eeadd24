// CWhiteBoardImpl: the module interface the engine holds. The calls that act
// on windows post a message to the frame and return at once (any thread);
// the setters are direct and belong to the set-up on the creating thread.
#pragma once

#include "Whiteboard.h"

class CMainFrame;

class CWhiteBoardImpl : public CWhiteboard
{
public:
  // Makes the frame and its (hidden) window; Frame() is null when that failed.
  CWhiteBoardImpl();
  ~CWhiteBoardImpl() override;

  CMainFrame* Frame() const { return m_frame; }

  KIVWindowHandle GetWindowHandle() override;
  void SetLocalId(uint32_t memberId) override;
  void SetPrintFolder(const char* folder) override;
  bool ReceiveAction(const void* record, uint32_t length) override;
  void Refresh(uint32_t fileId) override;
  void SetReady(uint32_t value) override;
  void SetScrollPosition(uint32_t xPercent, uint32_t yPercent) override;
  void SetOperateRight(bool granted) override;
  void AnnounceCurrentPage() override;
  void ShareScreen() override;
  void SetMaxPrintPages(uint32_t pages) override;
  void SetCallback(CPlaxCallback* callback) override;

private:
  void Post(unsigned message, uintptr_t wParam, intptr_t lParam);

  CMainFrame* m_frame;
  // The frame's window: the frame itself is gone with it.
  KIVWindowHandle m_window = KIVWindowHandle();
};
