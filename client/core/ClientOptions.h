// The client's command line, as the launcher writes it: the program path and
// nineteen options " --name value", every one of them required.
//
// The user and conference names are taken out before the option parser sees
// the text: each is the one word of UTF-8 bytes that follows its option name,
// so a name can never be read as an option or swallow the next one. A value
// written as "" (the launcher's form of an empty value) reads as empty.
#pragma once

#include <ptlib.h>

struct ClientOptions
{
  int memberId = 0;          // --usrid: conference id << 16 | user id
  PString userName;          // --usrname, UTF-8
  PString conferenceName;    // --confname, UTF-8
  int roomSize = 0;          // --roomsz
  PString serverAddress;     // --srvip
  int signalPort = 0;        // --sigport
  int videoPort = 0;         // --viport
  int videoPort2 = 0;        // --viport2
  int audioPort = 0;         // --auport
  PString chairmanPassword;  // --chmpswd (never traced)
  int audioCodec = 0;        // --acodec
  bool echoCancellation = false;   // --aec
  bool noiseSuppression = false;   // --ans
  bool gainControl = false;        // --agc
  bool voiceDetection = false;     // --vad
  bool clusterMode = false;        // --clustermode
  PString clusterAddress;    // --clusterip
  int clusterPort = 0;       // --clusterport
  PString clusterZone;       // --clusterzone, UTF-8

  int ConferenceId() const { return static_cast<int>(static_cast<unsigned>(memberId) >> 16); }
  int UserId() const { return memberId & 0xFFFF; }
};

class CClientOptions
{
public:
  // The option list of the option parser; every option takes a value.
  static const char* const kOptionSpec;

  // Parses the whole command line (program path first), UTF-8. False when
  // an option is missing or the text cannot be parsed; 'error' then names
  // what was wrong (never a value).
  static bool Parse(const PString& commandLine, ClientOptions& options, PString* error = nullptr);

  // Takes the one-word value of "--<name>" out of 'text': returns it and
  // overwrites it in 'text' with letters 'x' (at least one), so the option
  // parser sees a harmless word in its place. Empty when the option is absent.
  static PString TakeWord(PString& text, const char* name);

  // Decimal value of an option (a leading sign and digits; anything else 0),
  // clamped to the int range.
  static int ToInt(const PString& value);
};
