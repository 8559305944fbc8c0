#include "core/text/catalog.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/locale.h"
#include "core/text/text_tables.h"
#include "testing/test_data.h"

namespace velto::text {
namespace {

// ---- the data file and the fixtures extracted from the key lists ----

// Rows of a tab-separated file after its header.
std::vector<std::vector<std::string>> read_rows(const char* relative) {
  const std::string text = testing::read_test_file(testing::test_data_path(relative));
  EXPECT_FALSE(text.empty()) << "missing " << relative;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == '\t') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

struct DataRow {
  std::string en, ar, source;
};

std::map<std::string, DataRow> data_file() {
  std::map<std::string, DataRow> rows;
  for (const auto& f : read_rows("assets/texts/catalog.tsv")) {
    if (f.size() != 4) continue;  // the generator refuses such a file
    rows[f[0]] = {testing::unescape_tsv_field(f[1]), testing::unescape_tsv_field(f[2]), f[3]};
  }
  return rows;
}

struct ListedKey {
  std::string group;
  std::set<std::string> placeholders;
  bool english = true;
  bool plural_form = false;  // a family's form: its texts are quoted whole
};

std::map<std::string, ListedKey> key_lists() {
  std::map<std::string, ListedKey> keys;
  for (const auto& f : read_rows("core/text/testdata/key_lists.tsv")) {
    ListedKey k{f.at(1), {}, f.at(3) == "en+ar", f.at(2) == "-"};
    std::istringstream names(f.at(2) == "-" ? "" : f.at(2));
    for (std::string n; names >> n;) k.placeholders.insert(n);
    keys[f.at(0)] = std::move(k);
  }
  return keys;
}

std::set<std::string> placeholders(const std::string& text) {
  std::set<std::string> names;
  for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    names.insert(text.substr(open + 1, close - open - 1));
  }
  return names;
}

// The UTF-8 code points of a text.
std::vector<char32_t> code_points(const std::string& text) {
  std::vector<char32_t> out;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) out.push_back(static_cast<char32_t>(u.char32At(i)));
  return out;
}

TEST(CatalogDataTest, TheTablesHoldExactlyTheDataFile) {
  const auto rows = data_file();
  ASSERT_FALSE(rows.empty());
  for (const auto& [key, row] : rows) {
    EXPECT_EQ(catalog_text_en(key), row.en) << key;
    EXPECT_EQ(catalog_text_ar(key), row.ar) << key;
  }
}

TEST(CatalogDataTest, InvariantsOfTheTexts) {
  const auto rows = data_file();
  const auto listed = key_lists();
  const std::set<char32_t> marks = {0x200E, 0x200F, 0x061C, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
                                    0x2066, 0x2067, 0x2068, 0x2069};
  // The fixed figures the Arabic texts write in Arabic-Indic digits; every other figure is ASCII.
  const std::set<std::string> indic_digits = {
      "delivery.add_prep",        "login.pin_hint",           "order.rename_hint",    "search.date_24h",
      "search.date_30d",          "search.date_7d",           "settings.printer_paper_58",
      "settings.printer_paper_80", "tables.history_empty",    "tables.history_hint"};
  std::set<std::string> shortest, longest;
  int arabic_only_keys = 0;
  for (const auto& [key, row] : rows) {
    SCOPED_TRACE(key);
    if (key.size() == 6) shortest.insert(key);
    if (key.size() == 48) longest.insert(key);
    EXPECT_GE(key.size(), 6u);
    EXPECT_LE(key.size(), 48u);
    EXPECT_NE(key.size(), 47u);
    EXPECT_FALSE(row.ar.empty()) << "every key has an Arabic text";
    const auto it = listed.find(key);
    const bool arabic_only = it != listed.end() && !it->second.english;
    EXPECT_EQ(row.en.empty(), arabic_only) << "only the Arabic plural forms lack English";
    const std::string tail = key.substr(key.rfind('_') == std::string::npos ? 0 : key.rfind('_'));
    if (arabic_only) {
      ++arabic_only_keys;
      EXPECT_TRUE(tail == "_two" || tail == "_few" || tail == "_many");
    }
    for (const std::string* text : {&row.en, &row.ar}) {
      EXPECT_EQ(text->find('\n') != std::string::npos, key == "brand.headline") << *text;
      bool indic = false;
      for (char32_t c : code_points(*text)) {
        EXPECT_FALSE(marks.contains(c)) << "direction mark U+" << std::hex << static_cast<uint32_t>(c);
        EXPECT_FALSE(c >= 0x06F0 && c <= 0x06F9) << "Persian digit in " << *text;
        indic = indic || (c >= 0x0660 && c <= 0x0669);
      }
      EXPECT_EQ(indic, text == &row.ar && indic_digits.contains(key)) << "Arabic-Indic digits in " << *text;
    }
    EXPECT_TRUE(row.source == "part" || row.source == "part-en" || row.source == "part-ar" ||
                row.source == "authored") << row.source;
  }
  // The Arabic forms _two, _few and _many of the families whose English has only _one.
  EXPECT_EQ(arabic_only_keys, 114);
  // Every key the lists name, and no other: the English table and the Arabic one with those forms.
  EXPECT_EQ(rows.size() - arabic_only_keys, 2391u);
  EXPECT_EQ(rows.size(), 2505u);
  EXPECT_EQ(shortest, std::set<std::string>{"nav.me"});
  EXPECT_EQ(longest, std::set<std::string>{"staff.reopened_advances_were_not_collected_twice"});
}

