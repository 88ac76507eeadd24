// Builders of SimConfig and its text format.
#include "KivSimConfig.h"
#include "KivSimWire.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace kivsim {

namespace {

// Strips leading and trailing whitespace as std::isspace sees it, which includes the carriage
// return at the end of CRLF lines. An all-blank string becomes empty.
std::string Trim(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

// Takes an optional leading minus and hands the rest to ParseNumber, so the accepted range runs
// from -2147483647 to 2147483647. For example "-40" parses 40 and stores -40, while "4294967295"
// fails the 0x7FFFFFFF check.
bool ToI32(const std::string& text, std::int32_t& out) {
  const bool negative = !text.empty() && text[0] == '-';
  std::uint32_t v;
  if (!ParseNumber(negative ? text.substr(1) : text, v) || v > 0x7FFFFFFFu) return false;
  out = negative ? -static_cast<std::int32_t>(v) : static_cast<std::int32_t>(v);
  return true;
}

// Accepts 0 to 65535. Zero passes here; FillConference and StartResponders later replace zero
// conference and media-server ports.
bool ToPort(const std::string& text, std::uint16_t& out) {
  std::uint32_t v;
  if (!ParseNumber(text, v) || v > 65535) return false;
  out = static_cast<std::uint16_t>(v);
  return true;
}

// Only the exact strings "0" and "1" count as booleans, so "true" or "yes" fail the key.
bool ToBool(const std::string& text, bool& out) {
  if (text == "0" || text == "1") {
    out = text == "1";
    return true;
  }
  return false;
}

// Reads a comma-separated list such as "3, 7,12" into {3, 7, 12}, trimming each piece. An empty
// value gives an empty list, and any piece that does not parse fails the whole key.
bool ToIdList(const std::string& text, std::vector<std::uint32_t>& out) {
  out.clear();
  if (text.empty()) return true;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, ',')) {
    std::uint32_t id;
    if (!ParseNumber(Trim(piece), id)) return false;
    out.push_back(id);
  }
  return true;
}

// A digest must be exactly 32 hex digits, in either case.
bool IsHexDigest(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// Each setter returns false for an unknown key or for a value that does not parse, and Parse turns
// that into a line-numbered error. A key given twice in a section keeps its last value.
bool SetSimulator(SimConfig& c, const std::string& key, const std::string& value) {
  if (key == "listen") return !(c.listenAddress = value).empty();
  if (key == "manager_port") return ToPort(value, c.managerPort);
  if (key == "signal_port") return ToPort(value, c.signalPort);
  if (key == "video_port") return ToPort(value, c.videoPort);
  if (key == "audio_port") return ToPort(value, c.audioPort);
  if (key == "keepalive_ms") return ParseNumber(value, c.keepAliveMs);
  if (key == "member_list_page") return ParseNumber(value, c.memberListPageSize);
  if (key == "shared_browsing") return ToBool(value, c.sharedBrowsing);
  if (key == "server_sender") return ParseNumber(value, c.serverSenderId);
  if (key == "completion_from_server") return ToBool(value, c.completionFromServer);
  if (key == "every_confirmation") return ToBool(value, c.everyConfirmation);
  // Enumerated settings accept only the listed words, spelled exactly; anything else, including a
  // different letter case, fails.
  if (key == "file_relay") {
    if (value == "interleaved") c.fileRelay = FileRelay::Interleaved;
    else if (value == "one_at_a_time") c.fileRelay = FileRelay::OneAtATime;
    else return false;
    return true;
  }
  if (key == "data_right_lists") return ToBool(value, c.dataRightLists);
  if (key == "chairman_notices") return ToBool(value, c.chairmanNotices);
  if (key == "rights_ids") {
    if (value == "unsigned") c.signedRightsIds = false;
    else if (value == "signed") c.signedRightsIds = true;
    else return false;
    return true;
  }
  if (key == "duplicate_login") {
    if (value == "replace") c.duplicateLogin = DuplicateLogin::Replace;
    else if (value == "refuse") c.duplicateLogin = DuplicateLogin::Refuse;
    else return false;
    return true;
  }
  return false;
}

// Both password keys end up in passwordMd5, so whichever comes later in the section wins.
bool SetAccount(Account& a, const std::string& key, const std::string& value) {
  if (key == "password") {
    // The plain password is never kept; only its Md5Hex digest is stored.
    a.passwordMd5 = Md5Hex(value);
    return true;
  }
  if (key == "password_md5") {
    if (!IsHexDigest(value)) return false;
    a.passwordMd5 = value;
    // A given digest is folded to lower case, so an upper-case digest is stored in its lower-case
    // spelling.
    std::transform(a.passwordMd5.begin(), a.passwordMd5.end(), a.passwordMd5.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); });
    return true;
  }
  if (key == "name") {
    a.displayName = value;
    return true;
  }
  if (key == "user_id") return ParseNumber(value, a.userId);
  if (key == "frozen") return ToBool(value, a.frozen);
  return false;
}

