// The record of one browse action as it travels between members: 1032 bytes,
// little-endian, relayed by the servers unchanged.
//
//   offset 0  int32   command (navigate, activate, close)
//   offset 4  uint32  page id
//   offset 8  char[1024] URL (sender's ANSI code page), NUL-terminated, rest zero
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum BrowseCommand : int32_t
{
  BROWSE_NAVIGATE = 1,  // the receiver creates the page when it has none
  BROWSE_ACTIVATE = 2,
  BROWSE_CLOSE = 3,
};

constexpr size_t kBrowseActionSize = 1032;
constexpr size_t kBrowseUrlField = 1024;
// Senders put at most this many URL bytes on the wire, then the NUL.
constexpr size_t kBrowseUrlMaxBytes = 1000;

struct BrowseAction
{
  int32_t command = 0;
  uint32_t pageId = 0;
  std::string url;  // bytes in the sender's ANSI code page, without the NUL
};

using BrowseActionBytes = std::array<uint8_t, kBrowseActionSize>;

// The wire form; a URL longer than kBrowseUrlMaxBytes is cut there (callers
// that know the code page cut at a character boundary first, UrlWire.h).
BrowseActionBytes BuildBrowseAction(const BrowseAction& action);

// Reads a record another member sent. Refused: a record that is not exactly
// kBrowseActionSize bytes, and a command other than navigate, activate or
// close. The URL ends at its first NUL and never reaches past the field,
// whether or not the sender terminated it.
bool ParseBrowseAction(const void* data, size_t length, BrowseAction* action);