TEST(CatalogDataTest, KeysGroupsAndPlaceholdersAreTheListedOnes) {
  const auto rows = data_file();
  const auto listed = key_lists();
  std::map<std::string, int> counts;
  for (const auto& [key, row] : rows) {
    const auto it = listed.find(key);
    EXPECT_NE(it, listed.end()) << "a key no list names: " << key;
    if (it == listed.end()) continue;
    if (it->second.english) ++counts[it->second.group];
    if (it->second.plural_form) continue;
    const auto en = placeholders(row.en);
    const auto ar = placeholders(row.ar);
    std::set<std::string> both = en;
    both.insert(ar.begin(), ar.end());
    EXPECT_EQ(both, it->second.placeholders) << key;
    // The English ".one" blockers write 1 where the Arabic text keeps {n}.
    const bool english_writes_one = key.starts_with("reconfigure.block.") && key.ends_with(".one");
    if (english_writes_one) {
      EXPECT_TRUE(en.empty()) << key;
    } else if (key == "staff.n_holiday_undecided") {
      // The holiday is named in each language's own placeholder; its caller fills both.
      EXPECT_EQ(en, (std::set<std::string>{"date", "name_en"}));
      EXPECT_EQ(ar, (std::set<std::string>{"date", "name_ar"}));
    } else {
      EXPECT_EQ(en, ar) << key;
    }
  }
  std::vector<std::string> short_groups;
  for (const auto& f : read_rows("core/text/testdata/group_counts.tsv")) {
    const int expected = std::stoi(f.at(1));
    EXPECT_EQ(counts[f.at(0)], expected) << "group " << f.at(0);
    if (counts[f.at(0)] != expected) short_groups.push_back(f.at(0));
  }
  if (!short_groups.empty()) {
    std::string names;
    for (const auto& g : short_groups) names += " " + g;
    ADD_FAILURE() << "groups not complete:" << names;
  }
}

