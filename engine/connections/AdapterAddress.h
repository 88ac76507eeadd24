// The local network adapter's hardware address, as the manager login sends
// it. On Windows the IP Helper API lists the adapters (win/); other builds
// have no adapter list and send an empty text.
#pragma once

#include <ptlib.h>

// Six address bytes as "%02x-%02x-%02x-%02x-%02x-%02x" (17 characters).
PString FormatAdapterAddress(const BYTE address[6]);

// Of several adapters' texts, the one that is sent: the smallest under the
// string comparison, so that the same machine sends the same text at every
// login. Empty for an empty list.
PString ChooseAdapterAddress(const PStringArray& texts);

// The address text of the local adapter; empty when the adapter list
// cannot be read.
PString GetAdapterAddressText();
