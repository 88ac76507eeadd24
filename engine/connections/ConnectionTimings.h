// How long the connection manager waits: the read and write limit of every
// connection and exchange, the pauses before a lost connection is dialled
// again, how long leave and logout wait for a thread, how long the file of
// a member who left is waited for, and the monotonic
// clock that the heartbeats are timed by. The defaults are the terminal's
// own; a caller that must see a time-out of many seconds happen in a
// fraction of one (the tests) hands shorter ones to the constructor.
#pragma once

#include <ptlib.h>

#include <cstdint>
#include <functional>

struct ConnectionTimings
{
  // Milliseconds of a clock that never goes back.
  typedef std::function<uint64_t()> Clock;

  // A read or write that takes longer fails (the read time-out counts as
  // a broken connection).
  PTimeInterval ioLimit{15000};
  PTimeInterval managerReconnectDelay{5000};
  PTimeInterval channelReconnectDelay{3000};
  // Leave and logout wait this long for each thread before giving it up.
  PTimeInterval threadStopWait{5000};
  // An idle send thread sleeps until a message is queued, its heartbeat
  // falls due or it is stopped; it looks again at least this often (the
  // link flag is not signalled), and this often only when the clock below
  // is the caller's, whose time says nothing of how long to sleep.
  PTimeInterval idleLook{200};
  // A send thread whose connection is down (manager unreachable, meeting
  // over) sleeps until a new connection is in place or it is stopped, and
  // looks again at least this often.
  PTimeInterval connectionWait{1000};
  // A member who leaves may have the last packets of its file still on
  // their way: the member list and the file travel on different channels.
  // Its unfinished file is kept until no packet of it has come for this
  // long. Far beyond any gap between two packets on a working link: a
  // channel that reads nothing for the I/O limit is taken for broken.
  PTimeInterval leftMemberFileGrace{120000};
  // The heartbeat's clock; empty: the system's steady clock.
  Clock clock;
};
