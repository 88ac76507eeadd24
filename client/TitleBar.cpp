/*
 * Draws the title bar of the caption-less main window as a dialog bar docked at the top. The
 * constructor loads a tiled background bitmap and a 16 by 16 icon, which the destructor frees.
 * Create builds the bar from its template and skins the two buttons, and CalcFixedLayout takes the
 * bar's height from the bitmap. OnPaint draws the bitmap or a gradient, then the icon and the
 * title text, while OnSize keeps the buttons against the right edge. The buttons minimise the
 * parent frame or, after a yes/no question, call QuitConference.
 */
#include "TitleBar.h"

#include <afx/FrameWnd.h>

#include "MainFrame.h"

BEGIN_MESSAGE_MAP(CTitleBar, CDialogBar)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_TITLE_MINIMISE, &CTitleBar::OnMinimise)
  ON_BN_CLICKED(IDC_TITLE_CLOSE, &CTitleBar::OnCloseButton)
END_MESSAGE_MAP()

CTitleBar::CTitleBar()
{
  // Either handle may stay null if its resource fails to load; Height, OnPaint and the destructor
  // each check for that.
  m_background = static_cast<HBITMAP>(
    ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_TITLE), IMAGE_BITMAP, 0, 0, 0));
  m_icon = static_cast<HICON>(
    ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_CONFERENCE), IMAGE_ICON, 16, 16, 0));
}

CTitleBar::~CTitleBar()
{
  if (m_background != nullptr)
    ::DeleteObject(m_background);
  if (m_icon != nullptr)
    ::DestroyIcon(m_icon);
}

BOOL CTitleBar::Create(CWnd* pParent)
{
  // The template id doubles as the bar's control id, and CBRS_ALIGN_TOP docks it above the frame's
  // client area.
  if (!CDialogBar::Create(pParent, IDD_TITLE_BAR, CBRS_ALIGN_TOP, IDD_TITLE_BAR))
    return FALSE;
  // The pictures carry the buttons' glyphs: no text over them.
  if (m_minimise.SubclassDlgItem(IDC_TITLE_MINIMISE, this)) {
    m_minimise.SetWindowText(L"");
    // The five states reuse the plain picture except the third, which takes the hot picture.
    m_minimise.SetSkin(IDB_TITLE_MINIMISE, IDB_TITLE_MINIMISE, IDB_TITLE_MINIMISE_HOT, IDB_TITLE_MINIMISE,
                       IDB_TITLE_MINIMISE);
  }
  if (m_close.SubclassDlgItem(IDC_TITLE_CLOSE, this)) {
    m_close.SetWindowText(L"");
    m_close.SetSkin(IDB_TITLE_CLOSE, IDB_TITLE_CLOSE, IDB_TITLE_CLOSE_HOT, IDB_TITLE_CLOSE, IDB_TITLE_CLOSE);
  }
  return TRUE;
}

int CTitleBar::Height() const
{
  // Without a bitmap the bar falls back to kDefaultHeight, so the gradient branch of OnPaint has a
  // fixed height to fill.
  if (m_background == nullptr)
    return kDefaultHeight;
  BITMAP info = {};
  ::GetObjectW(m_background, sizeof info, &info);
  return info.bmHeight;
}

CSize CTitleBar::CalcFixedLayout(BOOL, BOOL)
{
  // 32767 asks for more width than any frame has, so the bar always stretches across the whole
  // frame, while its height follows the picture.
  return CSize(32767, Height());
}

BOOL CTitleBar::OnEraseBkgnd(CDC*)
{
  // Skipping the erase avoids a flash, because OnPaint covers every pixel either with tiles or
  // with gradient lines.
  return TRUE;  // the painting covers everything
}

void CTitleBar::OnPaint()
{
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  HDC dc = paint.m_hDC;
  if (m_background != nullptr) {
    BITMAP info = {};
    ::GetObjectW(m_background, sizeof info, &info);
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_background);
    // The bitmap is repeated left to right until it passes the client width. For a 100-pixel-wide
    // bitmap in a 250-pixel bar, copies go at x = 0, 100 and 200. The bmWidth > 0 test stops an
    // endless loop on a zero-width bitmap.
    for (int x = 0; info.bmWidth > 0 && x < client.right; x += info.bmWidth)
      ::BitBlt(dc, x, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  } else {
    // No title picture: the dark blue of the bands' arrows, lighter below.
    for (int y = 0; y < client.bottom; ++y) {
      const int step = y * 2;
      const RECT line = {0, y, client.right, y + 1};
      // Each row is 2 levels lighter per pixel down. Row 10 gets step 20, giving RGB(66, 84, 114).
      HBRUSH brush = ::CreateSolidBrush(RGB(46 + step, 64 + step, 94 + step));
      ::FillRect(dc, &line, brush);
      ::DeleteObject(brush);
    }
  }
  CWnd* frame = GetParent();
  // While the frame is iconic, the icon is centred and the text is skipped. For a 160-pixel-wide
  // bar the icon goes at x = (160 - 16) / 2 = 72.
  const bool minimised = frame != nullptr && frame->IsIconic();
  if (m_icon != nullptr)
    ::DrawIconEx(dc, minimised ? (client.Width() - 16) / 2 : 0, 4, m_icon, 16, 16, 0, nullptr, DI_NORMAL);
  if (minimised)
    return;
  // The font and the selection are undone at the end, so each paint creates and frees its own
  // font.
  HFONT font = ::CreateFontW(17, 7, 0, 0, 600, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(220, 228, 240));
  const CString text = TitleText();
  ::TextOutW(dc, 18, 4, text, text.GetLength());
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}

void CTitleBar::OnSize(UINT nType, int cx, int cy)
{
  CDialogBar::OnSize(nType, cx, cy);
  // Both buttons are 20 pixels wide and sit 5 pixels from the top with height cy - 6. For cx = 800
  // the minimise button starts at 757 and the close button at 779.
  if (HWND minimise = ::GetDlgItem(m_hWnd, IDC_TITLE_MINIMISE))
    ::MoveWindow(minimise, cx - 43, 5, 20, cy - 6, TRUE);
  if (HWND close = ::GetDlgItem(m_hWnd, IDC_TITLE_CLOSE))
    ::MoveWindow(close, cx - 21, 5, 20, cy - 6, TRUE);
  // The tiling and the icon position depend on the width, so the whole bar is repainted; FALSE
  // skips an erase that OnEraseBkgnd would ignore anyway.
  Invalidate(FALSE);
}

void CTitleBar::OnMinimise()
{
  // Sending SC_MINIMIZE as a system command lets the frame minimise as if its own caption button
  // had been pressed.
  if (CWnd* frame = GetParent())
    frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
}

void CTitleBar::OnCloseButton()
{
  // Only a Yes answer quits; No leaves the conference running.
  if (MessageBox(L"您确定退出会议吗?", L"提示", MB_YESNO | MB_ICONQUESTION) == IDYES)
    QuitConference();
}
