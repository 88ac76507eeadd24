// CPlaxModel's part for members that come back: a member whose whiteboard
// starts afresh, and what the others already hold of it.
#include "PlaxModel.h"

namespace plax {

// A member whose client restarted, or who left and came back, starts with
// an empty whiteboard and numbers its boards and objects from the start
// again: its next ones take the ids of those it made before, which the
// others still hold. Within one life a member never makes two boards with
// one id, nor adds an object under an id that the receiver still holds (a
// removal of it, its own or another member's, reached the receiver first,
// through the same server). So a
// create of a board or an add of an object whose id is held here comes
// from a fresh module: the newcomer's record takes the id, and the held
// board or object is kept under a spare id of the same creator, the same
// at every member that holds it, so that moves, erasures and deletes of
// other members still meet it everywhere. The newcomer's later records
// (moves, erasures, page switches, deletes, page images) name its own
// board or object. Only a record of this member's own earlier module, on
// its way as this one started, is the older one: it is kept under the
// spare id and what this member holds stays as it is.
uint32_t CPlaxModel::PlaceReceivedBoard(uint32_t id)
{
  // Everybody's default board is never created by a record.
  if (id == 0 || !FindBoard(id))
    return id;
  const uint32_t spare = SpareBoardId(id);
  if (spare == kNoId)
    return id;
  if ((id >> 16) == (m_localId & 0xFFFF))
    return spare;
  RenumberBoard(id, spare);
  return id;
}

uint32_t CPlaxModel::PlaceReceivedObject(PageInfo& page, uint32_t id)
{
  CDrawBase* held = page.Find(id);
  if (!held)
    return id;
  const uint32_t spare = SpareObjectId(page, id);
  if (spare == kNoId)
    return kNoId;
  if ((id >> 16) == (m_localId & 0xFFFF))
    return spare;
  RenumberObject(*held, spare);
  return id;
}

uint32_t CPlaxModel::SpareBoardId(uint32_t id) const
{
  const uint32_t creator = id & 0xFFFF0000;
  for (uint32_t n = kBoardNumbers; n < 0xFFFF; ++n)
    if (!FindBoard(creator | n))
      return creator | n;
  return kNoId;
}

uint32_t CPlaxModel::SpareObjectId(const PageInfo& page, uint32_t id)
{
  const uint32_t creator = id & 0xFFFF0000;
  for (uint32_t n = kSpareObjectNumbers; n < 0xFFFF; ++n)
    if (!page.Find(creator | n))
      return creator | n;
  return kNoId;
}

void CPlaxModel::RenumberObject(CDrawBase& object, uint32_t id)
{
  for (int which : {0, 1}) {
    Fields f = object.GetFields(which);
    f[kObjectId] = id;
    object.SetFields(f, which);
  }
}

void CPlaxModel::RenumberBoard(uint32_t from, uint32_t to)
{
  auto node = m_boards.extract(from);
  BoardInfo& board = *node.mapped();
  board.id = to;
  for (auto& page : board.pages) {
    // A change of a stroke or a text names the board its object keeps.
    for (auto& object : page.second->objects)
      for (int which : {0, 1}) {
        Fields f = object->GetFields(which);
        f[kBoardId] = to;
        object->SetFields(f, which);
      }
    // The newcomer's page images come to the old names, before its board's
    // record or after it: the held pages take their kept pictures along to
    // the names of the new id, and the newcomer's pages show its own.
    if (!page.second->imagePath.empty()) {
      const std::string path = PageImagePath(to, page.first);
      m_window->MovePageImage(page.second->imagePath, path, page.second->imageKept);
      page.second->imagePath = path;
    }
  }
  node.key() = to;
  m_boards.insert(std::move(node));
  m_boardNumbersUsed.insert(to);
  m_window->BoardRenumbered(from, to);
}

void CPlaxModel::KeepPageImages(BoardInfo& board)
{
  for (auto& page : board.pages)
    if (!page.second->imageKept && !page.second->imagePath.empty())
      page.second->imageKept = m_window->KeepPageImage(page.second->imagePath);
}

void CPlaxModel::PageImageArrived(uint32_t fileId)
{
  // The file id does not tell whose board it is: every held page of that
  // number whose picture is there now keeps it, once.
  for (auto& board : m_boards)
    if (board.second->received && (board.first & 0xFFFF) == fileId >> 16) {
      auto page = board.second->pages.find(fileId & 0xFFFF);
      if (page != board.second->pages.end() && !page->second->imageKept && !page->second->imagePath.empty())
        page->second->imageKept = m_window->KeepPageImage(page->second->imagePath);
    }
}

} // namespace plax
