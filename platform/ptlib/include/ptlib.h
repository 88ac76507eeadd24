// The portable tools layer: strings, configuration, threads, locks, time,
// channels and sockets, files, command-line arguments, the process object
// and tracing. Free of system headers.
#ifndef PTLIB_H
#define PTLIB_H

#include <ptlib/object.h>
#include <ptlib/pstring.h>
#include <ptlib/timeint.h>
#include <ptlib/mutex.h>
#include <ptlib/thread.h>
#include <ptlib/trace.h>
#include <ptlib/config.h>
#include <ptlib/channel.h>
#include <ptlib/sockets.h>
#include <ptlib/file.h>
#include <ptlib/args.h>
#include <ptlib/process.h>

#endif
