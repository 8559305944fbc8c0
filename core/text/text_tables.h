// The text catalog's two constant tables, generated at build time from assets/texts/catalog.tsv
// (cmake/gen_text_tables.cpp): a key's English or Arabic text as a view of static data, or an
// empty view when the table lacks the key (no text is empty). No start-up work, no lock, no
// allocation; keys are compared as exact bytes. Only the look-up (core/text/catalog.h) calls these.
#pragma once

#include <string_view>

namespace velto::text {

std::string_view catalog_text_en(std::string_view key) noexcept;
std::string_view catalog_text_ar(std::string_view key) noexcept;

}  // namespace velto::text
