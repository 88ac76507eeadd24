// How many pages the test prefix's print handler gives a document: a text
// page holds 60 lines and a form feed starts a new page; a PDF has one
// page per page object ("/Type /Page", not the "/Pages" tree nodes).
// Anything without pages still prints one page, as a printer would.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pagecount {

const uint32_t kTextLinesPerPage = 60;

uint32_t TextPages(const uint8_t* data, size_t size);
uint32_t PdfPages(const uint8_t* data, size_t size);

}  // namespace pagecount
