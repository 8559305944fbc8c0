/*
 * Trims a view of the label at both ends and compares the rest with one lower-case constant,
 * copying nothing.
 */
#include "core/menu/size_label.h"

#include <algorithm>
#include <cctype>

namespace velto::menu {

bool is_one_size(std::string_view size_label) {
  constexpr std::string_view one_size = "one_size";
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!size_label.empty() && space(size_label.front())) size_label.remove_prefix(1);
  while (!size_label.empty() && space(size_label.back())) size_label.remove_suffix(1);
  // Only the label's letters are lowered, so the constant must stay lower case.
  return std::ranges::equal(size_label, one_size, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace velto::menu
