/*
 * Loads picture files through OLE into IPicture objects and renders all the faces once into a
 * client-sized bitmap when the dialog opens. Each WM_PAINT tiles that bitmap over the client area
 * and frames the highlighted cell. Mouse moves change the highlight and load the face under the
 * mouse into the animated CPictureEx preview. A click hides the picker and passes the cell to the
 * callback, and deactivating or hiding the picker stops the preview and clears the highlight. The
 * three free functions are used both for the grid and for any caller that declares them.
 */
#include "FaceDialog.h"

#include <olectl.h>

#include "ClientPaths.h"
#include "FaceCode.h"
#include "resource.h"

namespace {

// The fixed pop-up size. DrawGrid fits its cells to the resulting client rectangle.
const int kWidth = 251;
const int kHeight = 101;

}  // namespace

bool LoadPictureFile(IPicture** picture, const wchar_t* path)
{
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  // The old picture is released only once the file has opened, so a failed open leaves *picture as
  // it was.
  if (*picture != nullptr) {
    (*picture)->Release();
    *picture = nullptr;
  }
  const DWORD size = ::GetFileSize(file, nullptr);
  // An empty file or a failed size query gets no memory. The picture then stays null, but the
  // function still returns true.
  HGLOBAL memory = size != INVALID_FILE_SIZE && size > 0 ? ::GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
  if (memory != nullptr) {
    DWORD read = 0;
    void* bytes = ::GlobalLock(memory);
    const BOOL ok = ::ReadFile(file, bytes, size, &read, nullptr);
    ::GlobalUnlock(memory);
    IStream* stream = nullptr;
    // With TRUE the stream frees the memory when it is released, so GlobalFree is needed only on
    // the failure path.
    if (ok && read == size && SUCCEEDED(::CreateStreamOnHGlobal(memory, TRUE, &stream))) {
      ::OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<void**>(picture));
      stream->Release();
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseHandle(file);
  return true;
}

SIZE GetPictureSize(IPicture* picture, HWND window)
{
  SIZE size = {0, 0};
  if (picture == nullptr)
    return size;
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  picture->get_Width(&width);
  picture->get_Height(&height);
  // A null window gives the screen DC, which is the case RenderPicture relies on.
  HDC dc = ::GetDC(window);
  // HIMETRIC is 1/100 mm, so there are 2540 per inch. For example, 529 units at 96 dpi is
  // MulDiv(529, 96, 2540) = 20 pixels.
  size.cx = ::MulDiv(width, ::GetDeviceCaps(dc, LOGPIXELSX), 2540);
  size.cy = ::MulDiv(height, ::GetDeviceCaps(dc, LOGPIXELSY), 2540);
  ::ReleaseDC(window, dc);
  return size;
}

bool RenderPicture(HDC dc, IPicture* picture, int left, int top, int right, int bottom)
{
  if (picture == nullptr)
    return false;
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  picture->get_Width(&width);
  picture->get_Height(&height);
  if (left == 0 && top == 0 && right == 0 && bottom == 0) {
    const SIZE size = GetPictureSize(picture, nullptr);
    right = size.cx;
    bottom = size.cy;
  }
  // The source starts at y = height and runs -height because HIMETRIC y grows upward, so this
  // keeps the picture upright.
  return SUCCEEDED(picture->Render(dc, left, top, right - left, bottom - top, 0, height, width, -height, nullptr));
}

BEGIN_MESSAGE_MAP(CFaceDialog, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_ACTIVATE()
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CFaceDialog::CFaceDialog(CWnd* pParent)
  : CDialog(IDD, pParent)
{
}

CFaceDialog::~CFaceDialog()
{
  // m_grid is set only by DrawGrid and stays null if the dialog never initialised.
  if (m_grid != nullptr)
    ::DeleteObject(m_grid);
}

BOOL CFaceDialog::OnInitDialog()
{
  CDialog::OnInitDialog();
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  // The grid is painted around the preview, never over it.
  ModifyStyle(0, WS_CLIPCHILDREN);
  // The grid is drawn before the preview control exists, once for the dialog's life.
  DrawGrid();
  // A plain static under the hood: the mouse passes through it to the grid.
  m_preview.Create(L"", WS_CHILD | WS_BORDER, CRect(0, 0, 0, 0), this, IDC_FACE_PICTURE);
  m_preview.SetBkColor(RGB(255, 255, 255));
  return TRUE;
}

void CFaceDialog::DrawGrid()
{
  CRect client;
  GetClientRect(&client);
  HDC screen = ::GetDC(m_hWnd);
  HDC memory = ::CreateCompatibleDC(screen);
  m_grid = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
  HGDIOBJ oldBitmap = ::SelectObject(memory, m_grid);
  RECT all = {0, 0, client.Width(), client.Height()};
  ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ oldPen = ::SelectObject(memory, pen);
  HGDIOBJ oldBrush = ::SelectObject(memory, ::GetStockObject(NULL_BRUSH));
  const std::wstring folder = clientpaths::ProgramFolder();
  int face = 0;
  // A cell starts only while x-2 < width-25, which means its grey frame from x-2 to x+24 still
  // fits. Faces are numbered row by row, so this fitted column count has to match
  // facecode::kColumns for FrameCell and CellAt to address the same cells.
  for (int y = 2; y - 2 < client.Height() - 25; y += facecode::kCellSize) {
    for (int x = 2; x - 2 < client.Width() - 25; x += facecode::kCellSize, ++face) {
      ::Rectangle(memory, x - 2, y - 2, x + 24, y + 24);
      IPicture* picture = nullptr;
      const std::wstring path = folder + facecode::PictureName(face);
      // A missing or undecodable file leaves just the empty grey frame in that cell.
      if (LoadPictureFile(&picture, path.c_str()) && picture != nullptr) {
        // Each face is drawn at 21 by 21 pixels, inset 2 pixels inside its frame.
        RenderPicture(memory, picture, x, y, x + 21, y + 21);
        picture->Release();
      }
    }
  }
  ::SelectObject(memory, oldBrush);
  ::SelectObject(memory, oldPen);
  ::DeleteObject(pen);
  ::SelectObject(memory, oldBitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(m_hWnd, screen);
}

// Nothing is erased here because OnPaint covers the whole client area, which avoids a white flash.
BOOL CFaceDialog::OnEraseBkgnd(CDC*)
{
  return TRUE;
}

void CFaceDialog::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (m_grid != nullptr) {
    // The bitmap is client-sized and tiled from the origin, so the pattern lays it down exactly
    // once.
    HBRUSH pattern = ::CreatePatternBrush(m_grid);
    ::FillRect(dc.GetSafeHdc(), &client, pattern);
    ::DeleteObject(pattern);
  }
  if (m_highlighted >= 0)
    FrameCell(dc, m_highlighted, RGB(0, 0, 255));
}

void CFaceDialog::FrameCell(CDC& dc, int cell, COLORREF colour)
{
  // A highlight of -1, or a cell past kFaceCount, is ignored, so clearing with no highlight does
  // nothing.
  if (cell < 0 || cell >= facecode::kFaceCount)
    return;
  // One pixel inside the grey frame. Cell 0 gets {1,1,25,25} while its grey frame is {0,0,26,26}.
  const int x = (cell % facecode::kColumns) * facecode::kCellSize + 1;
  const int y = (cell / facecode::kColumns) * facecode::kCellSize + 1;
  RECT frame = {x, y, x + 24, y + 24};
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FrameRect(dc.GetSafeHdc(), &frame, brush);
  ::DeleteObject(brush);
}

void CFaceDialog::OnMouseMove(UINT, CPoint point)
{
  const int cell = facecode::CellAt(point.x, point.y);
  // Staying in the same cell neither redraws nor reloads the preview, so its animation is not
  // restarted.
  if (cell == m_highlighted)
    return;
  {
    // The client DC is released at the end of this block, before the preview loads a file.
    CClientDC dc(this);
    // The old frame is wiped in white, the grid's background.
    FrameCell(dc, m_highlighted, RGB(255, 255, 255));
    m_highlighted = cell;
    FrameCell(dc, m_highlighted, RGB(0, 0, 255));
  }
  ShowPreview(cell);
}

void CFaceDialog::ShowPreview(int cell)
{
  if (m_preview.m_hWnd == nullptr)
    return;
  if (!facecode::IsKnownFace(cell)) {
    HidePreview();
    return;
  }
  const std::wstring path = clientpaths::ProgramFolder() + facecode::PictureName(cell);
  if (!m_preview.Load(path.c_str())) {
    HidePreview();
    return;
  }
  // The face at its own size inside a 1-pixel border, in the top corner of
  // the half the mouse is not in, so that it never hides the face pointed at.
  const CSize picture = m_preview.GetSize();
  const int width = picture.cx + 2;
  const int height = picture.cy + 2;
  CRect client;
  GetClientRect(&client);
  // A cell in the first kColumns/2 columns puts the preview at the right edge. Any other cell puts
  // it at x = 0.
  const bool leftHalf = cell % facecode::kColumns < facecode::kColumns / 2;
  const int x = leftHalf ? client.Width() - width : 0;
  m_preview.SetWindowPos(nullptr, x, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_preview.Draw();
}

void CFaceDialog::HidePreview()
{
  if (m_preview.m_hWnd == nullptr)
    return;
  m_preview.Stop();
  m_preview.ShowWindow(SW_HIDE);
}

void CFaceDialog::OnLButtonDown(UINT, CPoint point)
{
  const int cell = facecode::CellAt(point.x, point.y);
  // The picker hides on any click. The callback is told only for cells at 0 or above, because
  // CellAt's result off the grid does not choose a face.
  ShowWindow(SW_HIDE);
  // Only the grid's cells choose a face.
  if (cell >= 0 && m_callback != nullptr)
    m_callback(m_user, cell);
}

void CFaceDialog::OnActivate(UINT nState, CWnd*, BOOL)
{
  // Clicking anywhere outside the picker deactivates it and so closes it.
  if (nState == WA_INACTIVE) {
    HidePreview();
    ShowWindow(SW_HIDE);
  }
}

void CFaceDialog::OnShowWindow(BOOL bShow, UINT nStatus)
{
  CDialog::OnShowWindow(bShow, nStatus);
  // Hidden, the picker plays nothing; shown again, it starts with no face
  // highlighted until the mouse moves over one.
  if (!bShow) {
    HidePreview();
    // The next showing starts with no highlight, so the first mouse move counts as a change.
    m_highlighted = -1;
  }
}
