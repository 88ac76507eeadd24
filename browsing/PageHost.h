// Our own page host: where the system's web-browser control has no engine to
// show documents, pages are fetched over HTTP and drawn here as text with
// their title and links, scrolled with real scroll bars, raising the same
// events as the control.
#pragma once

#include <string>

class CHtmlBrowser;
class CWnd;

// The host is used when the setting asks for it, or by itself where the
// system's control cannot show documents.
bool UsePageHost();
CHtmlBrowser* CreatePageHost();

// What the system's control does through its automation object (save as,
// the search page) and our host does itself.
class CPageHostCommands {
public:
    virtual ~CPageHostCommands() = default;
    // Asks where to save the page and writes the document there as fetched.
    virtual void SaveAs(CWnd* pOwner) = 0;
    // Goes to the user's search page ("about:blank" without one).
    virtual void GoSearch() = 0;
};

// The user's search page: "Search Page" of the browser's settings.
std::wstring DefaultSearchPage();
