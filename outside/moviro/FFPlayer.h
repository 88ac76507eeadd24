// The playback object behind CFFplay: one top-level window that shows an
// AVI file, frame by frame and looped, or the moving test picture when there
// is no file. The window is the object's only user interface; closing it
// hides it (the object lives until KIV_DestoryFFPlayer), and an AVI dropped
// onto it is played.
//
// Threads: the window, its timer and the file belong to the thread that
// created the object. The engine calls ReceiveAction, SetOperateRight and
// SetCallback from its own threads; those touch only the state under m_lock
// and post to the window.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "AviSource.h"
#include "FFCallback.h"
#include "FFplay.h"
#include "MovingPattern.h"

class CFFPlayer : public CFFplay
{
public:
  // A player with its (hidden) window, playing 'media' when it is not empty
  // and can be played; null when the window cannot be made.
  static CFFPlayer* Create(HINSTANCE module, const std::wstring& media);
  ~CFFPlayer() override;

  KIVWindowHandle GetWindowHandle() override;
  void SetLocalId(int memberId) override;
  void ReceiveAction(const void* body, int length) override;
  void SetOperateRight(bool granted) override;
  void OnLeaveConference() override;
  void SetCallback(CFFCallback* callback) override;

private:
  CFFPlayer();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Window thread only.
  bool PlayFile(const std::wstring& path);
  void StopFile();
  void RestartTimer();
  void UpdateTitle();
  void OnTick();
  void OnPaint();
  void OnDropFiles(HDROP drop);

  HWND m_hWnd = nullptr;
  CAviSource m_avi;
  std::wstring m_fileName;       // shown in the caption while a file plays
  CMovingPattern m_pattern;
  unsigned m_frame = 0;          // frames shown since the picture or file started

  // Set from the engine's threads.
  std::mutex m_lock;
  int m_localId = -1;
  bool m_operateRight = false;
  CFFCallback* m_callback = nullptr;
  unsigned m_actionsReceived = 0;
};
