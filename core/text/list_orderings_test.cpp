#include "core/text/list_orderings.h"

#include <gtest/gtest.h>

#include "base/json/json.h"

namespace velto::text {
namespace {

struct Section {
  std::int32_t ordering = 0;
  std::string name;
};
struct Named {
  std::string name;
};
struct Refund {
  std::string id;
  std::string issued_at;
};

template <class T, class F>
std::string joined(const std::vector<T>& items, F field) {
  std::string out;
  for (const T& item : items) out += (out.empty() ? "" : ", ") + std::string(field(item));
  return out;
}

TEST(ListOrderingsTest, WorkedExamples) {
  std::vector<Section> sections = {{2, "Patio"}, {1, "bar"}, {1, "Bar"}, {-1, "Roof"}};
  sort_floor_sections(sections);
  EXPECT_EQ(joined(sections, [](const Section& s) { return s.name; }), "Roof, Bar, bar, Patio");

  std::vector<Named> waste = {{"apple"}, {"Banana"}, {"avocado"}, {"ÉCLAIR"}, {"eclair"}, {"Apple"}};
  sort_by_folded_name(waste);
  // Folded keys tie for "apple" and "Apple": they keep the order they came in.
  EXPECT_EQ(joined(waste, [](const Named& n) { return n.name; }), "apple, Apple, avocado, Banana, eclair, ÉCLAIR");

  const std::vector<Refund> refunds = {{"r10", "2024-07-15T10:00:00Z"},
                                       {"bad", "not a time"},
                                       {"r12", "2024-07-15T12:00:00Z"},
                                       {"empty", ""},
                                       {"r10b", "2024-07-15T12:00:00+02:00"}};  // the same instant as r10
  std::vector<Refund> till = refunds;
  sort_newest_first(till);
  EXPECT_EQ(joined(till, [](const Refund& r) { return r.id; }), "r12, r10, r10b, bad, empty");
  std::vector<Refund> order = refunds;
  sort_oldest_first(order);
  EXPECT_EQ(joined(order, [](const Refund& r) { return r.id; }), "bad, empty, r10, r10b, r12");

  std::vector<json::Value> rows = {*json::parse(R"({"id":"a","label":"Terrace 2"})"),
                                   *json::parse(R"({"id":"b","label":7})"), *json::parse(R"({"id":"c"})"),
                                   *json::parse(R"({"id":"d","label":"bar 1"})"), *json::parse(R"(["e"])"),
                                   *json::parse(R"({"id":"f","label":"BAR 1"})")};
  sort_floor_table_rows(rows);
  std::string ids;
  for (const json::Value& row : rows) {
    const json::Value* id = row.find("id");
    ids += id != nullptr ? *id->as_string() : std::string("-");
  }
  EXPECT_EQ(ids, "bc-dfa");

  std::vector<std::string> types = {"extra", "size", "milk_type", "coffee_type", "flavour", "Extra"};
  sort_addon_types(types);
  EXPECT_EQ(types, (std::vector<std::string>{"milk_type", "coffee_type", "Extra", "flavour", "size", "extra"}));

  std::vector<Refund> none;
  sort_newest_first(none);
  EXPECT_TRUE(none.empty());
}

TEST(UnicodeTextTest, FoldedKeys) {
  EXPECT_EQ(folded_key("ΟΔΟΣ ΣΑΣ"), "οδος σας");  // final sigma at the end of each word
  EXPECT_EQ(folded_key("İstanbul"), "i̇stanbul");  // full mapping, not the Turkish one
  EXPECT_EQ(folded_key("Straße ÀB"), "straße àb");
  EXPECT_EQ(folded_key("\xff"), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace velto::text
