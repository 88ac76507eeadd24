// Our own page host: where the system's web-browser control has no engine to
// show documents, pages are fetched over HTTP and drawn here as text with
// their title and links, scrolled with real scroll bars, raising the same
// events as the control.
#pragma once

class CHtmlBrowser;

// The host is used when the setting asks for it, or by itself where the
// system's control cannot show documents.
bool UsePageHost();
CHtmlBrowser* CreatePageHost();