bool SetConference(Conference& c, const std::string& key, const std::string& value) {
  // The comma expression stores the text and yields true, so free-text keys accept any value, even
  // an empty one.
  if (key == "name") return (c.name = value, true);
  if (key == "start") return (c.startTime = value, true);
  if (key == "end") return (c.endTime = value, true);
  if (key == "creator") return (c.creator = value, true);
  if (key == "password") return (c.password = value, true);
  if (key == "chairman_password") return (c.chairmanPassword = value, true);
  if (key == "room_size") return ParseNumber(value, c.roomSize);
  if (key == "server") return (c.serverAddress = value, true);
  if (key == "signal_port") return ToPort(value, c.signalPort);
  if (key == "audio_port") return ToPort(value, c.audioPort);
  if (key == "video_port") return ToPort(value, c.videoPort);
  if (key == "video_port2") return ToPort(value, c.videoPort2);
  if (key == "audio_codec") return ToI32(value, c.audioCodec);
  if (key == "aec") return ToBool(value, c.echoCancellation);
  if (key == "agc") return ToBool(value, c.gainControl);
  if (key == "ans") return ToBool(value, c.noiseSuppression);
  if (key == "vad") return ToBool(value, c.voiceDetection);
  if (key == "size_a") return (c.sizeA = value, true);
  if (key == "bandwidth") return ParseNumber(value, c.bandwidth);
  if (key == "size_b") return (c.sizeB = value, true);
  if (key == "access") return ToIdList(value, c.accessList);
  if (key == "cluster_mode") return ToBool(value, c.clusterMode);
  if (key == "hidden") return ToBool(value, c.hidden);
  if (key == "locked") return ToBool(value, c.locked);
  if (key == "online") return ParseNumber(value, c.onlineCount);
  // Keys of the form item.N carry extra items by position. "item.14" stores into extraItems[14]. A
  // position outside kCarried, such as "item.8", or a non-number after the dot, fails the key.
  if (key.compare(0, 5, "item.") == 0) {
    std::uint32_t position;
    if (!ParseNumber(key.substr(5), position)) return false;
    static const int kCarried[] = {7, 14, 20, 22, 24, 25, 26, 28, 29, 30, 31};
    if (std::find(std::begin(kCarried), std::end(kCarried), int(position)) == std::end(kCarried))
      return false;
    c.extraItems[int(position)] = value;
    return true;
  }
  return false;
}

bool SetMediaServer(MediaServer& m, const std::string& key, const std::string& value) {
  if (key == "zone") return (m.zone = value, true);
  // An empty address fails, while zone may be empty.
  if (key == "address") return !(m.address = value).empty();
  if (key == "value3") return ToI32(value, m.value3);
  if (key == "probe_port") return ToPort(value, m.probePort);
  if (key == "media_port") return ToPort(value, m.mediaPort);
  if (key == "value6") return ToI32(value, m.value6);
  if (key == "load") return ParseNumber(value, m.load);
  if (key == "delay_ms") return ParseNumber(value, m.replyDelayMs);
  if (key == "silent") return ToBool(value, m.silent);
  return false;
}

// A member section sets only the name and the list value; the member id comes from the section
// header.
bool SetSimulatedMember(SimulatedMember& m, const std::string& key, const std::string& value) {
  if (key == "name") return (m.name = value, true);
  if (key == "value") return ParseNumber(value, m.listValue);
  return false;
}

}  // namespace

// Stores the MD5 of the password, as the password key does. The builders return *this so calls
// chain, and unlike Parse they do not reject duplicate accounts or ids.
SimConfig& SimConfig::AddAccount(const std::string& account, const std::string& password,
                                 const std::string& displayName, std::uint32_t userId) {
  Account a;
  a.account = account;
  a.passwordMd5 = Md5Hex(password);
  a.displayName = displayName;
  a.userId = userId;
  accounts.push_back(a);
  return *this;
}

SimConfig& SimConfig::AddConference(const Conference& conference) {
  conferences.push_back(conference);
  return *this;
}

SimConfig& SimConfig::AddMediaServer(const MediaServer& server) {
  mediaServers.push_back(server);
  return *this;
}

// No conference check happens here. Simulator::Start fails with an error if the conference server
// refuses the member.
SimConfig& SimConfig::AddSimulatedMember(std::uint32_t memberId, const std::string& name,
                                         std::uint32_t listValue) {
  SimulatedMember m;
  m.memberId = memberId;
  m.name = name;
  m.listValue = listValue;
  simulatedMembers.push_back(m);
  return *this;
}