TEST(CatalogDataTest, ProductWordsThePoundAndTheRefreshedListStandInTheirOwnTexts) {
  // The keys whose texts may name the product or the attendance module.
  const std::set<std::string> product_keys = {
      "brand.footer",              "cash.expense_advance_hint", "err.blocked_upstream",       "kitchen.use_app_desc",
      "login.owner_needs_update",  "notif.channel",              "settings.printer_get_velto",
      "settings.printer_velto_stub", "staff.by_velto",           "staff.wenra",
      "staff.wenra_by_velto",      "staff.wenra_manage",         "staff.err_wenra_off",
      "staff.err_manager_account_needed", "staff.err_module_off", "staff.err_staff_app_only",
      "staff.not_on_payroll",      "staff.privacy_lede",         "staff.privacy_open_failed",
      "sync.err_advance_wenra_off", "till.advance_tag_wenra_off"};
  const std::set<std::string> pound_keys = {"staff.amount_egp", "staff.deduction_egp", "staff.pdf_egp"};
  const std::string refreshed_en = "The list is up to date now.", refreshed_ar = "القايمة اتحدّثت.";
  for (const auto& [key, row] : data_file()) {
    SCOPED_TRACE(key);
    std::string folded = row.en;  // one quoted tagline writes the product in lower case
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool velto = folded.find("velto") != std::string::npos;
    const bool wenra = folded.find("wenra") != std::string::npos;
    EXPECT_EQ(velto, row.ar.find("فيلتو") != std::string::npos) << row.ar;
    EXPECT_EQ(wenra, row.ar.find("وينرا") != std::string::npos) << row.ar;
    if (velto || wenra) {
      EXPECT_TRUE(product_keys.contains(key));
    }
    EXPECT_EQ(row.ar.find("ج.م") != std::string::npos, pound_keys.contains(key)) << row.ar;
    EXPECT_EQ(row.en.ends_with(refreshed_en), row.ar.ends_with(refreshed_ar)) << row.en << " / " << row.ar;
  }
}

TEST(CatalogDataTest, QuotedTextsAreByteForByte) {
  const auto quoted = read_rows("core/text/testdata/quoted_texts.tsv");
  ASSERT_GT(quoted.size(), 300u);
  for (const auto& f : quoted) {
    const std::string& key = f.at(0);
    if (f.at(1) == "<absent>") {
      EXPECT_EQ(catalog_text_en(key), "") << key;
    } else if (f.at(1) != "<unquoted>") {
      EXPECT_EQ(catalog_text_en(key), testing::unescape_tsv_field(f.at(1))) << key;
    }
    if (f.at(2) != "<unquoted>") {
      EXPECT_EQ(catalog_text_ar(key), testing::unescape_tsv_field(f.at(2))) << key;
    }
  }
}

// A row's source names who worded it: "part" both texts as quoted, "part-en" the English alone,
// "part-ar" the Arabic alone, "authored" neither. A quoted text is never labelled authored, and a
// text labelled quoted is in the reference, but for the few worded in prose the extraction leaves
// to the reader (a line feed spelled out, one answer shared by two keys, a table of messages).
TEST(CatalogDataTest, SourcesNameTheQuotedLanguages) {
  const std::set<std::string> worded_beyond_the_reference = {
      "brand.headline",         "cash.note",     "checkout.negative_line", "checkout.negative_order",
      "nav.me",                 "order.split_payment", "receipt.vat_included", "role.org_admin",
      "role.super_admin",       "sell.note"};
  std::map<std::string, std::string> expected;
  for (const auto& f : read_rows("core/text/testdata/quoted_texts.tsv")) {
    const bool en = f.at(1) != "<unquoted>", ar = f.at(2) != "<unquoted>";
    expected[f.at(0)] = en && ar ? "part" : en ? "part-en" : ar ? "part-ar" : "authored";
  }
  for (const auto& [key, row] : data_file()) {
    const auto it = expected.find(key);
    if (it != expected.end()) {
      EXPECT_EQ(row.source, it->second) << key;
    } else if (worded_beyond_the_reference.contains(key)) {
      EXPECT_EQ(row.source, "part-en") << key;
    } else {
      EXPECT_EQ(row.source, "authored") << key;
    }
  }
}

// The categories a family's form key ends with: a family has no "_zero" or "_other" form.
constexpr std::string_view kFormTails[] = {"_one", "_two", "_few", "_many"};

// The family base of a form key ("till.last_till_body_one_table" of "…_one_table_one"), or "".
std::string family_of(const std::string& key, const std::map<std::string, DataRow>& rows) {
  for (const std::string_view tail : kFormTails) {
    if (key.ends_with(tail) && rows.contains(key.substr(0, key.size() - tail.size()))) {
      return key.substr(0, key.size() - tail.size());
    }
  }
  return {};
}

