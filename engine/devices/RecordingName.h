// The name of a new recording: the folder, "\", the local time's year,
// month, day, hour, minute and second in plain decimal without leading
// zeros or separators, ".avi" ("D:\rec\2014115937.avi" for 5 November 2014,
// 09:03:07). A recording never replaces an earlier one: when that name is
// taken (two recordings within one second, or one made earlier with the
// same digits) "-2", "-3", ... goes before ".avi".
#pragma once

#include <functional>

#include <ptlib.h>

struct RecordingTime
{
  int year, month, day, hour, minute, second;
};

// An empty folder is "c:". Empty when every name up to "-999" is taken.
PString RecordingFileName(const PString& folder, const RecordingTime& time,
                          const std::function<bool(const PString&)>& exists);
