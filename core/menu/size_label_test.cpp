/*
 * Runs a table of labels through is_one_size and prints the label of a row that fails.
 */
#include "core/menu/size_label.h"

#include <gtest/gtest.h>

namespace velto::menu {
namespace {

// An inner space, an extra letter or a leading underscore makes a label differ.
TEST(SizeLabelTest, OneSizeIgnoresCaseAndSurroundingSpace) {
  const struct {
    const char* label;
    bool one_size;
  } cases[] = {
      {"one_size", true}, {" ONE_SIZE\t", true}, {"One_Size", true}, {"one size", false},
      {"one_sizes", false}, {"", false},        {"Large", false},    {"_one_size", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_one_size(c.label), c.one_size) << '"' << c.label << '"';
}

}  // namespace
}  // namespace velto::menu
