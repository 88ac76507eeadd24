/*
 * Finds the client's recording folder from its configuration file, lists files by wildcard
 * pattern, and opens an AVI file with the system's Video for Windows reader to get its first video
 * stream's length in frames, frame size and frame rate.
 */
#include "RecordingCheck.h"

#include <windows.h>
#include <vfw.h>

namespace recordingcheck {

std::wstring RecordingFolder(const std::wstring& programFolder)
{
  wchar_t folder[MAX_PATH] = {0};
  ::GetPrivateProfileStringW(L"PARAMS", L"recording_folder", L"", folder, MAX_PATH,
                             (programFolder + L"conference.ini").c_str());
  // An empty setting falls back to the folder recorder beside the program.
  std::wstring out = folder[0] != 0 ? std::wstring(folder) : programFolder + L"recorder";
  if (out.back() != L'\\' && out.back() != L'/')
    out += L'\\';
  return out;
}

std::set<std::wstring> FilesLike(const std::wstring& pattern)
{
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  // The handle is closed when FindNextFileW reports no more files; no match at all leaves the set
  // empty.
  while (search != INVALID_HANDLE_VALUE) {
    names.insert(found.cFileName);
    if (!::FindNextFileW(search, &found)) {
      ::FindClose(search);
      search = INVALID_HANDLE_VALUE;
    }
  }
  return names;
}

std::set<std::wstring> Recordings(const std::wstring& folder)
{
  return FilesLike(folder + L"*.avi");
}

Video ReadVideo(const std::wstring& aviFile)
{
  Video video;
  // Stays -1 when the file, its video stream or the stream's information cannot be read.
  video.frames = -1;
  ::AVIFileInit();
  PAVIFILE file = nullptr;
  if (::AVIFileOpenW(&file, aviFile.c_str(), OF_READ | OF_SHARE_DENY_NONE, nullptr) == 0) {
    PAVISTREAM stream = nullptr;
    if (::AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) == 0) {
      AVISTREAMINFOW info = {};
      if (::AVIStreamInfoW(stream, &info, sizeof info) == 0) {
        video.frames = ::AVIStreamLength(stream);
        video.width = static_cast<int>(info.rcFrame.right - info.rcFrame.left);
        video.height = static_cast<int>(info.rcFrame.bottom - info.rcFrame.top);
        // Rate over scale: 25 over 1 gives 25 frames a second; a zero scale gives 0.
        video.framesPerSecond = info.dwScale != 0 ? double(info.dwRate) / info.dwScale : 0;
      }
      ::AVIStreamRelease(stream);
    }
    ::AVIFileRelease(file);
  }
  ::AVIFileExit();
  return video;
}

}  // namespace recordingcheck
