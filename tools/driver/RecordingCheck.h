// Reads back a conference recording the client wrote: the AVI files of its
// recording folder, and the frames of a file's video stream as the system's
// own AVI reader counts them.
#pragma once

#include <set>
#include <string>

namespace recordingcheck {

// The recording folder of the client installed in programFolder (ends with
// '\'): its configuration's "recording_folder", else the default beside
// the program. Ends with '\'.
std::wstring RecordingFolder(const std::wstring& programFolder);
// The names of the files that match a pattern with wildcards.
std::set<std::wstring> FilesLike(const std::wstring& pattern);

// The names of the AVI files in the folder.
std::set<std::wstring> Recordings(const std::wstring& folder);

struct Video
{
  long frames = 0;            // -1: the file or its video stream cannot be read
  int width = 0, height = 0;
  double framesPerSecond = 0;
};
Video ReadVideo(const std::wstring& aviFile);

}  // namespace recordingcheck
