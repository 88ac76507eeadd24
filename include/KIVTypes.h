// Small types shared by the interfaces that cross deliverables.
//
// The interface headers stay free of <windows.h> so that the engine's
// platform-neutral units build natively; a window handle crosses them as an
// opaque pointer-sized value.
#pragma once

// A window handle (HWND). An HWND converts to it implicitly; the receiver
// casts it back (static_cast<HWND>). KIVRecords.h declares the same type.
typedef void* KIVWindowHandle;
