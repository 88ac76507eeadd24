// What the favourites pane shows of the user's Favorites folder: every
// entry below it, folders with their entries below them. The folder is the
// user's to fill, links included: a walk that followed a junction or a
// symbolic link to a folder could loop back into itself, so such links are
// left out, and the walk stops at a depth no one files favourites at.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Folder levels shown below the root.
constexpr int kMaxFavoriteDepth = 8;

struct FavoriteEntry
{
  std::wstring name;
  bool folder = false;
  bool link = false;  // a junction or symbolic link (a reparse point)
};

// The entries of one folder, without "." and "..".
using FavoriteLister = std::function<std::vector<FavoriteEntry>(const std::wstring& folder)>;

struct FavoriteItem
{
  std::wstring name;
  std::wstring path;  // folder + "\" + name
  bool folder = false;
  int parent = -1;    // index of the item's folder in the list; -1 below the root
};

// Each item comes after its folder, folders' entries in the order listed.
std::vector<FavoriteItem> WalkFavorites(const std::wstring& root, const FavoriteLister& list);
