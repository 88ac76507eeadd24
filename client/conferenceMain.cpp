// The conference client's program: its application object and crash handler.
#include "ConferenceApp.h"
#include "MiniDumper.h"

static CMiniDumper theDumper(true);
CConferenceApp theApp;
