// The menu bar (dialog 175): the items of menu 135 along a band, drawn by
// the owner-drawn menu in the client's colours; a click opens the item's
// pop-up under it. Every command of the menu is carried out here; the
// commands that open a dialog of their own go through the handler set for
// them (SetCommandHandler), so that a dialog is wired in one place.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <functional>
#include <vector>

class PString;

#include "CustomMenu.h"
#include "FrameRules.h"
#include "resource.h"

class CKIVProtocol;
class CMainFrame;

class CMenuDlg : public CDialog
{
public:
  enum { IDD = IDD_MENU_BAR };
  static constexpr int kHeight = 20;

  CMenuDlg(CKIVProtocol* engine, CMainFrame* frame);
  ~CMenuDlg() override;

  // What a command that opens a dialog does (the owner is the menu bar).
  // Commands with a handler go to it before anything else.
  using CommandHandler = std::function<void(CWnd* owner)>;
  static void SetCommandHandler(UINT id, CommandHandler handler);
  // Hands a folder or a program file to the shell's "open" (a seam for tests).
  static void (*ShellOpen)(HWND owner, const wchar_t* path);

  // The state the update rules read now.
  framerules::MenuContext ReadContext() const;
  // Runs the update rules over a pop-up's items.
  void UpdatePopup(CMenu* popup);
  // Opens the pop-up of menu-bar item i under it (returns when it closes).
  void OpenItem(int index);
  int ItemCount() const { return static_cast<int>(m_itemRects.size()); }
  CRect ItemRect(int index) const { return m_itemRects[static_cast<size_t>(index)]; }
  CMenu* Popup(int index) const;
  CCustomMenu& Menu() { return m_menu; }

  // Carries out a command of the menu.
  void OnMenuCommand(UINT id);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  bool Ask(const wchar_t* question);
  void Notice(const wchar_t* text);
  void OpenFolder(const PString& folder);
  void OpenProgramFile(const wchar_t* name);
  bool RunHandler(UINT id);
  void OwnRight(bool speakingRight);
  void ChairmanMode(bool sync);

  CKIVProtocol* m_engine;
  CMainFrame* m_frame;
  CCustomMenu m_menu;
  CImageList m_images;
  std::vector<CRect> m_itemRects;
  int m_hot = -1;
};
