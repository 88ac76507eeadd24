// The text tool's one in-place edit window, shared by every text object of
// the process: made with the first text, a child of the view, hidden until
// a text is begun. It grows with what is typed.
#pragma once

#include <windows.h>

#include <string>

class CWnd;

class CPlaxTextEditor
{
public:
  // The edit, created as a child of `view` on first use.
  static CPlaxTextEditor& Get(CWnd* view);
  static void HideIfShown();

  std::u16string Text() const;
  // At (x, y) of the view's client area, 150 x 20, shown and focused.
  void Show(int x, int y);
  // The edit's rectangle in the view's client coordinates; then emptied and hidden.
  RECT Finish();
  // Emptied and hidden: what was typed is given up.
  void Discard();
  HWND Handle() const { return m_edit; }

  static constexpr int kTextLimit = 250;

private:
  static LRESULT CALLBACK WrapperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_edit = nullptr;
  WNDPROC m_previous = nullptr;
};
