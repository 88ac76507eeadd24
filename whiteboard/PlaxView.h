// CPlaxView: the whiteboard's drawing surface. It shows the current page of
// its CPlaxModel at the current zoom, turns the mouse into drawing objects
// through the current tool, and keeps the members' scroll positions equal
// while the chairman synchronises. Every board, page, object and record
// rule lives in the model; this class is its window.
#pragma once

#include <afxext.h>

#include <memory>
#include <string>

#include "PlaxModel.h"

class CMainFrame;
class CMyTabView;

namespace Gdiplus {
class Image;
}

class CPlaxView : public CScrollView, public plax::CBoardWindow
{
  DECLARE_DYNAMIC(CPlaxView)

public:
  CPlaxView();
  ~CPlaxView() override;

  plax::CPlaxModel& Model() { return m_model; }

  void SetCallback(CPlaxCallback* callback) { m_model.SetCallback(callback); }
  void SetLocalId(uint32_t memberId) { m_model.SetLocalId(memberId); }
  void SetPrintFolder(const char* folder) { m_model.SetPrintFolder(folder ? folder : ""); }
  void SetFrame(CMainFrame* frame) { m_frame = frame; }
  void SetTabView(CMyTabView* tabView) { m_tabView = tabView; }
  void SetOperateRight(bool granted);
  void SetTool(UINT command);
  void SetColour(COLORREF colour);
  void SetLineWidth(UINT width);
  void SetZoom(float zoom);
  void SetZoomPercent(UINT percent) { SetZoom(float(percent) / 100.0f); }
  float GetZoom() const { return m_model.GetZoom(); }
  bool AddBoard(uint32_t id, const wchar_t* name, uint32_t kind, uint32_t pages, bool announce);
  bool DeleteBoard(uint32_t id, bool announce);
  bool SwitchPage(uint32_t board, uint32_t page, bool announce);
  // A received record, checked by the model; the buffer stays the caller's.
  void ApplyAction(const uint8_t* record, size_t length);
  void AnnounceCurrentPage();
  void SetScrollPercent(uint32_t xPercent, uint32_t yPercent);
  // A page image (file id) was stored.
  void Refresh(uint32_t fileId);
  // Asks for a file and writes the current page to it as a bitmap.
  void SavePicture();
  // The current page at zoom 1.0, 900 x 1260, as a top-down bitmap file in
  // the screen's colour depth; false (after telling the user) on failure.
  bool SavePictureTo(const wchar_t* path);

  // plax::CBoardWindow
  void Invalidate() override;
  std::u16string EditorText() override;
  void ShowEditor(int32_t x, int32_t y) override;
  plax::Rect FinishEditor() override;
  void HideEditor() override;
  void DiscardEditor() override;
  std::string ToAnsi(const std::u16string& text) override;
  std::u16string FromAnsi(const std::string& text) override;
  void* MakeDragImage(const plax::Rect& box, const std::vector<plax::CDrawBase*>& selected) override;
  void FreeDragImage(void* image) override;
  void SetClassCursor(plax::CursorKind cursor) override;
  void MarkTool(uint32_t command) override;
  void PeerAddsBoard(uint32_t id, const std::string& ansiName, uint32_t kind, uint32_t pages) override;
  void PeerSwitchesPage(uint32_t board, uint32_t page) override;
  void PeerDeletesBoard(uint32_t board) override;
  void BoardRenumbered(uint32_t from, uint32_t to) override;
  bool KeepPageImage(const std::string& path) override;
  void MovePageImage(const std::string& from, const std::string& to, bool kept) override;
  void ReleaseMouse() override;

  // The largest page image the view loads (a peer chooses it): the file's
  // size, and the picture's sides, which cover every page the system
  // writes (pictures of at most 5000 x 5000, printed pages, a capture of
  // the largest screens).
  static constexpr uint64_t kMaxPageImageBytes = 32u << 20;
  static constexpr UINT kMaxPageImageSide = 8192;

protected:
  void OnDraw(CDC* pDC) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void RenderBackground(HDC windowDc);
  void LoadPageImage();
  CPoint Logical(CPoint client) const;
  HCURSOR CursorOf(plax::CursorKind kind) const;

  plax::CPlaxModel m_model{this};
  CMainFrame* m_frame = nullptr;
  CMyTabView* m_tabView = nullptr;
  bool m_redraw = true;
  bool m_shadow = true;
  // While the page is written to a file its geometry is not the window's.
  bool m_savingPicture = false;
  bool m_forceScrollSend = false;
  HBITMAP m_background = nullptr;
  int m_backgroundWidth = 0;
  int m_backgroundHeight = 0;
  std::unique_ptr<Gdiplus::Image> m_pageImage;
  std::wstring m_pageImagePath;
  // The page opens at the top: that place is not news to anybody.
  CPoint m_lastScrollSent{0, 0};
};
