#include "design_system/texts.h"

#include <gtest/gtest.h>

#include <QHash>

namespace velto::ui {
namespace {

const QString kLri = QString(QChar(0x2066));
const QString kPdi = QString(QChar(0x2069));
QString n(int v) { return kLri + QString::number(v) + kPdi; }

// A few families as the catalog writes them: a text with its count and its forms, a bare noun with
// a form ("actions need a manager"), reasons whose keys end in a category word without being forms
// ("void.reason_other"); the English table has no Arabic-only forms. Every key asked is kept.
class CountedTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    const QHash<QString, QPair<QString, QString>> texts = {
        {"settings.lan_peers", {"{count} devices", "{count} \u062C\u0647\u0627\u0632"}},
        {"settings.lan_peers_one", {"{count} device", "\u062C\u0647\u0627\u0632 \u0648\u0627\u062D\u062F"}},
        {"settings.lan_peers_two", {"", "\u062C\u0647\u0627\u0632\u0627\u0646"}},
        {"settings.lan_peers_few", {"", "{count} \u0623\u062C\u0647\u0632\u0629"}},
        {"settings.lan_peers_many", {"", "{count} \u062C\u0647\u0627\u0632\u064B\u0627"}},
        {"review.needs_manager", {"actions need a manager", "\u0639\u0645\u0644\u064A\u0629 \u0645\u062D\u062A\u0627\u062C\u0629 \u0645\u062F\u064A\u0631"}},
        {"review.needs_manager_one", {"{count} action needs a manager", "\u0639\u0645\u0644\u064A\u0629 \u0648\u0627\u062D\u062F\u0629"}},
        {"order.clear_cart_title", {"Remove all {count} items?", "({count})"}},
        {"order.clear_cart_title_one", {"Remove {count} item?", "\u0627\u0644\u0648\u062D\u064A\u062F"}},
        {"void.reason", {"Reason", "\u0627\u0644\u0633\u0628\u0628"}},
        {"void.reason_other", {"Other", "\u0633\u0628\u0628 \u0622\u062E\u0631"}},
        {"err.amount", {"Amount", "\u0627\u0644\u0645\u0628\u0644\u063A"}},
        {"err.amount_zero", {"Enter an amount above zero.", "\u0623\u062F\u062E\u0644 \u0645\u0628\u0644\u063A\u064B\u0627"}},
    };
    Texts::instance()->set_provider([texts, this](const QString& key) {
      asked.append(key);
      const auto it = texts.find(key);
      if (it == texts.end()) return key;
      return VeltoLocale::instance()->rtl() ? it->second : it->first;
    });
  }
  void TearDown() override {
    Texts::instance()->set_provider({});
    VeltoLocale::instance()->set(QStringLiteral("en"));
  }
  QString counted(const char* language, const char* key, int count) {
    VeltoLocale::instance()->set(QString::fromLatin1(language));
    return Texts::instance()->counted(QString::fromLatin1(key), count);
  }
  QString plural(const char* language, const char* key, int count) {
    VeltoLocale::instance()->set(QString::fromLatin1(language));
    return Texts::instance()->plural(QString::fromLatin1(key), count);
  }
  QStringList asked;
};

// A form of its own is the whole text; zero and other take the base; a bare base takes the count
// before it; a key without a text shows the count and the key.
TEST_F(CountedTexts, TakeTheFormElseTheBase) {
  struct Case {
    const char* language;
    const char* key;
    int count;
    QString want;
  };
  const Case cases[] = {
      {"en", "settings.lan_peers", 0, n(0) + " devices"},
      {"en", "settings.lan_peers", 1, n(1) + " device"},
      {"en", "settings.lan_peers", 2, n(2) + " devices"},
      {"ar", "settings.lan_peers", 0, n(0) + " \u062C\u0647\u0627\u0632"},
      {"ar", "settings.lan_peers", 1, "\u062C\u0647\u0627\u0632 \u0648\u0627\u062D\u062F"},
      {"ar", "settings.lan_peers", 2, "\u062C\u0647\u0627\u0632\u0627\u0646"},
      {"ar", "settings.lan_peers", 3, n(3) + " \u0623\u062C\u0647\u0632\u0629"},
      {"ar", "settings.lan_peers", 11, n(11) + " \u062C\u0647\u0627\u0632\u064B\u0627"},
      {"ar", "settings.lan_peers", 100, n(100) + " \u062C\u0647\u0627\u0632"},
      {"ar", "settings.lan_peers", 102, n(102) + " \u062C\u0647\u0627\u0632"},
      // Arabic zero and other fall to a singular base.
      {"ar", "review.needs_manager", 0, n(0) + " \u0639\u0645\u0644\u064A\u0629 \u0645\u062D\u062A\u0627\u062C\u0629 \u0645\u062F\u064A\u0631"},
      {"en", "review.needs_manager", 3, n(3) + " actions need a manager"},
      {"en", "order.clear_cart_title", 1, "Remove " + n(1) + " item?"},
      {"en", "order.clear_cart_title", 4, "Remove all " + n(4) + " items?"},
      {"ar", "order.clear_cart_title", 4, "(" + n(4) + ")"},
      {"en", "no.such.family", 3, "3 no.such.family"},
  };
  for (const Case& c : cases) EXPECT_EQ(counted(c.language, c.key, c.count), c.want) << c.language << " " << c.key << " " << c.count;
}

// A family has no "_zero" or "_other" form: keys that end in such a word are texts of their own,
// which no count ever reaches, and neither picker asks for them.
TEST_F(CountedTexts, NoCountReachesAKeyThatEndsInZeroOrOther) {
  for (const char* language : {"en", "ar"}) {
    for (int count = -3; count <= 210; ++count) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(count));
      const bool ar = std::string_view(language) == "ar";
      EXPECT_EQ(plural(language, "void.reason", count), QString::fromUtf8(ar ? "\u0627\u0644\u0633\u0628\u0628" : "Reason"));
      EXPECT_EQ(plural(language, "err.amount", count), QString::fromUtf8(ar ? "\u0627\u0644\u0645\u0628\u0644\u063A" : "Amount"));
      EXPECT_FALSE(counted(language, "void.reason", count).contains(QString::fromUtf8(ar ? "\u0622\u062E\u0631" : "Other")));
      counted(language, "settings.lan_peers", count);
    }
  }
  for (const QString& key : asked) {
    EXPECT_FALSE(key.endsWith(QStringLiteral("_zero")) || key.endsWith(QStringLiteral("_other"))) << key.toStdString();
  }
}

}  // namespace
}  // namespace velto::ui