bool is_form_of_a_family(const std::string& key, const std::map<std::string, DataRow>& rows) {
  return !family_of(key, rows).empty();
}

// Each count placeholder of `text` that stands beside a word: followed by a space and a letter
// ("{count} items", "{count} صنف"), or joined to the Arabic "بـ" before it ("بـ{minutes}").
std::vector<std::string> counts_beside_a_noun(const std::string& text) {
  static const std::set<std::string> kCounts = {"count", "n",      "days",     "bills",        "tables", "minutes",
                                                "hours", "people", "attempts", "installments", "inst"};
  std::vector<std::string> out;
  for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 1, close - open - 1);
    if (!kCounts.contains(name)) continue;
    const std::string after = text.substr(close + 1, 3);
    const bool word_after = after.size() >= 2 && after[0] == ' ' &&
                            (std::isalpha(static_cast<unsigned char>(after[1])) || static_cast<unsigned char>(after[1]) >= 0xD8);
    const bool joined_before = open >= 4 && text.compare(open - 4, 4, "بـ") == 0;
    if (word_after || joined_before) out.push_back(name);
  }
  return out;
}

// A count beside a noun reads right only through the family's forms ("1 item", "صنفان", "11 صنفًا"):
// English needs its _one form, Arabic its _one, _two, _few and _many (zero and other take the base,
// a singular noun). A text that keeps its count apart ("طلبات: {count}", "({count})") needs none.
// The reviewed exceptions, each with its reason, are core/text/testdata/counts_without_family.tsv.
TEST(CatalogDataTest, ACountBesideANounTakesItsFamily) {
  const auto rows = data_file();
  std::map<std::string, std::string> allowed;
  for (const auto& f : read_rows("core/text/testdata/counts_without_family.tsv")) {
    ASSERT_EQ(f.size(), 2u) << f.at(0);
    EXPECT_FALSE(f.at(1).empty()) << "a reason for " << f.at(0);
    EXPECT_TRUE(rows.contains(f.at(0))) << "an exception for a key that is gone: " << f.at(0);
    allowed[f.at(0)] = f.at(1);
  }
  std::vector<std::string> missing;
  for (const auto& [key, row] : rows) {
    if (is_form_of_a_family(key, rows)) continue;
    // The blockers' own ".one"/".many" pair is picked by its caller.
    if (key.starts_with("reconfigure.block.")) continue;
    std::vector<std::string> needs;
    if (!counts_beside_a_noun(row.en).empty() && !rows.contains(key + "_one")) needs.push_back("en _one");
    if (!counts_beside_a_noun(row.ar).empty()) {
      for (const char* tail : {"_one", "_two", "_few", "_many"}) {
        if (!rows.contains(key + tail)) needs.push_back(std::string("ar ") + tail);
      }
    }
    if (needs.empty()) {
      EXPECT_FALSE(allowed.contains(key)) << key << " has its family: its exception can go";
      continue;
    }
    if (allowed.contains(key)) continue;
    std::string what = key + " (";
    for (const auto& n : needs) what += (what.back() == '(' ? "" : ", ") + n;
    missing.push_back(what + ")");
  }
  if (!missing.empty()) {
    std::string list;
    for (const auto& m : missing) list += "\n  " + m;
    ADD_FAILURE() << "a count beside a noun without its family's forms:" << list;
  }
  // The check's own cases.
  EXPECT_EQ(counts_beside_a_noun("Remove all {count} items?"), std::vector<std::string>{"count"});
  EXPECT_EQ(counts_beside_a_noun("قبلها بـ{minutes} دقيقة"), std::vector<std::string>{"minutes"});
  EXPECT_EQ(counts_beside_a_noun("قبلها بـ{minutes}."), std::vector<std::string>{"minutes"});
  EXPECT_TRUE(counts_beside_a_noun("طلبات: {count}").empty());
  EXPECT_TRUE(counts_beside_a_noun("إزالة كل الأصناف ({count})؟").empty());
  EXPECT_TRUE(counts_beside_a_noun("{name} · {count}").empty());
  EXPECT_TRUE(is_form_of_a_family("till.last_till_body_one_table_one", rows));
  EXPECT_FALSE(is_form_of_a_family("loyalty.reward_cap_many", rows));
  EXPECT_FALSE(is_form_of_a_family("void.reason_other", rows));
}

