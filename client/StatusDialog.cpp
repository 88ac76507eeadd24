/*
 * Keeps the bottom status band's five texts and a processor meter, and paints both
 * double-buffered. The engine posts WM_CONFERENCE_STATUS with a key in wParam. OnStatus takes the
 * matching string array from m_inbox, which OnInitDialog opened on this window, converts the first
 * five entries from the ANSI code page and invalidates. Each paint runs Draw, which also takes a
 * fresh processor reading against the counters the constructor or the last accepted reading
 * stored. A double click and the network button both run the handler given to SetNetworkHandler.
 */
#include "StatusDialog.h"

#include <ptlib.h>

#include <memory>

#include "ClientMessages.h"
#include "PanelRules.h"

BEGIN_MESSAGE_MAP(CStatusDialog, CDialog)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_MESSAGE(WM_CONFERENCE_STATUS, &CStatusDialog::OnStatus)
  ON_WM_LBUTTONDBLCLK()
  ON_BN_CLICKED(IDC_STATUS_NETWORK, &CStatusDialog::OnNetwork)
END_MESSAGE_MAP()

namespace {

// Joins the two 32-bit halves into one 100-nanosecond count, so differences between readings are
// plain subtractions.
uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

CString FromAnsi(const PString& text)
{
  const char* s = text;
  // With a null buffer the call returns the needed length including the terminator, so a result of
  // 1 means empty input and the string stays empty.
  const int n = ::MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  CString out;
  if (n > 1) {
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[static_cast<size_t>(n)]);
    ::MultiByteToWideChar(CP_ACP, 0, s, -1, buffer.get(), n);
    out = buffer.get();
  }
  return out;
}

}  // namespace

CStatusDialog::CStatusDialog(CWnd* pParent) : CDialog(IDD, pParent)
{
  FILETIME idle, kernel, user;
  if (::GetSystemTimes(&idle, &kernel, &user)) {
    m_idle = Ticks(idle);
    m_kernel = Ticks(kernel);
    m_user = Ticks(user);
  }
}

BOOL CStatusDialog::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_inbox.Open(m_hWnd);
  if (m_network.SubclassDlgItem(IDC_STATUS_NETWORK, this))
    m_network.SetSkin(IDB_STATUS_NETWORK, 0);
  return TRUE;
}

void CStatusDialog::OnLButtonDblClk(UINT, CPoint)
{
  OnNetwork();
}

void CStatusDialog::OnNetwork()
{
  if (m_onNetwork)
    m_onNetwork();
}

BOOL CStatusDialog::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CStatusDialog::OnStatus(WPARAM wParam, LPARAM)
{
  std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(WM_CONFERENCE_STATUS, wParam);
  // A missing record or one with fewer than five entries leaves the previous texts on screen.
  if (!items || items->GetSize() < 5)
    return 0;
  for (PINDEX i = 0; i < 5; ++i)
    m_texts[static_cast<size_t>(i)] = FromAnsi((*items)[i]);
  Invalidate();
  return 0;
}

void CStatusDialog::ReadProcessor()
{
  FILETIME idle, kernel, user;
  if (!::GetSystemTimes(&idle, &kernel, &user))
    return;
  // The system's counters only grow; the changes are taken in 64 bits.
  const uint64_t i = Ticks(idle), k = Ticks(kernel), u = Ticks(user);
  const int use = panelrules::ProcessorUse(i - m_idle, k - m_kernel, u - m_user);
  // A negative result keeps the old baseline, so the next reading measures across the longer
  // interval.
  if (use >= 0) {
    m_use = use;
    m_idle = i;
    m_kernel = k;
    m_user = u;
  }
}

BOOL CStatusDialog::OnEraseBkgnd(CDC*)
{
  return TRUE;
}

void CStatusDialog::Draw(CDC& dc)
{
  CRect client;
  GetClientRect(&client);
  int r = 150, g = 230, b = 255;
  // Each row is 3 darker per channel, clamped at 0. Red reaches 0 after 50 rows, so row 50 is (0,
  // 80, 105).
  for (int y = 0; y < client.Height(); ++y) {
    dc.FillSolidRect(0, y, client.Width(), 1, RGB(r, g, b));
    r = r > 3 ? r - 3 : 0;
    g = g > 3 ? g - 3 : 0;
    b = b > 3 ? b - 3 : 0;
  }
  CFont* font = GetDlgItem(IDC_STATUS_MODE) != nullptr ? GetDlgItem(IDC_STATUS_MODE)->GetFont() : nullptr;
  CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  const int xs[] = {2, 192, 382, 572, 762};
  for (size_t i = 0; i < m_texts.size(); ++i)
    dc.TextOut(xs[i], 3, m_texts[i]);

  // Reading here ties the meter's refresh to repaints; while m_use is still -1 the bar stays all
  // black.
  ReadProcessor();
  const CRect bar(client.right - 5 - 15, 2, client.right - 5, client.bottom - 2);
  dc.FillSolidRect(&bar, RGB(0, 0, 0));
  if (m_use > 0) {
    const int h = bar.Height() * m_use / 100;
    dc.FillSolidRect(bar.left, bar.bottom - h, bar.Width(), h, RGB(255, 255, 0));
  }
  const CSize size = dc.GetTextExtent(L"CPU", 3);
  dc.TextOut(bar.left - size.cx - 3, 3, L"CPU");
  if (old != nullptr)
    dc.SelectObject(old);
}

void CStatusDialog::OnPaint()
{
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  CBitmap bitmap;
  // Drawing into a memory bitmap and copying it once covers the whole client area, which
  // OnEraseBkgnd leaves unpainted. If either GDI object fails, Draw paints straight to the screen
  // instead.
  if (memory.CreateCompatibleDC(&paint) && bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height())) {
    CBitmap* old = memory.SelectObject(&bitmap);
    Draw(memory);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
  } else {
    Draw(paint);
  }
}
