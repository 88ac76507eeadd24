// The lead-byte test of the system's ANSI code page, the one the file system
// reads narrow names in.
#include "FileTransferWire.h"

#include <windows.h>

bool CFileTransferWire::IsSystemLeadByte(unsigned char byte)
{
  return ::IsDBCSLeadByte(byte) != FALSE;
}
