// CWhiteBoardImpl: the module interface the engine holds. The calls that act
// on windows post a message to the frame and return at once (any thread);
// the setters are direct and belong to the set-up on the creating thread.
#pragma once

#include <windows.h>

#include <memory>

#include "ActionQueue.h"
#include "Whiteboard.h"

class CMainFrame;

class CWhiteBoardImpl : public CWhiteboard
{
public:
  // Makes the frame and its (hidden) window. The window lives on after the
  // object (the client holds it); the frame object goes with its window.
  CWhiteBoardImpl();
  // The frame forgets the engine's callback: the engine that set it may go
  // once its whiteboard is gone, while the frame's timers still run.
  ~CWhiteBoardImpl() override;

  // The frame while its window lives; null when it failed or is gone.
  // On the frame's thread.
  CMainFrame* Frame() const;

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

  HWND m_hFrame = nullptr;
  std::shared_ptr<plax::CActionQueue> m_actions;  // the frame's
};
