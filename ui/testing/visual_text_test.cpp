#include "visual_text.h"

#include <gtest/gtest.h>

namespace velto::ui {
namespace {

// The helper's own cases: Latin alone, Arabic alone, the two in either order, a number and a name in
// isolates, the direction taken past an isolate, and a forced paragraph direction.
TEST(VisualText, ReadsTheLineAsItStandsLeftToRight) {
  struct Case {
    QString logical;
    Qt::LayoutDirection direction;
    QString want;
  };
  const Case cases[] = {
      {"abc", Qt::LayoutDirectionAuto, "abc"},
      {"\u0644\u0628\u0646", Qt::LayoutDirectionAuto, "\u0644\u0628\u0646"},
      {"\u0644\u0628\u0646 abc", Qt::LayoutDirectionAuto, "abc \u0644\u0628\u0646"},
      {"abc \u0644\u0628\u0646", Qt::LayoutDirectionAuto, "abc \u0644\u0628\u0646"},
      {"\u206612\u2069 abc", Qt::LayoutDirectionAuto, "12 abc"},
      // The paragraph takes its direction from the first strong character outside isolates.
      {"\u2068Mona\u2069 \u00B7 \u0645\u0641\u062A\u0648\u062D\u0629", Qt::LayoutDirectionAuto,
       "\u0645\u0641\u062A\u0648\u062D\u0629 \u00B7 Mona"},
      {"\u200F\u2068Mona\u2069", Qt::LayoutDirectionAuto, "Mona"},
      // A sign outside the digits' isolate stands at the right of an Arabic line; inside, before them.
      {"\u0644\u0628\u0646 +\u206615.00\u2069 \u062C.\u0645", Qt::LayoutDirectionAuto,
       "\u062C.\u0645 15.00+ \u0644\u0628\u0646"},
      {"\u0644\u0628\u0646 \u2066+15.00\u2069 \u062C.\u0645", Qt::LayoutDirectionAuto,
       "\u062C.\u0645 +15.00 \u0644\u0628\u0646"},
      // A full stop closing an Arabic sentence stands at its left; the Arabic question mark is a
      // letter of the run.
      {"\u0625\u0632\u0627\u0644\u0629.", Qt::LayoutDirectionAuto, ".\u0625\u0632\u0627\u0644\u0629"},
      {"\u0625\u0632\u0627\u0644\u0629\u061F", Qt::LayoutDirectionAuto, "\u0625\u0632\u0627\u0644\u0629\u061F"},
      // Marks on letters and a ligature keep the word whole.
      {"\u0635\u0646\u0641\u064B\u0627 \u0644\u0627", Qt::LayoutDirectionAuto, "\u0635\u0646\u0641\u064B\u0627 \u0644\u0627"},
      {"abc \u0644\u0628\u0646", Qt::RightToLeft, "\u0644\u0628\u0646 abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visual_text(c.logical, c.direction), c.want)
        << "got \"" << visual_text(c.logical, c.direction).toStdString() << "\" for \"" << c.logical.toStdString() << "\"";
  }
}

}  // namespace
}  // namespace velto::ui
