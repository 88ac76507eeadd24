// Which addresses a page may be sent to when the address came from another
// member, and which ones this terminal puts on the wire (any other page goes
// out as a blank one): web pages only.
// Anything else a browser control would open (local files, shares, script
// and data URLs, its own about: pages, registered application protocols)
// could read or run things on the receiver's machine.
#pragma once

#include <string>

// Accepts http: and https: addresses and exactly "about:blank", the scheme
// read without regard to case after leading and trailing blanks and control
// characters are trimmed. Refuses everything else, and any address with a
// control character left inside (browsers drop tabs and line breaks inside a
// scheme, so "java\tscript:" must not pass for something else). On success
// *trimmed (when given) is the address to navigate.
bool IsShareableUrl(const std::wstring& url, std::wstring* trimmed = nullptr);
