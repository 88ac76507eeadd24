// The exports of moviro.dll, the shared media-playback library.
//
// The library reads two environment variables when an object is created:
//   MOVIRO_MEDIA        an uncompressed AVI file to play (looped); without
//                       it, or when it cannot be played, the window shows a
//                       moving test picture;
//   MOVIRO_FAIL_CREATE  "1" makes KIV_CreateFFPlayer return null, as when the
//                       player cannot be made on a user's machine.
#pragma once

#include "FFplay.h"

#ifdef MOVIRO_BUILD
#define MOVIRO_API __declspec(dllexport)
#else
#define MOVIRO_API __declspec(dllimport)
#endif

extern "C" {

// A new playback object, or null. Its window belongs to the calling thread,
// which must run a message loop; the window starts hidden.
MOVIRO_API CFFplay* KIV_CreateFFPlayer();

// Destroys an object of KIV_CreateFFPlayer, on the thread that created it.
// A null pointer does nothing.
MOVIRO_API void KIV_DestoryFFPlayer(CFFplay* player);

}
