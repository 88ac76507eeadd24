#include "AdapterAddress.h"

PString FormatAdapterAddress(const BYTE address[6])
{
  return psprintf("%02x-%02x-%02x-%02x-%02x-%02x", address[0], address[1], address[2],
                  address[3], address[4], address[5]);
}

PString ChooseAdapterAddress(const PStringArray& texts)
{
  PString chosen;
  for (PINDEX i = 0; i < texts.GetSize(); ++i)
    if (i == 0 || texts[i] < chosen)
      chosen = texts[i];
  return chosen;
}

#ifndef _WIN32
// Without the IP Helper API there is no adapter list to read.
PString GetAdapterAddressText()
{
  return PString();
}
#endif
