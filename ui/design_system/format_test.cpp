#include "design_system/format.h"

#include <gtest/gtest.h>

#include <limits>

#include "visual_text.h"

namespace velto::ui {
namespace {

const QString kMinus = QString(QChar(0x2212));
const QString kLri = QString(QChar(0x2066));
const QString kPdi = QString(QChar(0x2069));
const QString kEgpAr = QStringLiteral("\u062C.\u0645");

TEST(MoneyText, FollowsTheLanguageOrderSignAndGrouping) {
  struct Case {
    std::int64_t amount;
    QString currency;
    QString language;
    bool signed_;
    QString want;
  };
  const Case cases[] = {
      {-500, "EGP", "en", false, kMinus + "EGP 5.00"},
      {123456, "EGP", "en", false, "EGP 1,234.56"},
      {1200, "", "en", true, "+12.00"},
      {0, "EGP", "en", true, "EGP 0.00"},
      {-5, "", "en", false, kMinus + "0.05"},
      {150000, " egp ", "en", false, "EGP 1,500.00"},
      {500, "EGP", "ar", true, kLri + "+5.00" + kPdi + " " + kEgpAr},
      {-123456789, "KWD", "ar-EG", false, kLri + kMinus + "1,234,567.89" + kPdi + " \u062F.\u0643"},
      {100, "usd", "ar", false, kLri + "1.00" + kPdi + " USD"},
      {100, "", "ar", false, kLri + "1.00" + kPdi},
      {-1000, "EGP", "ar", false, kLri + kMinus + "10.00" + kPdi + " " + kEgpAr},
      {-1000, "EGP", "ar", true, kLri + kMinus + "10.00" + kPdi + " " + kEgpAr},
      {1000, "EGP", "ar", false, kLri + "10.00" + kPdi + " " + kEgpAr},
      {0, "EGP", "ar", true, kLri + "0.00" + kPdi + " " + kEgpAr},
      {-1000, "EGP", "en", true, kMinus + "EGP 10.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(money(c.amount, c.currency, c.language, c.signed_), c.want) << c.amount << " " << c.language.toStdString();
  }
}

TEST(MoneyText, GroupsEveryAmountIncludingTheSmallest) {
  EXPECT_EQ(group_amount(123456), "1,234.56");
  EXPECT_EQ(group_amount(5), "0.05");
  EXPECT_EQ(group_amount(-100000), "1,000.00");
  EXPECT_EQ(group_amount(123456789), "1,234,567.89");
  EXPECT_EQ(group_amount(std::numeric_limits<std::int64_t>::min()), "92,233,720,368,547,758.08");
  EXPECT_EQ(group_amount(std::numeric_limits<std::int64_t>::max()), "92,233,720,368,547,758.07");
  EXPECT_EQ(money(std::numeric_limits<std::int64_t>::min(), u"", u"en"), kMinus + "92,233,720,368,547,758.08");
}

TEST(MoneyText, KnowsTheEightArabicSymbolsAndKeepsOtherCodes) {
  const std::pair<QString, QString> symbols[] = {
      {"EGP", "\u062C.\u0645"}, {"SAR", "\u0631.\u0633"}, {"AED", "\u062F.\u0625"}, {"KWD", "\u062F.\u0643"},
      {"QAR", "\u0631.\u0642"}, {"BHD", "\u062F.\u0628"}, {"OMR", "\u0631.\u0639"}, {"JOD", "\u062F.\u0623"},
  };
  for (const auto& [code, label] : symbols) {
    EXPECT_EQ(currency_label(code, u"ar"), label);
    EXPECT_EQ(currency_label(code.toLower(), u"en"), code);
  }
  EXPECT_EQ(currency_label(u"usd", u"ar"), "USD");
}

TEST(MoneyText, ArabicIsTheLanguagePartOnly) {
  for (const char16_t* yes : {u"ar", u"ar-EG", u"ar_EG"}) EXPECT_TRUE(is_arabic(yes));
  for (const char16_t* no : {u"en", u"", u"arb", u"-ar", u"AR", u"Ar"}) EXPECT_FALSE(is_arabic(no));
  EXPECT_EQ(ltr(u"x"), kLri + "x" + kPdi);
  EXPECT_EQ(isolate(u"x"), QString(QChar(0x2068)) + "x" + kPdi);
}

// One form in either language, as the paper prints it: the count then the sign, left to right.
TEST(Quantity, IsOneLeftToRightRun) {
  EXPECT_EQ(quantity(2), kLri + QStringLiteral("2\u00D7") + kPdi);
  EXPECT_EQ(quantity(12), kLri + QStringLiteral("12\u00D7") + kPdi);
}

// A text that opens with its own isolate has placed itself: wrapped again, an Arabic amount would
// become one left-to-right run and its currency would change sides.
TEST(Isolates, AreNeverWrappedTwice) {
  const QString arabic = money(18000, u"EGP", u"ar");
  EXPECT_EQ(ltr(arabic), arabic);
  // A first-strong isolate takes its direction from the currency's letters: the amount reads the same.
  EXPECT_EQ(isolate(arabic), QChar(0x2068) + arabic + kPdi);
  EXPECT_EQ(ltr(ltr(u"074-1")), ltr(u"074-1"));
  EXPECT_EQ(isolate(isolate(u"Mona")), isolate(u"Mona"));
  EXPECT_EQ(ltr(quantity(2)), quantity(2));
  EXPECT_EQ(isolate(QString(QChar(0x2067)) + "x" + kPdi), QString(QChar(0x2067)) + "x" + kPdi);
  // English money opens with its label and takes an isolate like any text.
  EXPECT_EQ(ltr(money(18000, u"EGP", u"en")), kLri + "EGP 180.00" + kPdi);
  // A text that only opens with an isolate is isolated as a whole, its count then read with its noun.
  const QString counted = kLri + "3" + kPdi + " أجهزة";
  EXPECT_EQ(isolate(counted), QChar(0x2068) + counted + kPdi);
  EXPECT_EQ(ltr(counted), counted);
  // A mark is not an isolate.
  EXPECT_EQ(ltr(QString(QChar(0x200F)) + "x"), kLri + QChar(0x200F) + "x" + kPdi);
}

TEST(LineOf, JoinsTheShownPiecesAndReadsFromTheRightInArabic) {
  const QString fsi = QString(QChar(0x2068));
  const QString medium = isolate(u"Medium"), oat = isolate(u"Oat milk");
  EXPECT_EQ(line_of({medium, oat}, u"en"), medium + " \u00B7 " + oat);
  EXPECT_EQ(line_of({medium, isolate(u""), "", " ", oat}, u"en"), medium + " \u00B7 " + oat);
  EXPECT_EQ(line_of({medium, oat}, u"ar-EG"), QChar(0x200F) + medium + " \u00B7 " + oat);
  EXPECT_EQ(line_of({isolate(u""), fsi + kPdi}, u"ar"), "");
  EXPECT_EQ(line_of({}, u"ar"), "");
}

// The composed texts of a sale as they stand on an Arabic screen, read left to right by the text
// layout; each row beside the old composition it mends, which read otherwise.
TEST(BidiOrder, AmountsKeepTheirSignAndCurrencyAndPiecesTheirPlaces) {
  const QString oat = QStringLiteral("لبن الشوفان");
  const QString espresso = QStringLiteral("إسبريسو");
  struct Case {
    const char* what;
    QString text, want;
  };
  const Case cases[] = {
      {"an option chip with its price", oat + "  " + money(1500, u"EGP", u"ar", true), "ج.م +15.00  " + oat},
      {"the sign outside the amount, as before", oat + "  +" + money(1500, u"EGP", u"ar"), "ج.م 15.00+  " + oat},
      {"an amount put as it is, or through ltr", ltr(money(18000, u"EGP", u"ar")), "ج.م 180.00"},
      {"an amount wrapped by hand, as before", QChar(0x2066) + money(18000, u"EGP", u"ar") + QChar(0x2069), "180.00 ج.م"},
      {"a discount", money(-500, u"EGP", u"ar"), "ج.م −5.00"},
      {"a size then a milk", line_of({isolate(u"Medium"), isolate(oat)}, u"ar"), oat + " · Medium"},
      {"the same joined bare, as before", QStringLiteral("Medium · ") + oat, "Medium · " + oat},
      {"a size chip", isolate(u"Small") + "  " + money(6000, u"EGP", u"ar"), "ج.م 60.00  Small"},
      {"the size chip bare, as before", QStringLiteral("Small  ") + money(6000, u"EGP", u"ar"), "Small  60.00 ج.م"},
      {"a count and its name", quantity(2) + " " + espresso, espresso + " 2×"},
      // The core's Arabic address: each part isolated, the line led by a right-to-left mark.
      {"an address with Latin parts",
       QStringLiteral("\u200F\u206812 Brazil Street\u2069, طابق \u20683\u2069, \u2068Opposite the bakery\u2069"),
       "Opposite the bakery ,طابق 3 ,12 Brazil Street"},
      // Bare, the first Latin part turned the whole line left to right.
      {"the same address bare, as before", QStringLiteral("12 Brazil Street, طابق 3, Opposite the bakery"),
       "12 Brazil Street, طابق 3, Opposite the bakery"},
      // English reads as it is written.
      {"an English chip", QStringLiteral("Oat milk  ") + money(1500, u"EGP", u"en", true), "Oat milk  +EGP 15.00"},
      {"an English line", line_of({isolate(u"Medium"), isolate(u"Oat milk")}, u"en"), "Medium · Oat milk"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visual_text(c.text), c.want) << c.what << ": \"" << visual_text(c.text).toStdString() << '"';
  }
}

TEST(Elapsed, CountsMinutesHoursAndDaysInBothLanguages) {
  struct Case {
    std::int64_t seconds;
    QString en;
    QString ar;
  };
  const Case cases[] = {
      {59, "0m", "0 \u062F"},
      {61 * 60, "1h 01m", "1 \u0633 01 \u062F"},
      {26 * 3600 + 5 * 60, "1d 02h", "1 \u064A 02 \u0633"},
      {3600, "1h 00m", "1 \u0633 00 \u062F"},
      {86400, "1d 00h", "1 \u064A 00 \u0633"},
      {-30, "0m", "0 \u062F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(elapsed(c.seconds, u"en"), c.en);
    EXPECT_EQ(elapsed(c.seconds, u"ar"), c.ar);
  }
}

TEST(RatePercent, KeepsOneDecimalAtMostHalvesAwayFromZero) {
  const std::pair<double, QString> cases[] = {{0.14, "14"},   {0.125, "12.5"}, {0.1234, "12.3"}, {0.145, "14.5"},
                                              {0, "0"},       {1, "100"},      {-0.0001, "0"},   {0.0005, "0.1"}};
  for (const auto& [rate, want] : cases) EXPECT_EQ(rate_percent(rate), want) << rate;
}

}  // namespace
}  // namespace velto::ui
