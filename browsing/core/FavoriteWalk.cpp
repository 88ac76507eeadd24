/*
 * Flattens a folder tree into one list, depth-first: each folder's item is pushed before its
 * entries, so every parent index points to an earlier item, and the lister is called once for each
 * folder opened.
 */
#include "FavoriteWalk.h"

namespace {

void Walk(const std::wstring& folder, int parent, int depth, const FavoriteLister& list,
          std::vector<FavoriteItem>* items)
{
  for (const FavoriteEntry& entry : list(folder))
  {
    if (entry.name == L"." || entry.name == L"..")
      continue;
    if (entry.folder && entry.link)
      continue;  // it may lead back up; what it holds is filed elsewhere
    FavoriteItem item;
    item.name = entry.name;
    item.path = folder + L"\\" + entry.name;
    item.folder = entry.folder;
    item.parent = parent;
    items->push_back(item);
    // The root's entries are depth 1, so folders at depth 8 are listed but never opened.
    if (entry.folder && depth < kMaxFavoriteDepth)
      Walk(item.path, static_cast<int>(items->size()) - 1, depth + 1, list, items);
  }
}

}  // namespace

std::vector<FavoriteItem> WalkFavorites(const std::wstring& root, const FavoriteLister& list)
{
  std::vector<FavoriteItem> items;
  Walk(root, -1, 1, list, &items);
  return items;
}
