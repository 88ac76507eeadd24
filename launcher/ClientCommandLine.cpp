/*
 * Builds the conference client's command line from a conference record and the login data.
 * BuildOptions first picks the conference server, then the cluster server from it, then writes
 * each option through AppendOption, so every option starts with its own blank. Build puts the
 * quoted program path in front and turns the UTF-8 options into UTF-16, so the leading blank of
 * the first option is the only separator after the path.
 */
#include "ClientCommandLine.h"

#include <windows.h>

#include <vector>

namespace {

void AppendOption(PString& options, const char* name, const PString& word)
{
  options += " ";
  options += name;
  options += " ";
  options += word;
}

void AppendNumber(PString& options, const char* name, long value)
{
  AppendOption(options, name, PString(value));
}

// Calls MultiByteToWideChar twice: the first call only measures the UTF-16 length, the second
// fills a buffer of that size. Text that cannot be converted gives an empty string rather than a
// partial one.
std::wstring Utf8ToWide(const PString& text)
{
  if (text.IsEmpty())
    return std::wstring();
  int length = MultiByteToWideChar(CP_UTF8, 0, text.GetPointer(), text.GetLength(), nullptr, 0);
  if (length <= 0)
    return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.GetPointer(), text.GetLength(), &wide[0], length);
  return wide;
}

}  // namespace

PString CClientCommandLine::ConferenceServer(const ConferenceRecord& conference,
                                             const PString& managerAddress)
{
  if (conference.serverAddress == "127.0.0.1") {
    PINDEX colon = managerAddress.Find(':');
    return colon == P_MAX_INDEX ? managerAddress : managerAddress.Left(colon);
  }
  return conference.serverAddress;
}

ClusterServer CClientCommandLine::ClusterFor(const ConferenceRecord& conference,
                                             const PString& conferenceServer,
                                             const ClusterServer& best)
{
  if (best.IsKnown())
    return best;
  ClusterServer cluster;
  cluster.address = conferenceServer;
  // A port text that is not a number gives whatever AsInteger makes of it, and that value goes out
  // as --clusterport.
  cluster.port = static_cast<int>(conference.videoPort.AsInteger());
  return cluster;
}

PString CClientCommandLine::OneWord(const PString& value)
{
  PString word;
  for (PINDEX i = 0; i < value.GetLength(); ++i) {
    char c = value[i];
    // Stops at the first blank, even a leading one, so " x" gives an empty word. Quotes are
    // dropped rather than ending the word: `a"b c` becomes `ab`.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
      break;
    if (c != '"')
      word += c;
  }
  if (word.IsEmpty())
    return "\"\"";
  return word;
}

PString CClientCommandLine::BuildOptions(const ConferenceRecord& conference, int managerUserId,
                                         const PString& userName, const PString& managerAddress,
                                         const ClusterServer& best)
{
  const PString server = ConferenceServer(conference, managerAddress);
  const ClusterServer cluster = ClusterFor(conference, server, best);
  // The conference id goes in the high 16 bits and the manager user id in the low ones. Conference
  // 3 and user 7 give 3 << 16 | 7 = 196615.
  const int32_t memberId = static_cast<int32_t>((static_cast<uint32_t>(conference.id) << 16) |
                                                static_cast<uint32_t>(managerUserId));

  PString options;
  AppendNumber(options, "--usrid", memberId);
  AppendOption(options, "--usrname", OneWord(userName));
  AppendOption(options, "--confname", OneWord(conference.name));
  AppendNumber(options, "--roomsz", conference.roomSize);
  AppendOption(options, "--srvip", OneWord(server));
  AppendOption(options, "--sigport", OneWord(conference.signalPort));
  AppendOption(options, "--viport", OneWord(conference.videoPort));
  AppendOption(options, "--viport2", OneWord(conference.videoPort2));
  AppendOption(options, "--auport", OneWord(conference.audioPort));
  AppendOption(options, "--chmpswd", OneWord(conference.chairmanPassword));
  AppendNumber(options, "--acodec", conference.audioCodec);
  AppendNumber(options, "--aec", conference.echoCancellation != 0 ? 1 : 0);
  AppendNumber(options, "--ans", conference.noiseSuppression != 0 ? 1 : 0);
  AppendNumber(options, "--agc", conference.gainControl != 0 ? 1 : 0);
  AppendNumber(options, "--vad", conference.voiceDetection != 0 ? 1 : 0);
  AppendNumber(options, "--clustermode", conference.clusterMode != 0 ? 1 : 0);
  AppendOption(options, "--clusterip", OneWord(cluster.address));
  AppendNumber(options, "--clusterport", cluster.port);
  AppendOption(options, "--clusterzone", OneWord(cluster.zone));
  return options;
}

std::wstring CClientCommandLine::Build(const std::wstring& programPath, const PString& options)
{
  return L"\"" + programPath + L"\"" + Utf8ToWide(options);
}
