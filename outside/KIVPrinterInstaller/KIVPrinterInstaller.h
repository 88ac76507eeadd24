// KIVPrinterInstaller.dll: installs and removes the virtual printer
// "Vezadar Ororevu4.0" (its driver and its queue).
#pragma once

#ifdef KIVPRINTERINSTALLER_EXPORTS
#define KIVPRINTERINSTALLER_API __declspec(dllexport)
#else
#define KIVPRINTERINSTALLER_API __declspec(dllimport)
#endif

extern "C" {
// `driverFolder` holds the driver's files; not 0 on success.
KIVPRINTERINSTALLER_API int Install(const wchar_t* driverFolder);
KIVPRINTERINSTALLER_API int UnInstall();
}
