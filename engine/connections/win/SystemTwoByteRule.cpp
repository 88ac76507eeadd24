// The two-byte rule of the system's ANSI code page, the one the file system
// reads narrow names in.
#include "FileTransferWire.h"

#include <windows.h>

bool CFileTransferWire::IsSystemPair(unsigned char lead, unsigned char next)
{
  if (next == 0 || !::IsDBCSLeadByte(lead))
    return false;
  // Only a pair the code page has is one character; a stray lead byte
  // leaves the byte after it to be read on its own.
  const char pair[2] = { static_cast<char>(lead), static_cast<char>(next) };
  wchar_t wide[2];
  return ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, wide, 2) == 1;
}
