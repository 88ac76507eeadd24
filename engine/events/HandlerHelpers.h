// Helpers the event handlers and the conference requests share: reading the
// items of a received body, writing the items of a request, and telling
// whether a message or a role concerns this terminal.
//
// Numbers travel as decimal text. Ids and counts are written and read as
// unsigned 32-bit numbers (an id of -1 as 4294967295), the few signed fields
// as signed text; both read back to the same 32-bit value.
#pragma once

#include <cstdint>

#include <ptlib.h>

#include "ConnectionMgr.h"
#include "MsgWrapper.h"
#include "XmlProcessor.h"

namespace HandlerHelpers {

// --- Reading -----------------------------------------------------------------

// A number item. Text that is not a number reads as 0.
int32_t ItemNumber(const PString& item);

// A flag item: 1 for any number other than 0.
uint8_t ItemFlag(const PString& item);

// A size item "<width>x<height>", split at its first "x"; without an "x"
// the whole text is the width and the height is 0.
void ItemSize(const PString& item, int32_t& width, int32_t& height);

// The parameter groups of a body; false for an empty body or one that does
// not parse.
bool ParseBody(const CMsgBuf& msg, ParamGroups& groups);

// Parses the body and checks that group 0 has at least minItems items
// ("g0 >= n"); otherwise writes the handler's line and answers false.
bool ReadGroups(const CMsgBuf& msg, size_t minItems, const char* invalidXmlLine,
                const char* invalidParametersLine, ParamGroups& groups);

// --- Writing -----------------------------------------------------------------

PString Unsigned(int value);
PString Unsigned(uint32_t value);
PString Signed(int value);

// What a request answers once its message went to the queue, or did not:
// 0 when queued; otherwise 18 when the conference is gone, 1 when it is not.
int QueuedResult(const CConnectionMgr& connections, bool queued);

// --- This terminal -----------------------------------------------------------

int OwnMemberId(const CConnectionMgr& connections);

// This terminal holds the chair: in a conference, and the chairman id is
// its own member id.
bool HoldsChair(const CConnectionMgr& connections, int chairmanId);

// A message that names its target member in the envelope's extra parameter
// is for this terminal only when it names the own member id.
bool IsAddressedToMe(const CMsgBuf& msg, const CConnectionMgr& connections);

}  // namespace HandlerHelpers
