/*
 * Keeps the voting state that every member holds. CVoteRecord parses and builds the tab-separated
 * records, and CVoteCore keeps the polls and each member's ballot under one mutex. Incoming
 * records go through Parse and then Apply. Local actions build a record, apply it under the lock,
 * and then Send it through the engine callback outside the lock. Each engine call also appends a
 * log line, and the window reads the log and the polls as copies.
 */
#include "VoteCore.h"

#include <algorithm>
#include <cstring>

namespace {

// Empty parts are kept: "a||b" gives three parts and "" gives one empty part, so fields[0] always
// exists in Parse.
std::vector<std::string> Split(const std::string& text, char separator)
{
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      return parts;
    start = end + 1;
  }
}

// A decimal number of at most ten digits that fits 32 bits, written as
// records write it (no leading zero), so that a record reads back as sent.
bool ReadNumber(const std::string& text, uint32_t& value)
{
  // Rejects empty text, more than ten characters, a leading zero other than "0" itself, and any
  // non-digit, so "01" and "-1" fail. Digits only and at most ten of them means std::stoull cannot
  // throw.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0') ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const unsigned long long v = std::stoull(text);
  // Ten digits can still overflow 32 bits: "4294967296" passes the check above and fails here.
  if (v > 0xFFFFFFFFull)
    return false;
  value = static_cast<uint32_t>(v);
  return true;
}

bool PlainField(const std::string& field)
{
  // Each field must be 1 to 255 bytes with no byte below 0x20, which excludes tab, newline and
  // NUL. Bytes of 0x80 and above pass because of the unsigned cast.
  return !field.empty() && field.size() <= CVoteRecord::MaxField &&
         std::none_of(field.begin(), field.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

bool CVoteRecord::Parse(const void* body, int length, CVoteRecord& record)
{
  if (body == nullptr || length <= 0 || static_cast<size_t>(length) > MaxLength)
    return false;
  const std::string text(static_cast<const char*>(body), static_cast<size_t>(length));
  if (text.find('\0') != std::string::npos)
    return false;
  const std::vector<std::string> fields = Split(text, '\t');
  for (const std::string& f : fields)
    if (!PlainField(f))
      return false;
  CVoteRecord parsed;
  // A poll needs "POLL", an id, a question and 2 to 8 options, so 5 to 11 fields; four fields,
  // meaning one option, fail.
  if (fields[0] == "POLL" && fields.size() >= 3 + MinOptions && fields.size() <= 3 + MaxOptions) {
    parsed.kind = Poll;
    parsed.pollId = fields[1];
    parsed.question = fields[2];
    parsed.options.assign(fields.begin() + 3, fields.end());
  }
  else if (fields[0] == "VOTE" && fields.size() == 5) {
    parsed.kind = Ballot;
    parsed.pollId = fields[1];
    if (!ReadNumber(fields[2], parsed.option) || !ReadNumber(fields[3], parsed.memberId))
      return false;
    parsed.memberName = fields[4];
  }
  else {
    return false;
  }
  // The caller's record is written only on success, so a failed parse leaves it unchanged.
  record = parsed;
  return true;
}

std::string CVoteRecord::Build() const
{
  std::string out;
  if (kind == Poll) {
    out = "POLL\t" + pollId + "\t" + question;
    for (const std::string& option : options)
      out += "\t" + option;
  }
  else {
    out = "VOTE\t" + pollId + "\t" + std::to_string(option) + "\t" + std::to_string(memberId) +
          "\t" + memberName;
  }
  return out;
}

CVoteCore::CVoteCore()
  : m_localId(0),
    m_callback(nullptr),
    m_operateRight(false),
    m_chairman(false),
    m_createAllowed(false),
    m_nextPoll(1)
{
}

void CVoteCore::SetLocalUser(int memberId, const char* userName)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_localId = memberId;
  m_userName = userName != nullptr ? userName : "";
  m_log.push_back("SetLocalUser(" + std::to_string(memberId) + ", " + m_userName + ")");
}

void CVoteCore::ReceiveAction(const void* body, int length)
{
  CVoteRecord record;
  const bool parsed = CVoteRecord::Parse(body, length, record);
  // Parsing happens before the lock is taken; only logging and applying need it.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.push_back("ReceiveAction(" + std::to_string(length) + " bytes)" +
                  (parsed ? "" : ": not a voting record"));
  // A record that parses but that Apply refuses gets no log line beyond the receipt. Apply refuses
  // a duplicate poll, an unknown poll or an option out of range.
  if (parsed)
    Apply(record);
}

void CVoteCore::AllowCreateVoting()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_createAllowed = true;
  m_log.push_back("AllowCreateVoting()");
}

void CVoteCore::SetOperateRight(bool granted)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_operateRight = granted;
  m_log.push_back(std::string("SetOperateRight(") + (granted ? "true" : "false") + ")");
}

