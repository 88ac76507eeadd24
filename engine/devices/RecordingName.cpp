/*
 * Builds a new recording's path from the folder and time, adding a numeric suffix until `exists`
 * rejects the name.
 */
#include "RecordingName.h"

PString RecordingFileName(const PString& folder, const RecordingTime& t,
                          const std::function<bool(const PString&)>& exists)
{
  // The fallback keeps base non-empty, so reading its last character is valid.
  PString base = folder.IsEmpty() ? PString("c:") : folder;
  const char last = base[base.GetLength() - 1];
  if (last != '\\' && last != '/')
    base += "\\";
  base += PString(t.year) + PString(t.month) + PString(t.day) + PString(t.hour) +
          PString(t.minute) + PString(t.second);
  PString name = base + ".avi";
  // The first clash gives "-2".
  for (int suffix = 2; exists(name); ++suffix) {
    if (suffix > 999)
      return PString();
    name = base + "-" + PString(suffix) + ".avi";
  }
  return name;
}