// The keys that end in a category word without being forms of a family: a reason, an error, a
// group's label. No count reaches them.
const std::vector<std::string> kCategoryWordKeys = {
    "combo.slot_too_few", "combo.slot_too_many",         "err.amount_zero",
    "history.refund_reason_other", "order.addon_other",  "review.what_other",
    "void.reason_other",  "waste.reason_other",          "staff.err_already_rostered_other"};

// A family is its base and the forms `_one` and, in the Arabic table alone, `_two`, `_few` and
// `_many`: every family has all four Arabic forms and its English `_one`, and no `_zero` or
// `_other` key stands beside a base (the base answers zero and other). The one family whose
// `_two`, `_few` and `_many` are in the English table too is the week's open shifts.
TEST(CatalogDataTest, PluralFamiliesHaveTheirFourFormsAndNoOthers) {
  const auto rows = data_file();
  const std::set<std::string> ordinary(kCategoryWordKeys.begin(), kCategoryWordKeys.end());
  std::map<std::string, std::set<std::string>> families;
  for (const auto& [key, row] : rows) {
    const std::string base = family_of(key, rows);
    if (!base.empty()) {
      families[base].insert(key.substr(base.size()));
      const bool english_form = key.ends_with("_one") || base == "staff.n_open_shifts_week";
      EXPECT_EQ(!row.en.empty(), english_form) << key;
      EXPECT_FALSE(row.ar.empty()) << key;
    }
    for (const std::string_view tail : {std::string_view("_zero"), std::string_view("_other")}) {
      if (!key.ends_with(tail)) continue;
      const std::string stem = key.substr(0, key.size() - tail.size());
      EXPECT_TRUE(!rows.contains(stem) || ordinary.contains(key)) << key << " reads as a form of " << stem;
    }
  }
  const std::set<std::string> all = {"_one", "_two", "_few", "_many"};
  for (const auto& [base, forms] : families) {
    EXPECT_EQ(forms, all) << base;
    EXPECT_FALSE(ordinary.contains(base)) << base;
  }
  // The families the catalog's own tables name, among the project's.
  for (const char* base : {"combo.pick_n", "combo.pick_up_to", "deal.applies_times", "staff.err_checkin_too_early",
                           "staff.installment_s", "staff.installment_s_left", "staff.installments_count",
                           "staff.months", "staff.n_open_shifts_week", "staff.pay_reason_late",
                           "staff.payroll_salary_missing", "staff.shortfall_list", "staff.unsettled_draft",
                           "staff.wrong_code_tries_left"}) {
    EXPECT_TRUE(families.contains(base)) << base;
  }
  EXPECT_EQ(families.size(), 39u);
}

// A key that ends in a category word is looked up as itself: a count never turns it into a form,
// and a count of its stem never reaches it ("void.reason" for 100 stays "Reason", never "Other").
TEST(CatalogDataTest, KeysEndingInACategoryWordAreNoForms) {
  const auto rows = data_file();
  for (const std::string& key : kCategoryWordKeys) {
    ASSERT_TRUE(rows.contains(key)) << key;
    const std::string stem = key.substr(0, key.rfind('_'));
    for (const char* language : {"en", "ar"}) {
      const std::string own = catalog_lookup(language, key);
      const std::string stem_text = catalog_lookup(language, stem);
      for (std::int64_t n = -2; n <= 210; ++n) {
        SCOPED_TRACE(key + " " + language + " " + std::to_string(n));
        EXPECT_EQ(catalog_lookup_plural(language, key, n), own);
        // The stem: its own text where it is a key, never the category word's key.
        if (rows.contains(stem)) {
          EXPECT_EQ(catalog_lookup_plural(language, stem, n), stem_text);
          EXPECT_EQ(counted_text(language, stem, "{count}", n).find(own), std::string::npos);
        }
      }
    }
  }
}

