// The favourites pane's walk of the user's folder: every entry once, below
// its folder; links to folders are not entered and deep folders end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FavoriteWalk.h"

namespace {

// A folder tree in memory, by path. A link entry stands for a junction: the
// lister lists its target, as the file system does when it is followed.
class FakeFolders
{
public:
  std::map<std::wstring, std::vector<FavoriteEntry>> folders;
  std::map<std::wstring, std::wstring> links;  // path of a link -> its target
  int deepest = 0;                             // separators in the longest path listed

  std::vector<FavoriteEntry> List(const std::wstring& path)
  {
    deepest = std::max(deepest, static_cast<int>(std::count(path.begin(), path.end(), L'\\')));
    if (deepest > 60)
      return {};  // a walk this deep is the fault under test; end it here
    // Resolve links on the way, as the file system would.
    std::wstring resolved;
    size_t start = 0;
    while (start <= path.size())
    {
      const size_t end = std::min(path.find(L'\\', start), path.size());
      resolved += (resolved.empty() ? L"" : L"\\") + path.substr(start, end - start);
      auto link = links.find(resolved);
      if (link != links.end())
        resolved = link->second;
      start = end + 1;
    }
    auto found = folders.find(resolved);
    return found == folders.end() ? std::vector<FavoriteEntry>{} : found->second;
  }
  FavoriteLister Lister()
  {
    return [this](const std::wstring& path) { return List(path); };
  }
};

FavoriteEntry Folder(const wchar_t* name, bool link = false)
{
  FavoriteEntry entry;
  entry.name = name;
  entry.folder = true;
  entry.link = link;
  return entry;
}

FavoriteEntry File(const wchar_t* name)
{
  FavoriteEntry entry;
  entry.name = name;
  return entry;
}

// "parent index: path" per item, for comparing whole walks.
std::vector<std::wstring> Shown(const std::vector<FavoriteItem>& items)
{
  std::vector<std::wstring> shown;
  for (const FavoriteItem& item : items)
    shown.push_back(std::to_wstring(item.parent) + L": " + item.path + (item.folder ? L"\\" : L""));
  return shown;
}

TEST(FavoriteWalk, FoldersComeBeforeTheirEntriesWithTheirParents)
{
  FakeFolders fs;
  fs.folders[L"F"] = {Folder(L"Links"), File(L"news.site.url"), File(L"."), File(L"..")};
  fs.folders[L"F\\Links"] = {File(L"a.url"), Folder(L"Work")};
  fs.folders[L"F\\Links\\Work"] = {File(L"b.url")};
  const std::vector<std::wstring> expected = {
      L"-1: F\\Links\\", L"0: F\\Links\\a.url", L"0: F\\Links\\Work\\", L"2: F\\Links\\Work\\b.url",
      L"-1: F\\news.site.url"};
  EXPECT_EQ(expected, Shown(WalkFavorites(L"F", fs.Lister())));
}

TEST(FavoriteWalk, LinksToFoldersAreNotEnteredSoALoopEnds)
{
  struct Case
  {
    const char* what;
    std::wstring linkPath, target;
  };
  const Case cases[] = {
      {"a junction to its own folder", L"F\\loop", L"F"},
      {"a junction to a folder above", L"F\\Links\\up", L"F"},
      {"a junction to a folder beside", L"F\\Links\\side", L"F\\Other"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    FakeFolders fs;
    fs.folders[L"F"] = {Folder(L"Links"), Folder(L"Other"), File(L"a.url")};
    fs.folders[L"F\\Links"] = {File(L"b.url")};
    fs.folders[L"F\\Other"] = {File(L"c.url")};
    const std::wstring folder = c.linkPath.substr(0, c.linkPath.rfind(L'\\'));
    fs.folders[folder].push_back(Folder(c.linkPath.substr(c.linkPath.rfind(L'\\') + 1).c_str(), true));
    fs.links[c.linkPath] = c.target;
    const std::vector<FavoriteItem> items = WalkFavorites(L"F", fs.Lister());
    const std::vector<std::wstring> expected = {L"-1: F\\Links\\", L"0: F\\Links\\b.url", L"-1: F\\Other\\",
                                                L"2: F\\Other\\c.url", L"-1: F\\a.url"};
    EXPECT_EQ(expected, Shown(items));
    EXPECT_LE(fs.deepest, 2);
  }
}

TEST(FavoriteWalk, FoldersDeeperThanTheLimitAreShownButNotEntered)
{
  FakeFolders fs;
  std::wstring path = L"F";
  for (int level = 1; level <= kMaxFavoriteDepth + 4; ++level)
  {
    fs.folders[path] = {Folder(L"d"), File(L"x.url")};
    path += L"\\d";
  }
  const std::vector<FavoriteItem> items = WalkFavorites(L"F", fs.Lister());
  // Each level shown holds its folder and its favourite; the last folder
  // shown is at the limit, and what is inside it is not listed.
  ASSERT_EQ(static_cast<size_t>(2 * kMaxFavoriteDepth), items.size());
  int deepest = 0;
  for (const FavoriteItem& item : items)
    deepest = std::max(deepest, static_cast<int>(std::count(item.path.begin(), item.path.end(), L'\\')));
  EXPECT_EQ(kMaxFavoriteDepth, deepest);
  EXPECT_EQ(kMaxFavoriteDepth - 1, fs.deepest);
}

}  // namespace
