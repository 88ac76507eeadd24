#include "BrowseSession.h"

#include "UrlFilter.h"
#include "WebShareCallback.h"

std::wstring ShortenTabText(const std::wstring& text)
{
  if (text.size() <= 10)
    return text;
  return text.substr(0, 8) + L"...";
}

bool CBrowseSession::Send(int32_t command, uint32_t pageId, const std::string& url)
{
  if (m_callback == nullptr)
    return false;
  BrowseAction action;
  action.command = command;
  action.pageId = pageId;
  action.url = url;
  const BrowseActionBytes bytes = BuildBrowseAction(action);
  m_callback->SendAction(bytes.data(), static_cast<int>(bytes.size()), 0);
  return true;
}

bool CBrowseSession::OnNavigateComplete(PageSendState& page, uint32_t pageId, const std::wstring& url)
{
  if (!page.userStarted || url == page.lastSentUrl)
    return false;
  // A page opened here on something the others must not be sent to (a local
  // file, a share) still exists at every member: they get it as a blank page,
  // so that every member's tabs hold the same pages and later activations and
  // closes of it find it there too.
  std::wstring address;
  if (!IsShareableUrl(url, &address))
    address = L"about:blank";
  if (!Send(BROWSE_NAVIGATE, pageId, EncodeUrlForWire(address, m_encoder)))
    return false;
  page.lastSentUrl = url;
  page.userStarted = false;
  return true;
}

void CBrowseSession::OnTabSelected(uint32_t pageId)
{
  if (m_callback != nullptr && m_callback->CanBroadcast())
    Send(BROWSE_ACTIVATE, pageId);
}

void CBrowseSession::OnPageClosed(uint32_t closedId, std::optional<uint32_t> activeId)
{
  Send(BROWSE_CLOSE, closedId);
  if (activeId)
    Send(BROWSE_ACTIVATE, *activeId);
}

void CBrowseSession::Resync(std::optional<uint32_t> activeId)
{
  if (activeId)
    Send(BROWSE_ACTIVATE, *activeId);
  m_forceScroll = true;
}

bool CBrowseSession::OnScrollTick(std::optional<ScrollOffset> offset)
{
  if (!offset)
    return false;
  if (*offset == m_lastScroll && !m_forceScroll)
    return false;
  m_lastScroll = *offset;
  m_forceScroll = false;
  if (m_callback == nullptr)
    return false;
  // Back at the top is a change like any other: the others must follow it.
  m_callback->SendScrollPosition(offset->x, offset->y);
  return true;
}
