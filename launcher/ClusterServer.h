// The media server the client is told to use as its cluster server.
#pragma once

#include <ptlib.h>

struct ClusterServer
{
  PString address;   // dotted IPv4 text
  int port = 0;      // the server's media port
  PString zone;      // UTF-8 as the manager sent it

  // The launcher has measured one (address set and port not 0).
  bool IsKnown() const { return !address.IsEmpty() && port != 0; }
};
