#include "ClientOptions.h"

#include <climits>

#include <ptlib/args.h>

const char* const CClientOptions::kOptionSpec =
    "-usrid:-usrname:-confname:-roomsz:-srvip:-sigport:-viport:-viport2:-auport:"
    "-chmpswd:-acodec:-aec:-ans:-agc:-vad:-clustermode:-clusterip:-clusterport:-clusterzone:";

namespace {

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The launcher writes an empty value as a pair of double quotes.
PString Unquoted(const PString& value)
{
  return value == "\"\"" ? PString() : value;
}

// Where the options begin: after the program path, which may be quoted and
// may hold blanks (and even text that looks like an option).
PINDEX OptionsStart(const PString& text)
{
  PINDEX i = 0;
  const PINDEX n = text.GetLength();
  while (i < n && IsBlank(text[i]))
    ++i;
  if (i < n && text[i] == '"') {
    ++i;
    while (i < n && text[i] != '"')
      ++i;
    if (i < n)
      ++i;
  }
  while (i < n && !IsBlank(text[i]))
    ++i;
  return i;
}

}  // namespace

PString CClientOptions::TakeWord(PString& text, const char* name)
{
  const PString option = PString("--") + name;
  const PINDEX n = text.GetLength();
  PINDEX at = OptionsStart(text);
  // The option as a word of its own: a blank before it and a blank (or the
  // end) after it.
  for (;;) {
    const PINDEX found = text.Find(static_cast<const char*>(option), at);
    if (found == P_MAX_INDEX)
      return PString();
    const PINDEX after = found + option.GetLength();
    if (found > 0 && IsBlank(text[found - 1]) && (after >= n || IsBlank(text[after]))) {
      at = after;
      break;
    }
    at = found + 1;
  }
  // The value starts after the first blank that follows the name and ends
  // before the next blank.
  if (at >= n) {
    text += " x";
    return PString();
  }
  const PINDEX begin = at + 1;
  PINDEX end = begin;
  while (end < n && !IsBlank(text[end]))
    ++end;
  const PString value = text.Mid(begin, end - begin);
  PString mask;
  for (PINDEX i = begin; i < end; ++i)
    mask += 'x';
  if (mask.IsEmpty())
    mask = "x";
  text = text.Left(begin) + mask + text.Mid(end);
  return Unquoted(value);
}

int CClientOptions::ToInt(const PString& value)
{
  const PINDEX n = value.GetLength();
  PINDEX i = 0;
  bool negative = false;
  if (i < n && (value[i] == '-' || value[i] == '+'))
    negative = value[i++] == '-';
  long long number = 0;
  for (; i < n && value[i] >= '0' && value[i] <= '9'; ++i) {
    number = number * 10 + (value[i] - '0');
    if (number > static_cast<long long>(UINT_MAX))
      number = static_cast<long long>(UINT_MAX) + 1;
  }
  if (negative)
    number = -number;
  // Ids travel as unsigned 32-bit numbers: 4294967295 is -1.
  if (number > INT_MAX && number <= static_cast<long long>(UINT_MAX))
    return static_cast<int>(static_cast<unsigned>(number));
  if (number > INT_MAX)
    return INT_MAX;
  if (number < INT_MIN)
    return INT_MIN;
  return static_cast<int>(number);
}

bool CClientOptions::Parse(const PString& commandLine, ClientOptions& options, PString* error)
{
  PString text = commandLine;
  const PString userName = TakeWord(text, "usrname");
  const PString conferenceName = TakeWord(text, "confname");

  PStringArray words = PArgList::SplitCommandLine(text);
  // A value left empty at the very end of the line ("--clusterzone ").
  if (words.GetSize() > 1) {
    const PString& last = words[words.GetSize() - 1];
    if (last.GetLength() > 2 && last[0] == '-' && last[1] == '-')
      words.AppendString(PString());
  }
  PArgList args;
  args.SetArgs(words);
  if (!args.Parse(kOptionSpec)) {
    if (error != nullptr)
      *error = args.GetParseError();
    return false;
  }
  const PStringArray missing = args.GetMissingOptions();
  if (missing.GetSize() > 0) {
    if (error != nullptr)
      *error = "missing option --" + missing[0];
    return false;
  }

  auto str = [&args](const char* name) { return Unquoted(args.GetOptionString(name)); };
  auto num = [&str](const char* name) { return ToInt(str(name)); };
  options.memberId = num("usrid");
  options.userName = userName;
  options.conferenceName = conferenceName;
  options.roomSize = num("roomsz");
  options.serverAddress = str("srvip");
  options.signalPort = num("sigport");
  options.videoPort = num("viport");
  options.videoPort2 = num("viport2");
  options.audioPort = num("auport");
  options.chairmanPassword = str("chmpswd");
  options.audioCodec = num("acodec");
  options.echoCancellation = num("aec") != 0;
  options.noiseSuppression = num("ans") != 0;
  options.gainControl = num("agc") != 0;
  options.voiceDetection = num("vad") != 0;
  options.clusterMode = num("clustermode") != 0;
  options.clusterAddress = str("clusterip");
  options.clusterPort = num("clusterport");
  options.clusterZone = str("clusterzone");
  return true;
}
