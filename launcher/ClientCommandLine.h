// The command line of the conference client (conference.exe): the quoted
// program path followed by nineteen options, each " --name value".
//
// Values that come from the servers (names, addresses, port texts,
// passwords, zone) are written as one word: each is cut at its first blank
// and loses its double quotes, and an empty value is written as "" (an
// empty word), so that no value can take the place of the next option or
// add one of its own. The client takes only the first word of a name.
#pragma once

#include <string>

#include <ptlib.h>

#include "ClusterServer.h"
#include "KIVRecords.h"

class CClientCommandLine
{
public:
  // The conference server to join: the record's address, or the host part
  // of the manager address typed at login when the record names the
  // loopback address "127.0.0.1".
  static PString ConferenceServer(const ConferenceRecord& conference,
                                  const PString& managerAddress);

  // The cluster server handed to the client: the best measured media
  // server when one is known, else the conference server with the
  // conference's video port and no zone.
  static ClusterServer ClusterFor(const ConferenceRecord& conference,
                                  const PString& conferenceServer,
                                  const ClusterServer& best);

  // The options in their fixed order, UTF-8 (names as the manager sent them).
  static PString BuildOptions(const ConferenceRecord& conference, int managerUserId,
                              const PString& userName, const PString& managerAddress,
                              const ClusterServer& best);

  // One word of the command line for a value from outside.
  static PString OneWord(const PString& value);

  // "\"<programPath>\"" immediately followed by the options decoded from UTF-8.
  static std::wstring Build(const std::wstring& programPath, const PString& options);
};