// ---- the look-up ----

TEST(CatalogTest, ALanguageIsArabicByItsExactLanguagePart) {
  const std::string arabic = "شكراً لك!";
  for (const char* tag : {"ar", "ar-EG", "ar_SA", "ar-Latn-EG"}) {
    EXPECT_EQ(catalog_lookup(tag, "receipt.thank_you"), arabic) << tag;
  }
  for (const char* tag : {"AR", "Ar", "ara", "arabic", "-ar", "_ar", "en", "en-US", "", "\u0627r"}) {
    EXPECT_EQ(catalog_lookup(tag, "receipt.thank_you"), "Thank you!") << tag;
  }
  for (const char* tag : {"ar", "fa-IR", "he", "ur_PK"}) EXPECT_TRUE(is_rtl_locale(tag)) << tag;
  for (const char* tag : {"en", "iw", "far", "HE", ""}) EXPECT_FALSE(is_rtl_locale(tag)) << tag;
}

TEST(CatalogTest, KeysAreExactBytesOfSixToFortyEightAndUnknownOnesComeBackUnchanged) {
  EXPECT_EQ(catalog_lookup("en", "nav.me"), "Me");
  EXPECT_EQ(catalog_lookup("en", "receipt.vat"), "VAT");
  EXPECT_EQ(catalog_lookup("en", "receipt.vat_included"), "VAT (included)");
  EXPECT_EQ(catalog_lookup("en", "cash.note"), catalog_lookup("en", "sell.note"));
  EXPECT_EQ(catalog_lookup("ar", "reservations.noBookings"), std::string(catalog_text_ar("reservations.noBookings")));
  for (const char* key : {"nav.m", "receipt.va", "receipt.vat ", "Receipt.vat", "reservations.nobookings",
                          "no.such.key", "receipt.thank_you_one"}) {
    EXPECT_EQ(catalog_text_en(key), "") << key;
    EXPECT_EQ(catalog_lookup("ar", key), key);
    EXPECT_EQ(catalog_lookup("en", key), key);
  }
  const std::string long_key(49, 'a'), key_47 = "receipt." + std::string(39, 'x');
  EXPECT_EQ(catalog_lookup("en", long_key), long_key);
  EXPECT_EQ(catalog_lookup("en", key_47), key_47);
  EXPECT_EQ(catalog_lookup("ar", ""), "");
  EXPECT_EQ(catalog_lookup_plural("ar", "", 3), "");
  // A plural form too long for any table falls back to the base key.
  EXPECT_EQ(catalog_lookup_plural("en", long_key, 1), long_key);
  EXPECT_EQ(catalog_lookup("ar", "delivery.add_prep"), "+٥ دقائق");
}

std::string icu_category(const char* language, std::int64_t n) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(language), status));
  EXPECT_TRUE(U_SUCCESS(status));
  std::string out;
  rules->select(static_cast<int32_t>(n)).toUTF8String(out);
  return out;
}

TEST(CatalogTest, PluralCategoriesFollowTheIntegerRuleOnTheMagnitude) {
  for (std::int64_t n = 0; n <= 1000; ++n) {
    ASSERT_EQ(plural_category("ar", n), icu_category("ar", n)) << n;
    ASSERT_EQ(plural_category("en", n), icu_category("en", n)) << n;
  }
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* language;
    std::int64_t count;
    const char* category;
  };
  for (const Case& c : {Case{"ar", 100, "other"}, Case{"ar", 101, "other"}, Case{"ar", 102, "other"},
                        Case{"ar", 103, "few"}, Case{"ar", 111, "many"}, Case{"ar", -3, "few"}, Case{"ar", -11, "many"},
                        Case{"ar-EG", kMin, "few"}, Case{"ar", kMax, "few"},
                        // Past 2^53, where a double would drop the last digit.
                        Case{"ar", 9007199254740993, "many"}, Case{"ar", 9007199254740901, "other"},
                        Case{"en", 1, "one"}, Case{"en", -1, "one"}, Case{"en", 0, "other"}, Case{"en", -7, "other"},
                        Case{"en", kMin, "other"}, Case{"fr", 1, "one"}}) {
    EXPECT_EQ(plural_category(c.language, c.count), c.category) << c.language << " " << c.count;
  }
}

