/*
 * Builds, once, the table of creation and destruction exports of the data-activity module
 * libraries. Each pair holds that library's functions when its KIV_HAVE_ flag is defined, and null
 * pointers otherwise.
 */
#include "ModuleFactories.h"

// Each KIV_HAVE_<LIBRARY> is defined by the build when that library is
// linked into the engine.
#if defined(KIV_HAVE_DESKCAST)
#include "AppShare.h"
#endif
#if defined(KIV_HAVE_PARCELLO)
#include "FileShare.h"
#endif
#if defined(KIV_HAVE_TALLYRA)
#include "Vote.h"
#endif
#if defined(KIV_HAVE_MOVIRO)
#include "moviro.h"
#endif

// The whiteboard's and the shared browser's exports, as those libraries
// export them.
#if defined(KIV_HAVE_PLAX)
extern "C" __declspec(dllimport) CWhiteboard* KIV_CreateWhiteboard();
extern "C" __declspec(dllimport) void KIV_DestoryWhiteboard(CWhiteboard* whiteboard);
#endif
#if defined(KIV_HAVE_BROVIX)
extern "C" __declspec(dllimport) CWebShare* KIV_CreateWebShare();
extern "C" __declspec(dllimport) void KIV_DestoryWebShare(CWebShare* webShare);
#endif

const ModuleFactories& LinkedModuleFactories()
{
  // Aggregate initialisation is positional, so the six pairs must follow the field order of
  // ModuleFactories, from the whiteboard first to the media player last. The local static is built
  // on the first call, and C++11 makes that initialisation thread-safe.
  static const ModuleFactories factories = {
#if defined(KIV_HAVE_PLAX)
    &KIV_CreateWhiteboard, &KIV_DestoryWhiteboard,
#else
    nullptr, nullptr,
#endif
#if defined(KIV_HAVE_BROVIX)
    &KIV_CreateWebShare, &KIV_DestoryWebShare,
#else
    nullptr, nullptr,
#endif
#if defined(KIV_HAVE_DESKCAST)
    &KIV_CreateAppSharer, &KIV_DestoryAppSharer,
#else
    nullptr, nullptr,
#endif
#if defined(KIV_HAVE_PARCELLO)
    &KIV_CreateFileShare, &KIV_DestoryFileShare,
#else
    nullptr, nullptr,
#endif
#if defined(KIV_HAVE_TALLYRA)
    &KIV_CreateVote, &KIV_DestoryVote,
#else
    nullptr, nullptr,
#endif
#if defined(KIV_HAVE_MOVIRO)
    &KIV_CreateFFPlayer, &KIV_DestoryFFPlayer,
#else
    nullptr, nullptr,
#endif
  };
  // Every call returns the same table.
  return factories;
}
