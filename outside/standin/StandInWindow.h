// The window each stand-in module shows: a top-level window of controls made
// from a table, log lists that show a core's log lines as they come, and a
// refresh that any thread may ask for and the window's own thread carries out.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace standin {

// ANSI text (the user's code page) as the wide text the controls take.
std::wstring Wide(const std::string& ansi);

// The ANSI text of a control, at most 1023 bytes.
std::string TextOf(HWND control);

// The module (DLL) this code is linked into: window classes are its own.
HINSTANCE ThisModule();

struct ControlDef
{
  const wchar_t* cls;
  const wchar_t* text;
  DWORD style;  // beside WS_CHILD | WS_VISIBLE
  int id;
};

class CStandInWindow
{
public:
  CStandInWindow() = default;
  CStandInWindow(const CStandInWindow&) = delete;
  CStandInWindow& operator=(const CStandInWindow&) = delete;
  virtual ~CStandInWindow();

  // Registers `className` for this module the first time, then creates the
  // window; its controls are made in OnCreate.
  bool Create(const wchar_t* className, const wchar_t* title, int width, int height);
  HWND Handle() const { return m_hwnd; }

protected:
  // Posts the window a request to call Fill: the engine's threads change a
  // core, the window redraws on its own thread.
  void Refresh();
  HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }

  // Makes the controls of the table in the default GUI font, then lays them
  // out for the client area.
  void CreateControls(const ControlDef* controls, size_t count);
  // Adds to the list box `listId` the lines it does not show yet and
  // scrolls to the last.
  void AppendLog(int listId, const std::vector<std::string>& lines);

  virtual void OnCreate() = 0;
  virtual void Layout(int width, int height) = 0;
  virtual void Fill() = 0;
  virtual void OnCommand(int /*id*/, int /*code*/) {}

private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND m_hwnd = nullptr;
};

// A module made with its window, for a DLL's create export: null when either
// cannot be made.
template <typename Module>
Module* MakeModule()
{
  std::unique_ptr<Module> module(new (std::nothrow) Module);
  if (!module || !module->Create())
    return nullptr;
  return module.release();
}

} // namespace standin
