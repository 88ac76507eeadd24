// When this terminal tells the others what it browses: the records for
// navigations, tab changes, closes and resynchronisation, and the scroll
// position the frame's timer reads. The windows report what happened; this
// decides what goes out through the engine's callback.
//
// Runs on the module's window thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BrowseAction.h"
#include "UrlWire.h"

class CWebShareCallback;

// What a page remembers for sending.
struct PageSendState
{
  bool userStarted = false;  // the next completed navigation was asked for here
  std::wstring lastSentUrl;
};

struct ScrollOffset
{
  int x = 0;
  int y = 0;
  bool operator==(const ScrollOffset& o) const { return x == o.x && y == o.y; }
};

// A title or URL as a tab shows it: past 10 characters, the first 8 and "...".
std::wstring ShortenTabText(const std::wstring& text);

class CBrowseSession
{
public:
  explicit CBrowseSession(CodePageEncoder encoder) : m_encoder(std::move(encoder)) {}

  void SetCallback(CWebShareCallback* callback) { m_callback = callback; }
  CWebShareCallback* Callback() const { return m_callback; }
  void SetLocalId(uint32_t memberId) { m_localId = memberId; }
  uint32_t LocalId() const { return m_localId; }
  void SetReady() { m_ready = true; }
  bool Ready() const { return m_ready; }
  void SetOperateRight(bool granted) { m_operateRight = granted; }
  bool OperateRight() const { return m_operateRight; }

  // A page finished a navigation. Sent only when this terminal asked for it,
  // the URL is a web page and differs from what the page last sent; true
  // when the record went out (the address box then shows the URL).
  bool OnNavigateComplete(PageSendState& page, uint32_t pageId, const std::wstring& url);
  // The user picked another tab: sent only when this terminal leads.
  void OnTabSelected(uint32_t pageId);
  // The user closed a page with its close mark; activeId is what is now in front.
  void OnPageClosed(uint32_t closedId, std::optional<uint32_t> activeId);
  // The engine asked for the state again: the active page, and the next
  // scroll position goes out even when it did not change.
  void Resync(std::optional<uint32_t> activeId);

  // The scroll timer's tick with the active page's document offset (none
  // without a page or document); true when the position was sent.
  bool OnScrollTick(std::optional<ScrollOffset> offset);

private:
  bool Send(int32_t command, uint32_t pageId, const std::string& url = std::string());

  CodePageEncoder m_encoder;
  CWebShareCallback* m_callback = nullptr;
  uint32_t m_localId = 0;
  bool m_ready = false;
  bool m_operateRight = true;
  bool m_forceScroll = false;
  ScrollOffset m_lastScroll;  // one pair for the whole module
};
