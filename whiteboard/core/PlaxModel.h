// CPlaxModel: everything the whiteboard view knows without its window: the
// boards, pages and objects, the current page and tool, the zoom and page
// geometry, new ids, the records sent for every change and the records of
// other members applied. CPlaxView is its window; two models joined
// through their callbacks keep equal boards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Board.h"
#include "BoardAction.h"
#include "DrawBase.h"

class CPlaxCallback;

namespace plax {

// Tool commands (the toolbar's buttons).
enum ToolCommand : uint32_t {
  kToolLine = 32771,
  kToolPen,
  kToolHollowRect,
  kToolFilledRect,
  kToolHollowRoundRect,
  kToolFilledRoundRect,
  kToolHollowEllipse,
  kToolFilledEllipse,
  kToolText,
  kToolSelect,
  kToolEraser
};

constexpr int32_t kPageWidth = 900;
// Board numbers a member makes stay below this; the numbers from here up
// are where a receiver keeps a held board that a newcomer's id displaced.
constexpr uint32_t kBoardNumbers = 40000;
// Object numbers from here up are where a receiver keeps a held object
// that a newcomer's id displaced.
constexpr uint32_t kSpareObjectNumbers = 0x8000;
constexpr int32_t kPageHeight = 1260;

// What the model asks of its window (CPlaxView, or a test's stand-in).
class CBoardWindow
{
public:
  virtual ~CBoardWindow() {}
  virtual void Invalidate() = 0;
  virtual std::u16string EditorText() = 0;
  virtual void ShowEditor(int32_t x, int32_t y) = 0;
  virtual Rect FinishEditor() = 0;
  virtual void HideEditor() = 0;
  // Empties and hides the edit: what was typed there is given up.
  virtual void DiscardEditor() = 0;
  virtual std::string ToAnsi(const std::u16string& text) = 0;
  virtual std::u16string FromAnsi(const std::string& text) = 0;
  virtual void* MakeDragImage(const Rect& box, const std::vector<CDrawBase*>& selected) = 0;
  virtual void FreeDragImage(void* image) = 0;
  virtual void SetClassCursor(CursorKind cursor) = 0;
  // The toolbar marks the chosen tool.
  virtual void MarkTool(uint32_t command) = 0;
  // Board records of other members go through the tab strip, which keeps
  // one tab per board.
  virtual void PeerAddsBoard(uint32_t id, const std::string& ansiName, uint32_t kind,
                             uint32_t pages) = 0;
  virtual void PeerSwitchesPage(uint32_t board, uint32_t page) = 0;
  virtual void PeerDeletesBoard(uint32_t board) = 0;
  // A board held here takes another id (its tab goes with it).
  virtual void BoardRenumbered(uint32_t from, uint32_t to) = 0;
  // Gives the page image at `path` a second name that keeps this picture
  // when a newer file comes to `path`; false when there is no file.
  virtual bool KeepPageImage(const std::string& path) = 0;
  // The page image at `from` (its kept picture, when `kept`) takes the
  // name `to`; `from` is freed too while it still holds the kept picture.
  // A missing file is no error.
  virtual void MovePageImage(const std::string& from, const std::string& to, bool kept) = 0;
  // The mouse is no longer the view's (a page switch ends any drawing).
  virtual void ReleaseMouse() = 0;
};

class CPlaxModel : public CDrawHost
{
public:
  explicit CPlaxModel(CBoardWindow* window);
  ~CPlaxModel() override;

  void SetCallback(CPlaxCallback* callback) { m_callback = callback; }
  CPlaxCallback* GetCallback() const { return m_callback; }
  void SetLocalId(uint32_t memberId) { m_localId = memberId; }
  uint32_t GetLocalId() const { return m_localId; }
  void SetPrintFolder(const std::string& folder) { m_printFolder = folder; }
  const std::string& GetPrintFolder() const { return m_printFolder; }
  void SetActionLimits(const ActionLimits& limits) { m_limits = limits; }

  // CDrawHost
  float GetZoom() const override { return m_zoom; }
  void GetPageOrigin(int32_t& x, int32_t& y) const override;
  uint32_t GetCurrentBoardId() const override;
  uint32_t GetCurrentPageId() const override;
  PageInfo* GetCurrentPage() override { return m_page; }
  PageInfo* FindPage(uint32_t board, uint32_t page) override;
  uint32_t NewObjectId() override;
  void Invalidate() override;
  std::u16string EditorText() override;
  void ShowEditor(int32_t x, int32_t y) override;
  Rect FinishEditor() override;
  void HideEditor() override;
  std::string ToAnsi(const std::u16string& text) override;
  std::u16string FromAnsi(const std::string& text) override;
  void* MakeDragImage(const Rect& box, const std::vector<CDrawBase*>& selected) override;
  void FreeDragImage(void* image) override;
  void SetClassCursor(CursorKind cursor) override;

  BoardInfo* GetCurrentBoard() const { return m_board; }
  BoardInfo* FindBoard(uint32_t id) const;
  const std::map<uint32_t, std::unique_ptr<BoardInfo>>& Boards() const { return m_boards; }
  uint32_t GetPageCount(uint32_t board) const;
  uint32_t NextBoardNumber() const;
  // "%s\%d\%d.jpg" of (print folder, board id >> 16, board number << 16 | page).
  std::string PageImagePath(uint32_t board, uint32_t page) const;

