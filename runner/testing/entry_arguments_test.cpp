#include "entry_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto::runner {
namespace {

TEST(EntryArgumentsTest, KeepEveryArgumentInItsPlaceAndDropOnlyTheProgramName) {
  struct Case {
    std::vector<const char*> argv;
    QStringList expected;
  };
  const Case cases[] = {
      {{"velto"}, {}},
      {{"velto", "a", "b c"}, {"a", "b c"}},
      {{"velto", "", "-platform", "offscreen"}, {"", "-platform", "offscreen"}},
      {{"velto", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"}, {QString::fromUtf8("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7")}},
      // Invalid UTF-8 (a lone continuation byte, a cut sequence, an overlong form) keeps its place as "".
      {{"velto", "a", "\x80", "b\xd9", "\xc0\xaf", "c"}, {"a", "", "", "", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entry_arguments(int(c.argv.size()), c.argv.data()), c.expected) << c.argv.size() << " argument(s)";
  }
}

}  // namespace
}  // namespace velto::runner
