// The adapter list of the IP Helper API.
#include "AdapterAddress.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <vector>

PString GetAdapterAddressText()
{
  // First with room for one adapter; when that is too small, again with
  // the size the call asks for.
  ULONG size = sizeof(IP_ADAPTER_INFO);
  std::vector<BYTE> buffer(size);
  DWORD result = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
  if (result == ERROR_BUFFER_OVERFLOW) {
    buffer.resize(size);
    result = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
  }
  if (result != ERROR_SUCCESS)
    return PString();

  PStringArray texts;
  for (const IP_ADAPTER_INFO* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
       adapter != nullptr; adapter = adapter->Next) {
    if (adapter->AddressLength >= 6)
      texts.AppendString(FormatAdapterAddress(adapter->Address));
  }
  return ChooseAdapterAddress(texts);
}
