// What the device, recording and monitoring units of one engine keep beside
// the engine object's own fields: made with the engine, freed before its
// audio manager (the recorder lets go of the voice engine first).
#pragma once

#include <ptlib.h>

#include "MonitorRules.h"

class CDeviceState
{
public:
  // The statistics each reader sees since its own last reading.
  CStatisticsShares shares;

  // The status line's last run (the message processor's alone); unset
  // until the first run, which only starts the clock.
  bool statusStarted = false;
  PTime lastStatusRun;

  // Start, stop and the state query of the recorder, and the voice engine
  // it is given, one at a time.
  PMutex recorderMutex;

  // The camera-control thread's pointer and the calls on it: its creation
  // and end (session mutex held), the commands (client's thread, message
  // processor) and the settings (client's thread).
  PMutex cameraMutex;
};