  bool AddBoard(uint32_t id, const std::string& ansiName, uint32_t kind, uint32_t pages,
                bool announce);
  bool DeleteBoard(uint32_t id, bool announce);
  bool SwitchPage(uint32_t board, uint32_t page, bool announce);
  void AnnounceCurrentPage();
  // A page image (file id) was stored: the pages of other members' boards
  // that show it keep the picture.
  void PageImageArrived(uint32_t fileId);

  void SetTool(uint32_t command);
  uint32_t GetToolCommand() const { return m_toolCommand; }
  CDrawBase* GetTool() const { return m_tool.get(); }
  void SetColour(uint32_t colour);
  void SetLineWidth(uint32_t width);

  // Page geometry for a zoom and a client area; a zoom of 0 is ignored.
  // False when nothing changed.
  bool SetZoom(float zoom, int32_t clientWidth, int32_t clientHeight);
  int32_t PageWidth() const { return m_pageWidth; }
  int32_t PageHeight() const { return m_pageHeight; }
  int32_t TotalWidth() const { return m_totalWidth; }
  int32_t TotalHeight() const { return m_totalHeight; }
  // Only for the saved picture: zoom 1 with the page at (0, 0), no margins.
  void ResetForPicture();

  // The mouse, in view logical coordinates. Down returns whether the view
  // should capture the mouse.
  bool InPage(int32_t x, int32_t y) const;
  bool MouseDown(uint32_t flags, int32_t x, int32_t y);
  void MouseMove(uint32_t flags, int32_t x, int32_t y);
  void MouseUp(uint32_t flags, int32_t x, int32_t y);
  bool IsButtonDown() const { return m_buttonDown; }
  // The data-operation right. Without it nothing of the boards changes from
  // here: the selection and a drawing under way end when it goes, and
  // colours and widths chosen meanwhile are the tool's alone.
  void SetOperateRight(bool granted);
  bool HasOperateRight() const { return m_operateRight; }
  // The cursor the tool shows with the mouse at (x, y), button up or down.
  CursorKind CursorAt(int32_t x, int32_t y);

  // A record of another member; checked before anything of it is used.
  // Returns the verdict (kApply when it was applied).
  ActionVerdict ApplyAction(const uint8_t* record, size_t length);

  // Scroll positions to and from the percentages that members exchange.
  void ScrollPercent(int32_t posX, int32_t posY, uint32_t& xPercent, uint32_t& yPercent) const;
  int64_t ScrollFromPercent(uint32_t percent, bool horizontal) const;

  // Draws the current page's objects and the tool.
  void DrawObjects(CDrawCanvas& canvas);
  // Draws the current page as its objects draw it, for a saved picture:
  // neither the tool nor the selection's frames and drag image.
  void DrawPage(CDrawCanvas& canvas);

private:
  bool SendToolActions();
  // Ends a drawing cut short: the button is up and the tool starts afresh.
  void AbandonDrawing();
  std::unique_ptr<CDrawBase> MakeTool(uint32_t command, Fields fields);
  void SendSelectionChanges();
  // What a received record would leave on a page or in the boards, checked
  // before it is applied (the record alone passed CheckBoardAction).
  ActionVerdict CheckStoredResult(const uint8_t* record, const Fields& f);
  void Send(const ActionBuffer& record);
  // Ids a displaced board or object is kept under: the first free from the
  // spare numbers of the same creator, so that every member that holds the
  // same boards picks the same one.
  uint32_t SpareBoardId(uint32_t id) const;
  static uint32_t SpareObjectId(const PageInfo& page, uint32_t id);
  void RenumberBoard(uint32_t from, uint32_t to);
  void KeepPageImages(BoardInfo& board);
  static void RenumberObject(CDrawBase& object, uint32_t id);
  // The id a received board or object is kept under here: its own, unless a
  // held one has it (see ApplyAction).
  uint32_t PlaceReceivedBoard(uint32_t id);
  uint32_t PlaceReceivedObject(PageInfo& page, uint32_t id);
  std::unique_ptr<CDrawBase> MakeObject(uint32_t type, uint32_t objectId);
  void ZoomAll();

  CBoardWindow* m_window;
  bool m_buttonDown = false;
  bool m_operateRight = true;
  std::map<uint32_t, std::unique_ptr<BoardInfo>> m_boards;
  BoardInfo* m_board = nullptr;
  PageInfo* m_page = nullptr;
  std::unique_ptr<CDrawBase> m_tool;
  CPlaxCallback* m_callback = nullptr;
  uint32_t m_localId = 0;
  float m_zoom = 1.0f;
  uint32_t m_toolCommand = kNoId;
  int32_t m_originX = 10;
  int32_t m_originY = 10;
  int32_t m_pageWidth = kPageWidth;
  int32_t m_pageHeight = kPageHeight;
  std::string m_printFolder;
  std::set<uint32_t> m_boardNumbersUsed;
  int32_t m_totalWidth = kPageWidth + 20;
  int32_t m_totalHeight = kPageHeight + 20;
  ActionLimits m_limits;
};

} // namespace plax
