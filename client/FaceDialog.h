// The emoticon picker: a borderless pop-up grid of 10 x 4 faces; the face
// under the mouse plays in a preview box at the top corner away from the
// mouse; a click hides the picker and hands the face to the callback.
#pragma once

#include <PictureEx.h>
#include <afxwin.h>
#include <ocidl.h>
#include <olectl.h>

typedef void (*FaceCallback)(void* user, int face);

// Loads a picture file into *picture (releasing what it held); false only
// when the file cannot be opened (a file that is no picture leaves null).
bool LoadPictureFile(IPicture** picture, const wchar_t* path);
// The picture's size in device pixels of the window's (or the screen's) DC.
SIZE GetPictureSize(IPicture* picture, HWND window);
// Draws the whole picture into the rectangle; all zero: its own size at the
// origin. False when there is no picture.
bool RenderPicture(HDC dc, IPicture* picture, int left, int top, int right, int bottom);

class CFaceDialog : public CDialog
{
public:
  enum { IDD = 214 };

  explicit CFaceDialog(CWnd* pParent = nullptr);
  ~CFaceDialog() override;

  void SetFaceCallback(FaceCallback callback, void* user)
  {
    m_callback = callback;
    m_user = user;
  }
  int HighlightedCell() const { return m_highlighted; }
  // The animated picture of the face under the mouse (control 1088).
  CPictureEx& Preview() { return m_preview; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  DECLARE_MESSAGE_MAP()

private:
  void DrawGrid();
  void FrameCell(CDC& dc, int cell, COLORREF colour);
  void ShowPreview(int cell);
  void HidePreview();

  HBITMAP m_grid = nullptr;
  FaceCallback m_callback = nullptr;
  void* m_user = nullptr;
  CPictureEx m_preview;
  int m_highlighted = -1;
};