TEST(CatalogTest, PluralLookUpTakesTheLanguagesOwnFormElseTheBaseText) {
  struct Case {
    std::int64_t count;
    const char* english;
    const char* arabic;
  };
  for (const Case& c : {Case{0, "Applies {count} times", "يُطبَّق {count} مرة"},
                        Case{1, "Applies once", "يُطبَّق مرة واحدة"},
                        Case{2, "Applies {count} times", "يُطبَّق مرتين"},
                        Case{3, "Applies {count} times", "يُطبَّق {count} مرات"},
                        Case{11, "Applies {count} times", "يُطبَّق {count} مرة"},
                        Case{100, "Applies {count} times", "يُطبَّق {count} مرة"}}) {
    EXPECT_EQ(catalog_lookup_plural("en", "deal.applies_times", c.count), c.english) << c.count;
    EXPECT_EQ(catalog_lookup_plural("ar", "deal.applies_times", c.count), c.arabic) << c.count;
  }
  // Arabic 1 takes the Arabic _one form, never the English one.
  EXPECT_EQ(catalog_lookup_plural("ar", "combo.pick_n", 1), "اختر صنفًا واحدًا");
  EXPECT_EQ(catalog_lookup_plural("en", "combo.pick_n", 1), "Choose {count} item");
  // English counts never reach the Arabic-only forms.
  EXPECT_EQ(catalog_lookup_plural("en", "combo.pick_n", 2), "Choose {count} items");
  // No form of its own: the Arabic base text, not an English form.
  EXPECT_EQ(catalog_lookup_plural("ar", "receipt.thank_you", 1), "شكراً لك!");
  EXPECT_EQ(catalog_lookup_plural("ar", "combo.pick_n", 0), "اختر {count} صنف");
  EXPECT_EQ(catalog_lookup_plural("ar", "no.such.family", 5), "no.such.family");
}

