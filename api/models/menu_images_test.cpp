/*
 * Checks how a category's image reference is told apart as a processing or a ready group, and how
 * its stored files survive reading and writing. The tests join shared key fragments into JSON
 * texts and read them through a one-field record, as a field of a reply is read. Some texts are
 * also parsed into a held value first and read from that, because the two routes must choose the
 * same shape. The last test leaves the choice of shape aside and looks at variant sets and single
 * files on their own, then writes a whole reference back.
 */
#include "api/models/menu_images.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "api/models/order_test_fixtures.h"

namespace velto::api {
namespace {

using test::outcome;
using test::parse_or_die;
using ::testing::HasSubstr;

// A category-like holder of an image reference, as the categories reply carries it.
struct Image {
  // The optional takes null as no image, so null is not tried as a shape and does not fail.
  std::optional<AssetGroupRef> image;
  static constexpr std::string_view json_name = "Image";
  template <class = void>
  static constexpr auto json_fields() { return std::make_tuple(json::field<&Image::image>("image")); }
};

// Wraps the value as the `image` field and reads the text in one pass; a failure is handed on
// unchanged so that the tests can compare its message.
json::JsonResult<std::optional<AssetGroupRef>> read_image(std::string_view value) {
  auto r = json::from_json<Image>(R"({"image":)" + std::string(value) + "}");
  if (!r) return std::unexpected(r.error());
  return r->image;
}

// Members without their braces, so that a test can put other keys before or after them and close
// the object itself.
constexpr std::string_view kJob = R"("job_id":"a0a0a0a0-a0a0-4a0a-8a0a-a0a0a0a0a0a0","status":"resizing")";
constexpr std::string_view kGroup = R"("group_id":"b0b0b0b0-b0b0-4b0b-8b0b-b0b0b0b0b0b0","has_alpha":false)";
constexpr std::string_view kNoVariant = "data did not match any variant of untagged enum AssetGroupRef";

TEST(AssetGroupRefTest, TriesProcessingThenReady) {
  auto processing = read_image("{" + std::string(kJob) + "}");
  ASSERT_TRUE(processing.has_value()) << outcome(processing);
  const auto& p = std::get<ProcessingGroupRef>((*processing)->shape);
  EXPECT_TRUE(p.group_id.is_absent());
  EXPECT_EQ(p.status, "resizing");
  // The same job with a null `group_id` still reads as processing, and the null is not folded into
  // absent.
  EXPECT_TRUE(std::get<ProcessingGroupRef>(read_image(R"({"group_id":null,)" + std::string(kJob) + "}").value()->shape)
                  .group_id.is_null());

  // An empty `variants` object is enough for a ready group: it reads as a set with its five slots
  // absent.
  auto ready = read_image("{" + std::string(kGroup) + R"(,"variants":{}})");
  ASSERT_TRUE(ready.has_value()) << outcome(ready);
  const auto& g = std::get<ReadyGroupRef>((*ready)->shape);
  EXPECT_EQ(g.variants, VariantSet{});
  EXPECT_TRUE(g.height.is_absent() && g.label.is_absent() && g.width.is_absent());

  // Both shapes' keys: a well-formed job wins; a job id that is no UUID leaves the ready shape.
  EXPECT_TRUE(std::holds_alternative<ProcessingGroupRef>(
      read_image("{" + std::string(kJob) + "," + std::string(kGroup) + R"(,"variants":{}})").value()->shape));
  // "j" fails as a UUID, so the processing trial ends; the ready trial then skips `job_id` and
  // `status` as unknown keys.
  EXPECT_TRUE(std::holds_alternative<ReadyGroupRef>(
      read_image(R"({"job_id":"j","status":"x",)" + std::string(kGroup) + R"(,"variants":{}})").value()->shape));
  // Array forms: three values for a job, five or six for a ready group.
  EXPECT_TRUE(std::holds_alternative<ProcessingGroupRef>(
      read_image(R"([null,"a0a0a0a0-a0a0-4a0a-8a0a-a0a0a0a0a0a0","queued"])").value()->shape));
  // The second value, true, cannot be a job id, so this array falls through to the ready shape;
  // its last value, [], is an empty variant set.
  EXPECT_TRUE(std::holds_alternative<ReadyGroupRef>(
      read_image(R"(["b0b0b0b0-b0b0-4b0b-8b0b-b0b0b0b0b0b0",true,null,null,[]])").value()->shape));
  // The outer value() is the read, which succeeds; the optional inside it is empty.
  EXPECT_FALSE(read_image("null").value().has_value());

  // A sound JSON value that fits neither shape gives the untagged message, whatever made each
  // trial fail. Broken JSON such as `nul` keeps its syntax error, since the value is read whole
  // before a shape is tried.
  struct Case {
    std::string value;
    std::string_view outcome;
  } cases[] = {
      {R"("logo.png")", kNoVariant},
      {"{" + std::string(kGroup) + R"(,"height":1.5,"variants":{}})", kNoVariant},
      {"{" + std::string(kGroup) + R"(,"variants":null})", kNoVariant},
      {"{" + std::string(kGroup) + R"(,"variants":{"full":{},"full":{}}})", kNoVariant},
      {"{" + std::string(kGroup) + R"(,"variants":[null,null,null,null,null,null]})", kNoVariant},
      {"nul", "expected ident"},
  };
  for (const Case& c : cases) EXPECT_THAT(outcome(read_image(c.value)), HasSubstr(c.outcome)) << c.value;

  // A variant given twice, the second one sound: no shape, from the text or from its parsed value.
  const std::string twice = "{" + std::string(kGroup) +
                            R"(,"variants":{"full":null,"full":{"bytes":1,"content_hash":"h","url":"u"}}})";
  EXPECT_THAT(outcome(read_image(twice)), HasSubstr(kNoVariant));
  EXPECT_EQ(outcome(json::from_value<Image>(parse_or_die(R"({"image":)" + twice + "}"))), kNoVariant);
  // Cutting the 12 characters `null,"full":` leaves `full` given once, and the same text now
  // reads: the repeat alone made it fail.
  EXPECT_TRUE(read_image(twice.substr(0, twice.find("null,")) + twice.substr(twice.find("null,") + 12)).has_value());
}

// An unknown empty key is skipped as any unknown key is, also after a shape's last field; a known
// key given again is still a repeat that fails the shape.
TEST(AssetGroupRefTest, AnEmptyKeyIsSkippedLikeAnyUnknownKey) {
  struct Case {
    std::string value;
    // Position in the variant: 0 is the processing group, 1 the ready group.
    std::optional<std::size_t> shape;  // none: no shape reads
  } cases[] = {
      {R"({"url":"x","":0})", std::nullopt},
      {"{" + std::string(kJob) + R"(,"":0})", 0},
      {R"({"":0,)" + std::string(kJob) + "}", 0},
      {"{" + std::string(kJob) + R"(,"":0,"":1})", 0},
      {"{" + std::string(kGroup) + R"(,"variants":{"tile":null,"":0},"width":3,"":0})", 1},
      {"{" + std::string(kJob) + R"(,"":0,"status":"done"})", std::nullopt},
      {"{" + std::string(kGroup) + R"(,"variants":{},"width":3,"":0,"width":4})", std::nullopt},
  };
  // The second route to the same record: the text becomes a held value first, and the fields are
  // read from that.
  auto from_parsed = [](const std::string& value) -> json::JsonResult<std::optional<AssetGroupRef>> {
    auto r = json::from_value<Image>(parse_or_die(R"({"image":)" + value + "}"));
    if (!r) return std::unexpected(r.error());
    return r->image;
  };
  for (const Case& c : cases) {
    for (const auto& got : {read_image(c.value), from_parsed(c.value)}) {
      if (!c.shape) {
        EXPECT_THAT(outcome(got), HasSubstr(kNoVariant)) << c.value;
        continue;
      }
      // Both levels are checked because the next line dereferences the result and then the
      // optional.
      ASSERT_TRUE(got.has_value() && got->has_value()) << c.value << ": " << outcome(got);
      EXPECT_EQ((*got)->shape.index(), *c.shape) << c.value;
    }
  }
}

TEST(AssetGroupRefTest, VariantsReadAndWriteTheirThreeStates) {
  // A set from a held value: object or up to five values in slot order.
  auto set = json::from_value<VariantSet>(parse_or_die(
      R"({"thumb":null,"full":{"bytes":-1,"content_hash":"h","url":"u","width":640},"Full":5})"));
  ASSERT_TRUE(set.has_value()) << outcome(set);
  EXPECT_TRUE(set->thumb.is_null());
  EXPECT_TRUE(set->animation.is_absent());
  // Sizes are signed, so -1 is taken as sent. Keys match by case: `Full` is an unknown key, and
  // its 5 is skipped without being read as a file.
  EXPECT_EQ(set->full.value().bytes, -1);
  EXPECT_EQ(set->full.value().width, json::Maybe<std::int32_t>(640));
  auto two = json::from_value<VariantSet>(parse_or_die(R"([null,{"bytes":1,"content_hash":"h","url":"u"}])"));
  ASSERT_TRUE(two.has_value()) << outcome(two);
  EXPECT_TRUE(two->animation.is_null());
  EXPECT_EQ(two->full.value().url, "u");
  EXPECT_TRUE(two->original.is_absent() && two->tile.is_absent());
  EXPECT_EQ(outcome(json::from_value<VariantSet>(parse_or_die("[null,null,null,null,null,null]"))),
            "invalid length 6, expected 5 elements in sequence");
  EXPECT_EQ(outcome(json::from_value<VariantSet>(parse_or_die("null"))), "invalid type: null, expected struct VariantSet");
  // Two values are given but the message says 3: `height` at position 2 may be missing, so the
  // first value that is truly lacking is `url` at position 3.
  EXPECT_EQ(outcome(json::from_value<VariantSet>(parse_or_die(R"({"full":[1,"h"]})"))),
            "invalid length 3, expected struct VariantRef with 5 elements");
  // The number is 2^63, one more than a signed 64-bit integer holds.
  EXPECT_THAT(outcome(json::from_value<VariantRef>(parse_or_die(R"([9223372036854775808,"h",null,"u"])"))),
              HasSubstr("expected i64"));

  // Each text must come back byte for byte: a null slot stays null, and absent slots are not
  // written.
  for (std::string_view text : {R"({"thumb":null})", "{}", R"({"full":{"bytes":1,"content_hash":"h","url":"u"}})"}) {
    auto s = json::from_value<VariantSet>(parse_or_die(text));
    ASSERT_TRUE(s.has_value()) << outcome(s);
    EXPECT_EQ(json::to_json(*s), text);
  }
  // `height` is null and `width` absent, so the text holds `"height":null` and no `width` key;
  // reading it back must restore the same difference.
  VariantRef ref{10, "h", json::Maybe<std::int32_t>::null(), "u", {}};
  EXPECT_EQ(json::to_json(std::optional<VariantRef>(ref)), R"({"bytes":10,"content_hash":"h","height":null,"url":"u"})");
  EXPECT_EQ(json::to_json(std::optional<VariantRef>()), "null");
  EXPECT_EQ(json::from_value<VariantRef>(parse_or_die(json::to_json(ref))).value(), ref);

  // A whole image reference writes as its shape and reads back equal.
  auto ready = read_image("{" + std::string(kGroup) + R"(,"label":null,"variants":{"thumb":null}})");
  ASSERT_TRUE(ready.has_value()) << outcome(ready);
  // The first star opens the result, the second the optional. The shape's members are written
  // directly, with no wrapper or tag, so reading has to find the shape again by trial.
  const std::string written = json::to_json(**ready);
  EXPECT_EQ(written, R"({"group_id":"b0b0b0b0-b0b0-4b0b-8b0b-b0b0b0b0b0b0","has_alpha":false,"label":null,)"
                     R"("variants":{"thumb":null}})");
  EXPECT_EQ(read_image(written).value(), *ready);
}

}  // namespace
}  // namespace velto::api
