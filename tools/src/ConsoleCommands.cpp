/*
 * Turns one console line into a call on the simulator and returns the lines to print back.
 * RunConsoleCommand splits the line into blank-separated words and tries each command's pattern in
 * turn: the name, the word count and the parsed ids. The first pattern that matches calls one
 * Simulator method. The free-text commands (add, chat, rolling) take their text from the raw line
 * through RestAfter, so the spacing inside the text survives. A line that no pattern matches,
 * including a known command with bad arguments, gets one line pointing at help.
 */
#include "ConsoleCommands.h"
#include "KivSimWire.h"

#include <cctype>
#include <sstream>

namespace kivsim {

namespace {

// Returned line by line for "help"; the usages here should stay in step with the patterns tried in
// RunConsoleCommand.
const char* const kHelp[] = {
    "commands (ids are decimal; a member id is conference << 16 | user id):",
    "  room CONF                 the conference as the server keeps it",
    "  chairman CONF MEMBER      make a member chairman (none: nobody)",
    "  speak MEMBER 0|1          give or take the speaking right",
    "  right MEMBER 0|1          give or take the data-operation right",
    "  lock CONF 0|1             lock or unlock the conference",
    "  ending CONF MINUTES       tell the terminals the conference ends soon",
    "  end CONF [CLOSE_MS]       the meeting is over (channels closed after",
    "                            CLOSE_MS, default 1000; -1 leaves them open)",
    "  kick MEMBER               tell a member's terminal it was removed",
    "  add MEMBER NAME           add a simulated member",
    "  remove MEMBER             remove a simulated member",
    "  chat FROM TO TEXT         FROM says TEXT to TO (0: everybody)",
    "  rolling CONF TEXT         a rolling text to every terminal",
};

// A chat line's format as a client on code page 936 fills it: 10-point
// text, black, GB2312 character set.
Group ChatItems(const std::string& text) {
  return {text, "92", "3892314127", "0", "200", "0", "0", "134", "0", "SimSun"};
}

// Only the exact words "0" and "1" are accepted; anything else (such as "true" or "01") leaves out
// untouched and makes the command's pattern fail.
bool ToFlag(const std::string& text, bool& out) {
  if (text != "0" && text != "1") return false;
  out = text == "1";
  return true;
}

// The rest of the line after 'words' words, leading blanks skipped.
std::string RestAfter(const std::string& line, int words) {
  // Each round skips blanks, then one word. With words = 2 on "add 65537  Ann  Lee ", the position
  // stops just after "65537", and the trimmed rest is "Ann  Lee" with its inner blanks kept.
  // Asking for more words than the line has yields an empty string.
  std::size_t pos = 0;
  for (int w = 0; w < words; ++w) {
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
    while (pos < line.size() && !std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
  }
  while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
  std::size_t end = line.size();
  while (end > pos && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
  return line.substr(pos, end - pos);
}

// kNoMember prints as "none", the same word the chairman command accepts for it.
std::string IdText(std::uint32_t id) { return id == kNoMember ? "none" : std::to_string(id); }

std::vector<std::string> Describe(const RoomState& room) {
  std::vector<std::string> out;
  out.push_back("conference " + std::to_string(room.conferenceId) + ": chairman " +
                IdText(room.chairmanId) + ", synchronisation " +
                (room.chairmanSync ? "on" : "off") + ", lecture mode " +
                (room.lectureMode ? "on" : "off") + (room.locked ? ", locked" : ", unlocked"));
  for (const RoomMember& m : room.members)
    out.push_back("  " + std::to_string(m.memberId) + " " + m.name +
                  (m.simulated ? " (simulated)" : "") + (m.speaking ? " speaking" : "") +
                  (m.dataRight ? " data-right" : ""));
  // An empty member list still gets a line of its own, so the answer is never just the header.
  if (room.members.empty()) out.push_back("  nobody");
  return out;
}

}  // namespace

std::vector<std::string> RunConsoleCommand(Simulator& sim, const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  // A blank or all-whitespace line yields no words and prints nothing.
  if (words.empty()) return {};
  const std::string& command = words[0];
  const std::size_t n = words.size();
  // Used for the calls whose bool outcome is reported. The same text is printed either way, with
  // "refused: " in front when the call returned false.
  auto result = [](bool ok, const std::string& done) {
    return std::vector<std::string>{ok ? done : "refused: " + done};
  };
  std::uint32_t a = 0, b = 0;
  bool flag = false;

  if (command == "help") return std::vector<std::string>(std::begin(kHelp), std::end(kHelp));
  // An id that fails ParseNumber falls through every later test to the final "cannot run" line.
  if (command == "room" && n == 2 && ParseNumber(words[1], a)) return Describe(sim.Room(a));
  if (command == "chairman" && n == 3 && ParseNumber(words[1], a) &&
      (words[2] == "none" || ParseNumber(words[2], b))) {
    // ParseNumber is skipped for "none", so b is set here; "chairman 6 none" passes kNoMember to
    // SetChairman.
    if (words[2] == "none") b = kNoMember;
    return result(sim.SetChairman(a, b), "chairman of " + words[1] + " is " + IdText(b));
  }
  if ((command == "speak" || command == "right") && n == 3 && ParseNumber(words[1], a) &&
      ToFlag(words[2], flag)) {
    const bool ok = command == "speak" ? sim.SetSpeaking(a, flag) : sim.SetDataRight(a, flag);
    return result(ok, words[1] + (flag ? " holds " : " lost ") +
                          (command == "speak" ? "the speaking right" : "the data-operation right"));
  }
  // No outcome is checked here, so the reply always states the requested lock state.
  if (command == "lock" && n == 3 && ParseNumber(words[1], a) && ToFlag(words[2], flag)) {
    sim.SetConferenceLocked(a, flag);
    return {"conference " + words[1] + (flag ? " locked" : " unlocked")};
  }
  // MINUTES is parsed like an id; the reply counts the terminals that NotifyComingToEnd reports it
  // told.
  if (command == "ending" && n == 3 && ParseNumber(words[1], a) && ParseNumber(words[2], b)) {
    const int told = sim.NotifyComingToEnd(a, b);
    return {"told " + std::to_string(told) + " terminal(s) that " + words[1] + " ends in " +
            words[2] + " minutes"};
  }
  if (command == "end" && (n == 2 || n == 3) && ParseNumber(words[1], a)) {
    long closeMs = 1000;
    if (n == 3) {
      // CLOSE_MS is read as a signed 32-bit value so that -1 can pass. Trailing characters ("10ms"
      // leaves the stream short of its end) or an out-of-range value print the usage line rather
      // than the generic one.
      std::int32_t signedMs = 0;
      std::istringstream ms(words[2]);
      if (!(ms >> signedMs) || !ms.eof()) return {"usage: end CONF [CLOSE_MS]"};
      closeMs = signedMs;
    }
    const int told = sim.EndMeeting(a, milliseconds(closeMs));
    return {"meeting " + words[1] + " over, told " + std::to_string(told) + " terminal(s)"};
  }
  if (command == "kick" && n == 2 && ParseNumber(words[1], a))
    return result(sim.KickMember(a), words[1] + " told it was removed");
  // n >= 3 only checks that a name word exists; the name itself comes from the raw line, so it may
  // contain blanks.
  if (command == "add" && n >= 3 && ParseNumber(words[1], a))
    return result(sim.AddSimulatedMember(a, RestAfter(line, 2)), "simulated member " + words[1]);
  if (command == "remove" && n == 2 && ParseNumber(words[1], a))
    return result(sim.RemoveSimulatedMember(a), "removed " + words[1]);
  // The text after the two ids becomes the first item of the single chat group that ChatItems
  // builds.
  if (command == "chat" && n >= 4 && ParseNumber(words[1], a) && ParseNumber(words[2], b))
    return result(sim.ActAsMember(a, e_msg_chat_message, {ChatItems(RestAfter(line, 3))}, b),
                  words[1] + " chatted to " + words[2]);
  if (command == "rolling" && n >= 3 && ParseNumber(words[1], a)) {
    // The rolling text goes as one group holding a single item; the reply counts the terminals it
    // was sent to.
    const int sent = sim.SendToConference(a, e_msg_rolling_text, {{RestAfter(line, 2)}});
    return {"rolling text to " + std::to_string(sent) + " terminal(s)"};
  }
  // The raw line is echoed as typed, untrimmed.
  return {"cannot run \"" + line + "\" (help lists the commands)"};
}

}  // namespace kivsim
