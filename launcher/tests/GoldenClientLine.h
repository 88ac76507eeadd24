// The conference client's command line as documented, written by the tests
// themselves: the quoted program path, then the nineteen options in their
// fixed order, each "--name value" after one blank. A test gives the values
// it expects; the format lives here once. Beside it, the conference server
// the tests' conferences are on, whose address and ports the line carries.
#pragma once

#include <initializer_list>
#include <string>

#include "KIVRecords.h"

namespace ridtest {

// A conference as the manager's list gives it, on the tests' conference
// server (srvip 10.0.0.5, sigport 20002, viport 20003, viport2 20013,
// auport 20004).
inline ConferenceRecord ConferenceOnTestServer(int id, const char* utf8Name)
{
  ConferenceRecord c;
  c.id = id;
  c.name = utf8Name;
  c.serverAddress = "10.0.0.5";
  c.signalPort = "20002";
  c.videoPort = "20003";
  c.videoPort2 = "20013";
  c.audioPort = "20004";
  return c;
}

struct ClientLineValues
{
  std::wstring usrid, usrname, confname, roomsz, srvip, sigport, viport, viport2, auport, chmpswd,
      acodec, aec, ans, agc, vad, clustermode, clusterip, clusterport, clusterzone;
};

inline std::wstring GoldenClientLine(const std::wstring& program, const ClientLineValues& v)
{
  struct Option { const wchar_t* name; const std::wstring& value; };
  const std::initializer_list<Option> options = {
      {L"usrid", v.usrid},       {L"usrname", v.usrname},       {L"confname", v.confname},
      {L"roomsz", v.roomsz},     {L"srvip", v.srvip},           {L"sigport", v.sigport},
      {L"viport", v.viport},     {L"viport2", v.viport2},       {L"auport", v.auport},
      {L"chmpswd", v.chmpswd},   {L"acodec", v.acodec},         {L"aec", v.aec},
      {L"ans", v.ans},           {L"agc", v.agc},               {L"vad", v.vad},
      {L"clustermode", v.clustermode}, {L"clusterip", v.clusterip}, {L"clusterport", v.clusterport},
      {L"clusterzone", v.clusterzone}};
  std::wstring line = L"\"" + program + L"\"";
  for (const Option& option : options)
    line += std::wstring(L" --") + option.name + L" " + option.value;
  return line;
}

}  // namespace ridtest
