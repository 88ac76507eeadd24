/*
 * Stateless helpers for the skinned windows' painting and mouse handling. Each one works only on
 * the window or DC passed in.
 */
#include "SkinnedWindow.h"

HFONT CreateIconTitleFont()
{
  LOGFONTW font;
  ZeroMemory(&font, sizeof(font));
  // Falls back to the stock GUI font when the system setting cannot be read.
  if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0))
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return CreateFontIndirectW(&font);
}

void DrawCloseMark(HDC hdc, const RECT& client, bool withMinimise)
{
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(hdc, pen);
  const int right = client.right;
  // Two diagonals form an 8-by-8 cross from 6 to 14 pixels down, with its right edge 6 pixels in.
  // The minimise dash runs at y 10, from 34 to 26 pixels left of the right edge.
  MoveToEx(hdc, right - 14, 6, nullptr);
  LineTo(hdc, right - 6, 14);
  MoveToEx(hdc, right - 6, 6, nullptr);
  LineTo(hdc, right - 14, 14);
  if (withMinimise) {
    MoveToEx(hdc, right - 34, 10, nullptr);
    LineTo(hdc, right - 26, 10);
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void ExcludeChildWindows(HDC hdc, HWND parent, std::initializer_list<int> paintedOver)
{
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child))
      continue;
    const int id = GetDlgCtrlID(child);
    bool keep = false;
    for (int painted : paintedOver)
      keep = keep || painted == id;
    if (keep)
      continue;
    RECT rect;
    GetWindowRect(child, &rect);
    // GetWindowRect gives screen coordinates. Mapping both corners into the parent's client space
    // matches them to the DC's coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    ExcludeClipRect(hdc, rect.left, rect.top, rect.right, rect.bottom);
  }
}

bool PaintMinimisedIcon(HWND hwnd, HICON icon)
{
  if (!::IsIconic(hwnd))
    return false;
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(hwnd, &ps);
  ::SendMessage(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  RECT rect;
  ::GetClientRect(hwnd, &rect);
  const int cxIcon = ::GetSystemMetrics(SM_CXICON);
  const int cyIcon = ::GetSystemMetrics(SM_CYICON);
  ::DrawIcon(hdc, (rect.right - rect.left - cxIcon + 1) / 2, (rect.bottom - rect.top - cyIcon + 1) / 2, icon);
  ::EndPaint(hwnd, &ps);
  return true;
}

void InvalidateChildren(HWND parent, std::initializer_list<int> ids)
{
  for (int id : ids) {
    if (HWND child = ::GetDlgItem(parent, id))
      ::InvalidateRect(child, nullptr, TRUE);
  }
}

void StartCaptionDrag(HWND hwnd, POINT clientPoint)
{
  POINT screen = clientPoint;
  ::ClientToScreen(hwnd, &screen);
  ::PostMessage(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}
