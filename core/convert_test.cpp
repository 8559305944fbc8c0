/*
 * Checks both conversions: the error keeps the JSON failure's own text behind its prefix, and the
 * zone look-up takes exact names only.
 */
#include "core/convert.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(ConvertTest, JsonFailureBecomesAnInternalError) {
  auto r = json::parse("{");
  ASSERT_FALSE(r);
  const VeltoError e = error_from_json_failure(r.error());
  EXPECT_EQ(e.kind, ErrorKind::internal);
  EXPECT_TRUE(e.detail.starts_with("json: ")) << e.detail;
  EXPECT_TRUE(e.detail.ends_with(r.error().display())) << e.detail;
}

TEST(ConvertTest, TimezoneFieldNamesAKnownZoneExactly) {
  struct Case {
    const char* json;
    const char* zone;  // null: none
  };
  // The lower-case name and the one with a leading space show that names are neither case-folded
  // nor trimmed; the array and null cases show that a value that is not an object is accepted and
  // gives none.
  const Case cases[] = {{R"({"timezone":"Africa/Cairo"})", "Africa/Cairo"},
                        {R"({"timezone":"Egypt","x":1})", "Egypt"},
                        {R"({"timezone":""})", nullptr},
                        {R"({"timezone":5})", nullptr},
                        {R"({"timezone":"Mars/Olympus"})", nullptr},
                        {R"({"timezone":"africa/cairo"})", nullptr},
                        {R"({"timezone":" Africa/Cairo"})", nullptr},
                        {R"({"tz":"Africa/Cairo"})", nullptr},
                        {R"(["Africa/Cairo"])", nullptr},
                        {"null", nullptr}};
  for (const auto& c : cases) {
    auto zone = json_timezone_field(json::parse(c.json).value());
    if (c.zone == nullptr) {
      EXPECT_FALSE(zone) << c.json;
    } else {
      ASSERT_TRUE(zone) << c.json;
      // "Egypt" is an alias in the zone database, and the zone must keep the name it was asked
      // for.
      EXPECT_EQ(zone->name(), c.zone);
    }
  }
}

}  // namespace
}  // namespace velto
