/*
 * Turns the decimal text items of received bodies into 32-bit numbers and writes them back as
 * text, so an id written by Unsigned reads back through ItemNumber as the same 32-bit value. The
 * connection manager answers the questions about this terminal's own member id and conference
 * state.
 */
#include "HandlerHelpers.h"

#include "KIVProtocol.h"

namespace HandlerHelpers {

int32_t ItemNumber(const PString& item)
{
  // Only the low 32 bits of the parsed value are kept, so "4294967295" reads as -1.
  return static_cast<int32_t>(item.AsUnsigned());
}

uint8_t ItemFlag(const PString& item)
{
  return ItemNumber(item) != 0 ? 1 : 0;
}

void ItemSize(const PString& item, int32_t& width, int32_t& height)
{
  PINDEX x = item.Find('x');
  if (x == P_MAX_INDEX) {
    width = ItemNumber(item);
    height = 0;
    return;
  }
  // For "640x480" the "x" is at index 3, so Left(3) gives width 640 and Mid(4) gives height 480.
  width = ItemNumber(item.Left(x));
  height = ItemNumber(item.Mid(x + 1));
}

bool ParseBody(const CMsgBuf& msg, ParamGroups& groups)
{
  return msg.GetBodyLength() != 0 && CXmlProcessor::Parse(msg.GetBody(), groups);
}

bool ReadGroups(const CMsgBuf& msg, size_t minItems, const char* invalidXmlLine,
                const char* invalidParametersLine, ParamGroups& groups)
{
  if (msg.GetBodyLength() == 0 || !CXmlProcessor::Parse(msg.GetBody(), groups)) {
    PTRACE(2, invalidXmlLine);
    return false;
  }
  if (groups.empty() || groups[0].size() < minItems) {
    PTRACE(2, invalidParametersLine);
    return false;
  }
  return true;
}

PString Unsigned(int value)
{
  // A value of -1 passes through uint32_t first and is written as "4294967295", never as "-1".
  return PString(static_cast<unsigned long>(static_cast<uint32_t>(value)));
}

PString Unsigned(uint32_t value)
{
  return PString(static_cast<unsigned long>(value));
}

PString Signed(int value)
{
  return PString(value);
}

int QueuedResult(const CConnectionMgr& connections, bool queued)
{
  if (queued)
    return e_kiv_ok;
  return connections.IsConferenceConnected() ? e_kiv_refused : e_kiv_not_in_conference;
}

int OwnMemberId(const CConnectionMgr& connections)
{
  return static_cast<int>(connections.GetOwnMemberId());
}

bool HoldsChair(const CConnectionMgr& connections, int chairmanId)
{
  return connections.IsConferenceConnected() && chairmanId == OwnMemberId(connections);
}

bool IsAddressedToMe(const CMsgBuf& msg, const CConnectionMgr& connections)
{
  return msg.extraParam == connections.GetOwnMemberId();
}

}  // namespace HandlerHelpers
