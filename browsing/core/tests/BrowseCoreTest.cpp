// The window-free rules of shared browsing: the record on the wire, which
// addresses pass, how addresses are put on the wire, page ids and when a
// terminal sends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "BrowseAction.h"
#include "BrowseActionQueue.h"
#include "BrowseSession.h"
#include "PageIdSet.h"
#include "UrlFilter.h"
#include "UrlWire.h"
#include "WebShareCallback.h"

namespace {

// A record written out byte by byte from the documented layout.
std::vector<uint8_t> Record(size_t length, uint32_t command, uint32_t pageId, const char* url)
{
  // Writes the command and then the page id, both little-endian, with the URL bytes from offset 8.
  // A short length truncates the record. The zero fill ends the URL with a NUL whenever the URL is
  // shorter than its field.
  std::vector<uint8_t> bytes(length, 0);
  const uint8_t head[8] = {uint8_t(command),       uint8_t(command >> 8), uint8_t(command >> 16),
                           uint8_t(command >> 24), uint8_t(pageId),       uint8_t(pageId >> 8),
                           uint8_t(pageId >> 16),  uint8_t(pageId >> 24)};
  for (size_t i = 0; i < 8 && i < length; ++i)
    bytes[i] = head[i];
  for (size_t i = 0; url[i] != 0 && 8 + i < length; ++i)
    bytes[8 + i] = static_cast<uint8_t>(url[i]);
  return bytes;
}

struct RecordCase
{
  const char* name;
  size_t length;
  uint32_t command;
  bool accepted;
};

TEST(BrowseAction, RecordsAreTakenOnlyWithTheirSizeAndAKnownCommand)
{
  // Only exactly 1032 bytes (an 8-byte header plus a 1024-byte URL field) carrying command 1, 2 or
  // 3 pass. One byte short, one byte long, the header alone, nothing at all and two records back
  // to back are all refused.
  const RecordCase cases[] = {
      {"navigate", 1032, 1, true},     {"activate", 1032, 2, true},    {"close", 1032, 3, true},
      {"command 0", 1032, 0, false},   {"command 4", 1032, 4, false},  {"command -1", 1032, 0xFFFFFFFFu, false},
      {"one short", 1031, 1, false},   {"one long", 1033, 1, false},   {"header only", 8, 1, false},
      {"empty", 0, 1, false},          {"twice", 2064, 1, false},
  };
  for (const RecordCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = Record(c.length, c.command, 0x00070002u, "http://a/");
    BrowseAction action;
    ASSERT_EQ(c.accepted, ParseBrowseAction(bytes.data(), bytes.size(), &action));
    if (c.accepted)
    {
      EXPECT_EQ(static_cast<int32_t>(c.command), action.command);
      EXPECT_EQ(0x00070002u, action.pageId);
      EXPECT_EQ("http://a/", action.url);
    }
  }
  BrowseAction action;
  // A null buffer is refused even when its length is right.
  EXPECT_FALSE(ParseBrowseAction(nullptr, kBrowseActionSize, &action));
}

TEST(BrowseAction, AnUnterminatedUrlEndsInsideItsField)
{
  std::vector<uint8_t> bytes = Record(1032, 1, 0x50001u, "");
  // Fills the whole URL field with no NUL, and the parser keeps 1023 bytes: the field minus room
  // for a terminator.
  std::memset(&bytes[8], 'a', 1024);
  BrowseAction action;
  ASSERT_TRUE(ParseBrowseAction(bytes.data(), bytes.size(), &action));
  EXPECT_EQ(std::string(1023, 'a'), action.url);

  bytes = Record(1032, 1, 0x50001u, "http://x/");
  // The URL's NUL sits at offset 8+9, so this byte lies just past it.
  bytes[8 + 9 + 1] = 'z';  // bytes after the NUL are not part of the URL
  ASSERT_TRUE(ParseBrowseAction(bytes.data(), bytes.size(), &action));
  EXPECT_EQ("http://x/", action.url);
}

TEST(BrowseAction, BuildWritesTheDocumentedLayout)
{
  BrowseAction action;
  action.command = BROWSE_NAVIGATE;
  action.pageId = 0x00070002u;
  action.url = "http://h/p";
  const BrowseActionBytes bytes = BuildBrowseAction(action);
  EXPECT_EQ(Record(1032, 1, 0x00070002u, "http://h/p"), std::vector<uint8_t>(bytes.begin(), bytes.end()));

  action.url = std::string(1500, 'u');
  const BrowseActionBytes cut = BuildBrowseAction(action);
  // A 1500-byte URL is cut to 1000 bytes. Offset 8+1000 holds the terminator, and the rest of the
  // field up to the last byte, 1031, stays zero.
  EXPECT_EQ('u', cut[8 + 999]);
  EXPECT_EQ(0, cut[8 + 1000]);
  EXPECT_EQ(0, cut[1031]);
}

struct SchemeCase
{
  const wchar_t* url;
  bool accepted;
};

TEST(UrlFilter, OnlyWebPagesAndTheBlankPagePass)
{
  // Trimming takes tabs, line breaks, the ideographic space and trailing control bytes, but a tab
  // or newline inside an address refuses it. about:blank must match whole. Drive paths, shares,
  // bare host names and other schemes lack http or https before the first colon.
  const SchemeCase cases[] = {
      {L"http://127.0.0.1/a.html", true},
      {L"https://example.test/", true},
      {L"HTTP://HOST/", true},
      {L"HtTpS://host/", true},
      {L"  \t\r\nhttp://host/ \x01", true},
      {L"\x3000http://host/", true},
      {L"about:blank", true},
      {L"ABOUT:Blank", true},
      {L" about:blank ", true},
      {L"about:blank#x", false},
      {L"about:config", false},
      {L"about:", false},
      {L"file:///C:/Windows/win.ini", false},
      {L"FILE://server/share", false},
      {L"C:\\Windows\\system32\\calc.exe", false},
      {L"c:/boot.ini", false},
      {L"\\\\server\\share\\x.html", false},
      {L"//server/share", false},
      {L"javascript:alert(1)", false},
      {L" JavaScript:alert(1)", false},
      {L"java\tscript:alert(1)", false},
      {L"ht\ttp://host/", false},
      {L"http://ho\nst/", false},
      {L"vbscript:msgbox(1)", false},
      {L"data:text/html,<b>x</b>", false},
      {L"res://ieframe.dll/", false},
      {L"mailto:a@b", false},
      {L"ms-settings:", false},
      {L"mk:@MSITStore:x.chm::/a.htm", false},
      {L"httpx://host/", false},
      {L"http", false},
      {L"www.host.test", false},
      {L"", false},
      {L" \t ", false},
  };
  for (const SchemeCase& c : cases)
  {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    EXPECT_EQ(c.accepted, IsShareableUrl(c.url));
  }
  std::wstring trimmed;
  // Only the trimmed text comes back, ready to navigate.
  ASSERT_TRUE(IsShareableUrl(L" \thttp://host/a \r\n", &trimmed));
  EXPECT_EQ(L"http://host/a", trimmed);
}

// A code page of single bytes for Latin-1 and two bytes for a few CJK
// characters; nothing else.
bool TestEncoder(char32_t c, std::string* out)
{
  // Code points below 0x100 map to one byte of the same value and the two CJK characters get two
  // bytes each. Everything else is refused, which sends EncodeUrlForWire to the percent form.
  if (c < 0x100)
  {
    out->push_back(static_cast<char>(c));
    return true;
  }
  if (c == 0x4E2D || c == 0x6587)
  {
    out->push_back(static_cast<char>(0xD6));
    out->push_back(static_cast<char>(c == 0x4E2D ? 0xD0 : 0xCE));
    return true;
  }
  return false;
}

TEST(UrlWire, CharactersOutsideTheCodePageArePercentEncodedAsUtf8)
{
  // U+4E2D is in the test code page, so it goes as its two bytes. The euro sign and U+1F600 are
  // refused and become three and four percent-encoded UTF-8 bytes.
  EXPECT_EQ("http://h/\xD6\xD0?q=%E2%82%AC&w=%F0%9F%98%80",
            EncodeUrlForWire(L"http://h/\x4E2D?q=\x20AC&w=\U0001F600", TestEncoder));
}

TEST(UrlWire, LongAddressesAreCutBetweenCharacters)
{
  // 1500 single bytes: the first 1000.
  EXPECT_EQ(std::string(1000, 'a'), EncodeUrlForWire(std::wstring(1500, L'a'), TestEncoder));
  // 999 bytes, then a two-byte character: it does not fit and is left out whole.
  std::wstring url = std::wstring(999, L'a') + L"\x4E2D" + L"b";
  EXPECT_EQ(std::string(999, 'a'), EncodeUrlForWire(url, TestEncoder));
  // 995 bytes, then a character needing "%E2%82%AC" (9 bytes): left out whole.
  url = std::wstring(995, L'a') + L"\x20AC";
  EXPECT_EQ(std::string(995, 'a'), EncodeUrlForWire(url, TestEncoder));
  // 991 bytes and the 9-byte form fill exactly 1000.
  url = std::wstring(991, L'a') + L"\x20AC" + L"z";
  EXPECT_EQ(std::string(991, 'a') + "%E2%82%AC", EncodeUrlForWire(url, TestEncoder));
}

TEST(PageIdSet, IdsCarryTheCreatorsUserIdAndAreNeverGivenTwice)
{
  CPageIdSet ids;
  // Only the low 16 bits, the user id, become the high half of the page id, so this member's ids
  // start at 0x70001.
  const uint32_t member7 = (12u << 16) | 7u;  // conference 12, user 7
  uint32_t id = 0;
  ASSERT_TRUE(ids.NewPageId(member7, &id));
  EXPECT_EQ(0x70001u, id);
  ids.Add(id);
  ids.Add(0x50001u);  // received from member 5
  ids.Add(0x50002u);
  ASSERT_TRUE(ids.NewPageId(member7, &id));
  EXPECT_EQ(0x70002u, id);
  ids.Add(id);
  ids.Add(0x70004u);  // a page of ours another terminal mentioned first
  ASSERT_TRUE(ids.NewPageId(member7, &id));
  // 0x70004 is taken but 3 is free, so the first gap is used rather than the number after the
  // highest.
  EXPECT_EQ(0x70003u, id);
  // Member 5's numbers 1 and 2 were received and count as taken, so its next number is 3.
  ASSERT_TRUE(ids.NewPageId(5, &id));
  EXPECT_EQ(0x50003u, id);
}

TEST(PageIdSet, AFullPrefixHasNoNewId)
{
  CPageIdSet ids;
  // Takes all 65535 numbers of prefix 9, since number 0 is never handed out. Prefix 9 is then
  // exhausted while prefix 10 still starts at 1.
  for (uint32_t n = 1; n <= 0xFFFF; ++n)
    ids.Add(0x90000u | n);
  uint32_t id = 0;
  EXPECT_FALSE(ids.NewPageId(9, &id));
  EXPECT_TRUE(ids.NewPageId(10, &id));
  EXPECT_EQ(0xA0001u, id);
}

TEST(TabText, LongTextsAreShortened)
{
  // A text longer than 10 characters keeps its first 8 plus "...", while exactly 10 characters
  // pass unchanged.
  EXPECT_EQ(L"abcdefgh...", ShortenTabText(L"abcdefghijklmn"));
  EXPECT_EQ(L"abcdefghij", ShortenTabText(L"abcdefghij"));
  EXPECT_EQ(L"abcdefgh...", ShortenTabText(L"abcdefghijk"));
  EXPECT_EQ(L"", ShortenTabText(L""));
}

class RecordingCallback : public CWebShareCallback
{
public:
  bool broadcast = false;
  std::vector<BrowseAction> actions;
  std::vector<ScrollOffset> scrolls;

