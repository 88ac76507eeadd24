#include "PageCount.h"

#include <cstring>

namespace pagecount {

uint32_t TextPages(const uint8_t* data, size_t size)
{
  uint32_t pages = 1;
  uint32_t lines = 0;   // lines begun on the current page
  bool lineOpen = false;
  for (size_t i = 0; i < size; ++i)
  {
    const uint8_t c = data[i];
    if (c == '\f')
    {
      ++pages;
      lines = 0;
      lineOpen = false;
      continue;
    }
    if (!lineOpen)
    {
      if (lines == kTextLinesPerPage)
      {
        ++pages;
        lines = 0;
      }
      ++lines;
      lineOpen = true;
    }
    if (c == '\n')
      lineOpen = false;
  }
  return pages;
}

namespace {

bool IsPdfSpace(uint8_t c)
{
  return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0;
}

bool IsNameEnd(uint8_t c)
{
  return IsPdfSpace(c) || c == '/' || c == '>' || c == '<' || c == '[' || c == ']' || c == '(' || c == ')';
}

}  // namespace

uint32_t PdfPages(const uint8_t* data, size_t size)
{
  static const char kType[] = "/Type";
  static const char kPage[] = "/Page";
  const size_t typeLength = sizeof(kType) - 1, pageLength = sizeof(kPage) - 1;
  uint32_t pages = 0;
  size_t i = 0;
  while (i + typeLength <= size)
  {
    if (std::memcmp(data + i, kType, typeLength) != 0)
    {
      ++i;
      continue;
    }
    size_t j = i + typeLength;
    while (j < size && IsPdfSpace(data[j]))
      ++j;
    if (j + pageLength <= size && std::memcmp(data + j, kPage, pageLength) == 0 &&
        (j + pageLength == size || IsNameEnd(data[j + pageLength])))
      ++pages;
    i = j;
  }
  return pages ? pages : 1;
}

}  // namespace pagecount
