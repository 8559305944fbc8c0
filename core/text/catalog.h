// The text catalog: English and Arabic texts by key.
//
// catalog_lookup gives the Arabic text when the locale's language is "ar" and the Arabic table
// has the key, else the English text, else the key itself.
//
// Small version: the tables hold only the realtime alert titles ("notif.*"); the full tables,
// plural categories and placeholders arrive with the text catalog itself.
#pragma once

#include <string>
#include <string_view>

namespace velto::text {

std::string catalog_lookup(std::string_view locale, std::string_view key);

}  // namespace velto::text