void CVoteCore::SetChairman(bool chairman)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_chairman = chairman;
  m_log.push_back(std::string("SetChairman(") + (chairman ? "true" : "false") + ")");
}

void CVoteCore::SetCallback(CVoteCallback* callback)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_callback = callback;
  m_log.push_back(callback != nullptr ? "SetCallback(engine)" : "SetCallback(none)");
}

bool CVoteCore::Apply(const CVoteRecord& record)
{
  auto poll = std::find_if(m_polls.begin(), m_polls.end(),
                           [&](const PollState& p) { return p.pollId == record.pollId; });
  if (record.kind == CVoteRecord::Poll) {
    // The first poll with a given id wins and later ones are ignored. Once 64 polls exist, new
    // ones are refused.
    if (poll != m_polls.end() || m_polls.size() >= MaxPolls)
      return false;
    PollState state;
    state.pollId = record.pollId;
    state.question = record.question;
    state.options = record.options;
    m_polls.push_back(state);
    return true;
  }
  // A ballot for an unknown poll, or for an option index at or past the option count, is dropped.
  if (poll == m_polls.end() || record.option >= poll->options.size())
    return false;
  // Keyed by member id, so a later ballot replaces the earlier one and each member counts once.
  poll->votes[record.memberId] = record.option;
  return true;
}

bool CVoteCore::Send(const CVoteRecord& record)
{
  // The callback pointer is copied under the lock and called without it. A callback that calls
  // back into this core, such as through ReceiveAction, therefore does not find the mutex held.
  CVoteCallback* callback;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    callback = m_callback;
  }
  const std::string body = record.Build();
  return callback != nullptr && callback->SendAction(body.data(), static_cast<int>(body.size()), 0);
}

bool CVoteCore::CreatePoll(const std::string& text)
{
  const std::vector<std::string> parts = Split(text, '|');
  CVoteRecord record;
  record.kind = CVoteRecord::Poll;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Any one of the three rights is enough. A callback is also required, because the poll must be
    // sent.
    if (!(m_chairman || m_operateRight || m_createAllowed) || m_callback == nullptr)
      return false;
    // The id joins the local member id and a counter; member 3's first poll is "3-1".
    record.pollId = std::to_string(m_localId) + "-" + std::to_string(m_nextPoll);
  }
  // "Lunch|Noodles|Rice" gives 3 parts, that is 2 options. Between 3 and 9 parts are accepted.
  if (parts.size() < 1 + CVoteRecord::MinOptions || parts.size() > 1 + CVoteRecord::MaxOptions)
    return false;
  record.question = parts[0];
  record.options.assign(parts.begin() + 1, parts.end());
  // The record must read back as it was meant (no tabs, sizes).
  const std::string body = record.Build();
  CVoteRecord check;
  // Reparsing catches an empty question or option (such as "Q||b"), a tab or control byte, or a
  // field over 255 bytes. Any of these would make other members drop the record.
  if (!CVoteRecord::Parse(body.data(), static_cast<int>(body.size()), check))
    return false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The counter advances before Apply, so a poll id is never offered twice, even one that was
    // refused.
    ++m_nextPoll;
    if (!Apply(record))
      return false;
    m_log.push_back("poll " + record.pollId + ": " + record.question);
  }
  return Send(record);
}

bool CVoteCore::Vote(size_t pollIndex, uint32_t option)
{
  CVoteRecord record;
  record.kind = CVoteRecord::Ballot;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (pollIndex >= m_polls.size() || option >= m_polls[pollIndex].options.size())
      return false;
    record.pollId = m_polls[pollIndex].pollId;
    record.option = option;
    record.memberId = static_cast<uint32_t>(m_localId);
    // "?" stands in for an empty name, because an empty field would fail Parse on the other
    // members.
    record.memberName = m_userName.empty() ? "?" : m_userName;
    // The index and option were checked under this same lock, so Apply finds the poll and the
    // option.
    Apply(record);
    m_log.push_back("vote " + record.pollId + ": option " + std::to_string(option));
  }
  // Returns false when there is no callback, although the local ballot is already counted.
  return Send(record);
}

std::vector<CVoteCore::PollState> CVoteCore::GetPolls() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_polls;
}

std::vector<std::string> CVoteCore::GetLog() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_log;
}

std::string CVoteCore::Describe(const PollState& poll)
{
  std::string text = poll.question + ":";
  for (size_t i = 0; i < poll.options.size(); ++i) {
    // Counts each option by scanning the ballot map. With bob on 1 and carol on 1, "Lunch" gives
    // "Lunch:  Noodles 0 | Rice 2".
    const size_t count = static_cast<size_t>(std::count_if(
        poll.votes.begin(), poll.votes.end(),
        [i](const std::pair<const uint32_t, uint32_t>& v) { return v.second == i; }));
    text += (i == 0 ? "  " : " | ") + poll.options[i] + " " + std::to_string(count);
  }
  return text;
}