// A count with its noun: a form of its own is the whole text, a bare base takes the count before it.
TEST(CatalogTest, ACountedTextTakesItsFormElseTheCountBeforeABareBase) {
  struct Case {
    const char* language;
    const char* key;
    std::int64_t count;
    const char* want;
  };
  const Case cases[] = {
      {"en", "review.needs_manager", 0, "0 actions need a manager"},
      {"en", "review.needs_manager", 1, "1 action needs a manager"},
      {"en", "review.needs_manager", 2, "2 actions need a manager"},
      {"ar", "review.needs_manager", 1, "عملية واحدة محتاجة مدير"},
      {"ar", "review.needs_manager", 2, "عمليتين محتاجين مدير"},
      {"ar", "review.needs_manager", 3, "3 عمليات محتاجة مدير"},
      {"ar", "review.needs_manager", 11, "11 عملية محتاجة مدير"},
      {"ar", "review.needs_manager", 100, "100 عملية محتاجة مدير"},
      {"en", "loyalty.points_count", 1, "1 point"},
      {"en", "loyalty.points_count", 120, "120 points"},
      {"ar", "loyalty.points_count", 0, "0 نقطة"},
      {"ar", "loyalty.points_count", 1, "نقطة واحدة"},
      {"ar", "loyalty.points_count", 2, "نقطتان"},
      {"ar", "loyalty.points_count", 3, "3 نقاط"},
      {"ar", "loyalty.points_count", 11, "11 نقطة"},
      {"ar", "loyalty.points_count", 100, "100 نقطة"},
      {"ar", "loyalty.points_count", 120, "120 نقطة"},
      {"ar", "loyalty.orders_count", 101, "101 طلب"},
      {"en", "till.refunds_count", 1, "1 refund"},
      {"en", "till.refunds_count", 5, "5 refunds"},
      {"ar", "till.refunds_count", 5, "5 استردادات"},
      {"ar", "till.refunds_count", 200, "200 استرداد"},
      // A base with the placeholder takes the count in its place; a key without a text shows both.
      {"en", "combo.pick_n", 3, "Choose 3 items"},
      {"ar", "combo.pick_n", 0, "اختر 0 صنف"},
      {"en", "no.such.family", 3, "3 no.such.family"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(counted_text(c.language, c.key, "{count}", c.count), c.want) << c.language << " " << c.key << " " << c.count;
  }
  EXPECT_EQ(counted_text("ar", "metrics.offline_note", "{days}", 3), "من غير نت: بنعرض آخر 3 أيام محفوظة على الجهاز من {since}");
}

TEST(CatalogTest, AttendanceCountsTakeTheirFamiliesForms) {
  struct Case {
    const char* key;
    std::int64_t count;
    const char* english;
    const char* arabic;
  };
  const Case cases[] = {
      {"staff.err_checkin_too_early", 0,
       "Too early: check-in for {shift} opens at {opens_at}, {minutes} min before it starts.",
       "لسه بدري: الحضور لوردية {shift} بيفتح {opens_at}، قبلها بـ{minutes} دقيقة."},
      {"staff.err_checkin_too_early", 1, "Too early: check-in for {shift} opens at {opens_at}, 1 min before it starts.",
       "لسه بدري: الحضور لوردية {shift} بيفتح {opens_at}، قبلها بدقيقة."},
      {"staff.err_checkin_too_early", 2,
       "Too early: check-in for {shift} opens at {opens_at}, {minutes} min before it starts.",
       "لسه بدري: الحضور لوردية {shift} بيفتح {opens_at}، قبلها بدقيقتين."},
      {"staff.wrong_code_tries_left", 0, "Wrong code · {attempts} tries left", "كود غلط · فاضل {attempts} محاولة"},
      {"staff.wrong_code_tries_left", 1, "Wrong code · 1 try left", "كود غلط · فاضل محاولة واحدة"},
      {"staff.wrong_code_tries_left", 2, "Wrong code · {attempts} tries left", "كود غلط · فاضل محاولتين"},
      {"staff.installments_count", 1, "1 monthly installment", "قسط شهري واحد"},
      {"staff.installments_count", 2, "{inst} monthly installments", "قسطين شهريين"},
      {"staff.installments_count", 11, "{inst} monthly installments", "{inst} قسط شهري"},
      {"staff.unsettled_draft", 12, "Not approved yet · {people} people · {amount}",
       "لسه ما اتعتمدش · {people} شخص · {amount}"},
      // The English table's own _two form is reached only by a direct look-up.
      {"staff.n_open_shifts_week", 2, "{count} open shifts in the week of {week_start} — claim one in Shifts",
       "ورديتين متاحتين في أسبوع {week_start} — احجز واحدة من الورديات"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(catalog_lookup_plural("en", c.key, c.count), c.english) << c.key << " " << c.count;
    EXPECT_EQ(catalog_lookup_plural("ar-EG", c.key, c.count), c.arabic) << c.key << " " << c.count;
  }
  // Weekdays run from Monday 1 to Sunday 7: the service's Sunday 0 is mapped before the look-up.
  EXPECT_EQ(catalog_lookup("en", "staff.day_1"), "Mon");
  EXPECT_EQ(catalog_lookup("ar", "staff.day_7"), "الأحد");
  for (const char* key : {"staff.day_0", "staff.day_8"}) EXPECT_EQ(catalog_lookup("en", key), key);
  // A fragment keeps its separator when joined to the label before it.
  EXPECT_EQ(catalog_lookup("en", "staff.kind_leave") + catalog_lookup("en", "staff.half_day_suffix"), "Leave · half day");
}

}  // namespace
}  // namespace velto::text