  // Each send must be one full 1032-byte record with header value 0 that parses back. The parsed
  // copy is kept for later checks.
  bool SendAction(const void* data, int length, int headerValue) override
  {
    EXPECT_EQ(1032, length);
    EXPECT_EQ(0, headerValue);
    BrowseAction action;
    EXPECT_TRUE(ParseBrowseAction(data, static_cast<size_t>(length), &action));
    actions.push_back(action);
    return true;
  }
  int SendScrollPosition(int x, int y) override
  {
    scrolls.push_back({x, y});
    return 0;
  }
  // The tests flip this to show that tab changes go out only while it is true.
  bool CanBroadcast() override { return broadcast; }
};

class BrowseSessionTest : public testing::Test
{
protected:
  CBrowseSession session{TestEncoder};
  RecordingCallback callback;
};

TEST_F(BrowseSessionTest, OnlyNavigationsStartedHereAreSentOnce)
{
  session.SetCallback(&callback);
  PageSendState page;
  EXPECT_FALSE(session.OnNavigateComplete(page, 0x70001u, L"http://h/redirected"));  // by itself

  page.userStarted = true;
  EXPECT_TRUE(session.OnNavigateComplete(page, 0x70001u, L"http://h/a"));
  // Sending clears userStarted. Even with the flag set again, an unchanged address is not sent a
  // second time.
  EXPECT_FALSE(page.userStarted);
  page.userStarted = true;
  EXPECT_FALSE(session.OnNavigateComplete(page, 0x70001u, L"http://h/a"));  // unchanged
  EXPECT_TRUE(session.OnNavigateComplete(page, 0x70001u, L"http://h/b"));
  ASSERT_EQ(2u, callback.actions.size());
  EXPECT_EQ(BROWSE_NAVIGATE, callback.actions[0].command);
  EXPECT_EQ(0x70001u, callback.actions[0].pageId);
  EXPECT_EQ("http://h/a", callback.actions[0].url);
  EXPECT_EQ("http://h/b", callback.actions[1].url);
}

TEST_F(BrowseSessionTest, APageOpenedOnALocalFileReachesTheOthersAsABlankPage)
{
  session.SetCallback(&callback);
  PageSendState page;
  page.userStarted = true;
  // A file address still counts as a navigation, but it goes out as about:blank.
  EXPECT_TRUE(session.OnNavigateComplete(page, 0x70002u, L"file:///c:/secret.txt"));
  EXPECT_FALSE(page.userStarted);
  page.userStarted = true;
  EXPECT_FALSE(session.OnNavigateComplete(page, 0x70002u, L"file:///c:/secret.txt"));  // unchanged
  // A different local address is sent again even though its wire form is also about:blank, so the
  // unchanged-address check looks at the real address.
  EXPECT_TRUE(session.OnNavigateComplete(page, 0x70002u, L"\\\\host\\share\\notes.html"));
  ASSERT_EQ(2u, callback.actions.size());
  for (const BrowseAction& sent : callback.actions) {
    EXPECT_EQ(BROWSE_NAVIGATE, sent.command);
    EXPECT_EQ(0x70002u, sent.pageId);
    EXPECT_EQ("about:blank", sent.url);  // the path itself never goes on the wire
  }
}

TEST_F(BrowseSessionTest, WithoutACallbackNothingIsSent)
{
  PageSendState page;
  page.userStarted = true;
  EXPECT_FALSE(session.OnNavigateComplete(page, 1, L"http://h/"));
  // Without a callback the page state is untouched: userStarted stays set and nothing is recorded
  // as sent.
  EXPECT_TRUE(page.userStarted);
  EXPECT_TRUE(page.lastSentUrl.empty());
  session.OnPageClosed(1, 2);
  EXPECT_FALSE(session.OnScrollTick(ScrollOffset{0, 50}));
  session.SetCallback(&callback);
  // The offset seen without a callback counts as known, so it does not go out once a callback
  // arrives.
  EXPECT_FALSE(session.OnScrollTick(ScrollOffset{0, 50}));  // handled already
  EXPECT_TRUE(callback.actions.empty());
  EXPECT_TRUE(callback.scrolls.empty());
}

TEST_F(BrowseSessionTest, TabChangesGoOutOnlyWhenLeadingButClosesAlways)
{
  session.SetCallback(&callback);
  // Broadcast is off, so this tab change is not sent.
  session.OnTabSelected(0x70001u);
  EXPECT_TRUE(callback.actions.empty());
  callback.broadcast = true;
  session.OnTabSelected(0x70002u);
  callback.broadcast = false;
  // Closes go out even with broadcast off. Each close is followed by an activate of the page that
  // takes over, unless no page is left.
  session.OnPageClosed(0x70002u, 0x70001u);
  session.OnPageClosed(0x70001u, std::nullopt);
  ASSERT_EQ(4u, callback.actions.size());
  const std::pair<int32_t, uint32_t> expected[] = {
      {BROWSE_ACTIVATE, 0x70002u}, {BROWSE_CLOSE, 0x70002u}, {BROWSE_ACTIVATE, 0x70001u}, {BROWSE_CLOSE, 0x70001u}};
  for (size_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(expected[i].first, callback.actions[i].command) << i;
    EXPECT_EQ(expected[i].second, callback.actions[i].pageId) << i;
    // Only navigations carry an address.
    EXPECT_EQ("", callback.actions[i].url) << i;
  }
}

TEST_F(BrowseSessionTest, ScrollChangesIncludingBackToTheTopAreSent)
{
  session.SetCallback(&callback);
  EXPECT_FALSE(session.OnScrollTick(std::nullopt));
  EXPECT_FALSE(session.OnScrollTick(ScrollOffset{0, 0}));  // where every page starts
  EXPECT_TRUE(session.OnScrollTick(ScrollOffset{0, 120}));
  EXPECT_FALSE(session.OnScrollTick(ScrollOffset{0, 120}));
  // Going back to the top is a change, so it is sent.
  EXPECT_TRUE(session.OnScrollTick(ScrollOffset{0, 0}));
  // Resync sends an activate for the given page and forces the next scroll offset out even when it
  // is unchanged.
  session.Resync(0x70003u);
  EXPECT_TRUE(session.OnScrollTick(ScrollOffset{0, 0}));  // forced although unchanged
  EXPECT_FALSE(session.OnScrollTick(ScrollOffset{0, 0}));
  session.Resync(std::nullopt);
  EXPECT_FALSE(session.OnScrollTick(std::nullopt));  // no page: the force waits
  EXPECT_TRUE(session.OnScrollTick(ScrollOffset{0, 0}));
  // Four sends: 120, back to 0, and the two forced zeros.
  ASSERT_EQ(4u, callback.scrolls.size());
  EXPECT_EQ((ScrollOffset{0, 120}), callback.scrolls[0]);
  EXPECT_EQ((ScrollOffset{0, 0}), callback.scrolls[1]);
  ASSERT_EQ(1u, callback.actions.size());
  EXPECT_EQ(BROWSE_ACTIVATE, callback.actions[0].command);
  EXPECT_EQ(0x70003u, callback.actions[0].pageId);
}

TEST(BrowseActionQueue, RecordsComeOutWholeInTheOrderTheyWentIn)
{
  CBrowseActionQueue queue;
  uint64_t first = 0, second = 0, third = 0;
  // c is three bytes long: the queue takes records of any nonzero length, not just full browse
  // records.
  const std::vector<uint8_t> a = Record(1032, 1, 1, "http://a/"), b = Record(1032, 2, 1, ""), c = Record(3, 3, 1, "");
  ASSERT_TRUE(queue.Push(a.data(), a.size(), &first));
  ASSERT_TRUE(queue.Push(b.data(), b.size(), &second));
  ASSERT_TRUE(queue.Push(c.data(), c.size(), &third));
  EXPECT_FALSE(queue.Push(nullptr, 8, &third));
  EXPECT_FALSE(queue.Push(a.data(), 0, &third));
  // A wake-up that could not be posted takes its own record back only.
  queue.Withdraw(second);
  // A second Withdraw of the same serial changes nothing, and records a and c are unaffected.
  queue.Withdraw(second);
  std::vector<uint8_t> out;
  ASSERT_TRUE(queue.Pop(&out));
  EXPECT_EQ(a, out);
  ASSERT_TRUE(queue.Pop(&out));
  EXPECT_EQ(c, out);
  EXPECT_FALSE(queue.Pop(&out));
  queue.Withdraw(first);  // already taken: nothing happens
  EXPECT_FALSE(queue.Pop(&out));
}

TEST(BrowseActionQueue, RecordsOfSeveralThreadsAllArrive)
{
  CBrowseActionQueue queue;
  const int perThread = 500;
  std::vector<std::thread> threads;
  for (uint8_t t = 0; t < 4; ++t)
    threads.emplace_back([&queue, t] {
      for (int i = 0; i < perThread; ++i)
      {
        const uint8_t record[2] = {t, static_cast<uint8_t>(i)};
        uint64_t serial = 0;
        queue.Push(record, sizeof record, &serial);
      }
    });
  int taken[4] = {};
  std::vector<uint8_t> out;
  int expectedNext[4] = {};
  // Polls until all 2000 records arrive. A failed Pop only means nothing is queued yet. Order is
  // checked within each thread, not across threads.
  while (taken[0] + taken[1] + taken[2] + taken[3] < 4 * perThread)
  {
    if (!queue.Pop(&out))
      continue;
    ASSERT_EQ(2u, out.size());
    ASSERT_LT(out[0], 4);
    EXPECT_EQ(static_cast<uint8_t>(expectedNext[out[0]]), out[1]) << "each thread's records in order";
    ++expectedNext[out[0]];
    ++taken[out[0]];
  }
  for (std::thread& thread : threads)
    thread.join();
  // With every record taken and the threads joined, the queue is empty.
  EXPECT_FALSE(queue.Pop(&out));
}

}  // namespace
