// The two exports of kivprotocol.dll. The launcher and the client create
// their engine here; the engine lives until the process ends.
#include <new>

#include "KIVProtocolImpl.h"

extern "C" {

KIVPROTOCOL_API CKIVProtocol* CreateKIVProtocol(PConfig* config)
{
  // Nothing may be thrown across the export: a failed allocation of the
  // engine or of one of its parts is reported as null.
  try {
    return new CKIVProtocolImpl(config);
  }
  catch (const std::bad_alloc&) {
    return nullptr;
  }
}

KIVPROTOCOL_API void DestoryKIVProtocol(CKIVProtocol* protocol)
{
  delete protocol;
}

}