// Everything is built into a local SimConfig and moved into 'out' only after every check passes. A
// failed parse therefore leaves 'out' unchanged, and 'error', when given, names the first problem
// found.
bool SimConfig::Parse(const std::string& text, SimConfig& out, std::string* error) {
  SimConfig config;
  enum class Section {
    None,
    Simulator,
    Account,
    Conference,
    MediaServer,
    Member
  } section = Section::None;
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  // Prefixes the message with the current line number; the returned false becomes Parse's result.
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNumber;
    const std::string line = Trim(raw);
    // Lines are trimmed first, so indented comments starting with '#' or ';' are skipped too. Text
    // after a value is not treated as a comment and stays part of the value.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fail("section header without \"]\"");
      // The header is split at its first space: "[conference 12]" gives kind "conference" and name
      // "12", and trimming the rest lets extra spaces before the name pass. [simulator] must have
      // no name, and [account NAME] must have one.
      const std::string header = Trim(line.substr(1, line.size() - 2));
      const std::size_t space = header.find(' ');
      const std::string kind = header.substr(0, space);
      const std::string name = space == std::string::npos ? "" : Trim(header.substr(space + 1));
      if (kind == "simulator" && name.empty()) {
        section = Section::Simulator;
      } else if (kind == "account" && !name.empty()) {
        // Repeating a name or id is an error rather than a merge, so each section describes
        // exactly one new entry.
        for (const Account& a : config.accounts)
          if (a.account == name) return fail("account \"" + name + "\" given twice");
        Account a;
        a.account = name;
        config.accounts.push_back(a);
        section = Section::Account;
      } else if (kind == "conference" || kind == "media_server" || kind == "member") {
        std::uint32_t id;
        if (!ParseNumber(name, id)) return fail("section \"" + header + "\" needs a decimal id");
        if (kind == "member") {
          for (const SimulatedMember& m : config.simulatedMembers)
            if (m.memberId == id) return fail("member " + name + " given twice");
          SimulatedMember m;
          m.memberId = id;
          config.simulatedMembers.push_back(m);
          section = Section::Member;
        } else if (kind == "conference") {
          for (const Conference& c : config.conferences)
            if (c.id == id) return fail("conference " + name + " given twice");
          Conference c;
          c.id = id;
          config.conferences.push_back(c);
          section = Section::Conference;
        } else {
          for (const MediaServer& m : config.mediaServers)
            if (m.id == id) return fail("media server " + name + " given twice");
          MediaServer m;
          m.id = id;
          config.mediaServers.push_back(m);
          section = Section::MediaServer;
        }
      } else {
        return fail("unknown section \"" + header + "\"");
      }
      continue;
    }
    // The split is at the first '=', so a value may itself contain '=': "password = a=b" sets the
    // password to "a=b".
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    bool ok = false;
    switch (section) {
      case Section::None: return fail("key \"" + key + "\" outside a section");
      case Section::Simulator: ok = SetSimulator(config, key, value); break;
      case Section::Account: ok = SetAccount(config.accounts.back(), key, value); break;
      case Section::Conference: ok = SetConference(config.conferences.back(), key, value); break;
      case Section::MediaServer: ok = SetMediaServer(config.mediaServers.back(), key, value); break;
      case Section::Member: ok = SetSimulatedMember(config.simulatedMembers.back(), key, value); break;
    }
    if (!ok) return fail("bad key or value \"" + key + "\"");
  }
  // Checked after all lines because a password key may appear anywhere in its section. These
  // errors carry no line number.
  for (const Account& a : config.accounts) {
    if (a.passwordMd5.empty()) {
      if (error) *error = "account \"" + a.account + "\" has no password";
      return false;
    }
  }
  // The upper 16 bits of a member id must equal some conference id. Member 786435 is 12 * 65536 +
  // 3 and so belongs to conference 12.
  for (const SimulatedMember& m : config.simulatedMembers) {
    const bool known = std::any_of(config.conferences.begin(), config.conferences.end(),
                                   [&](const Conference& c) { return c.id == m.memberId >> 16; });
    if (!known) {
      if (error)
        *error = "member " + std::to_string(m.memberId) + " belongs to no configured conference";
      return false;
    }
  }
  out = std::move(config);
  return true;
}

bool SimConfig::LoadFile(const std::string& path, SimConfig& out, std::string* error) {
  // Binary mode keeps the bytes as written. Carriage returns from CRLF files reach Parse, where
  // Trim removes them.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str(), out, error);
}

}  // namespace kivsim
