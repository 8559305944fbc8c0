#include "design_system/texts.h"

#include <gtest/gtest.h>

#include <QHash>

namespace velto::ui {
namespace {

const QString kLri = QString(QChar(0x2066));
const QString kPdi = QString(QChar(0x2069));
QString n(int v) { return kLri + QString::number(v) + kPdi; }

// A few families as the catalog writes them: a bare noun with forms ("devices"), a text with its
// count, and a text counted by two numbers; the English table has no Arabic-only forms.
class CountedTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    const QHash<QString, QPair<QString, QString>> texts = {
        {"settings.lan_peers", {"devices", "\u0623\u062C\u0647\u0632\u0629"}},
        {"settings.lan_peers_one", {"{count} device", "\u062C\u0647\u0627\u0632 \u0648\u0627\u062D\u062F"}},
        {"settings.lan_peers_two", {"", "\u062C\u0647\u0627\u0632\u0627\u0646"}},
        {"settings.lan_peers_few", {"", "{count} \u0623\u062C\u0647\u0632\u0629"}},
        {"settings.lan_peers_many", {"", "{count} \u062C\u0647\u0627\u0632\u064B\u0627"}},
        {"settings.lan_peers_zero", {"", "{count} \u062C\u0647\u0627\u0632"}},
        {"settings.lan_peers_other", {"", "{count} \u062C\u0647\u0627\u0632"}},
        {"review.needs_manager", {"actions need a manager", "\u0639\u0645\u0644\u064A\u0629 \u0645\u062D\u062A\u0627\u062C\u0629 \u0645\u062F\u064A\u0631"}},
        {"review.needs_manager_one", {"{count} action needs a manager", "\u0639\u0645\u0644\u064A\u0629 \u0648\u0627\u062D\u062F\u0629"}},
        {"order.clear_cart_title", {"Remove all {count} items?", "({count})"}},
        {"order.clear_cart_title_one", {"Remove {count} item?", "\u0627\u0644\u0648\u062D\u064A\u062F"}},
        {"till.last_till_body", {"{bills} bills, {tables} tables", "B {bills} T {tables}"}},
        {"till.last_till_body_one", {"{bills} bill, {tables} tables", "B1 T {tables}"}},
        {"till.last_till_body_one_one", {"{bills} bill, {tables} table", "B1 T1"}},
        {"till.last_till_body_other_one", {"{bills} bills, {tables} table", "B {bills} T1"}},
    };
    Texts::instance()->set_provider([texts](const QString& key) {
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
  QString plural2(const char* language, int first, int second) {
    VeltoLocale::instance()->set(QString::fromLatin1(language));
    return Texts::instance()->plural2(QStringLiteral("till.last_till_body"), first, second);
  }
};

// A form of its own is the whole text; a bare base takes the count before it; a base with the
// placeholder takes it in its place; a key without a text shows the count and the key.
TEST_F(CountedTexts, TakeTheFormElseTheCountBeforeABareBase) {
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

TEST_F(CountedTexts, TwoCountsTakeTheFormOfBoth) {
  struct Case {
    const char* language;
    int bills, tables;
    QString want;
  };
  const Case cases[] = {
      {"en", 1, 1, "{bills} bill, {tables} table"},
      {"en", 1, 3, "{bills} bill, {tables} tables"},
      {"en", 2, 1, "{bills} bills, {tables} table"},
      {"en", 2, 2, "{bills} bills, {tables} tables"},
      {"ar", 1, 1, "B1 T1"},
      {"ar", 1, 3, "B1 T {tables}"},
      // A first count without a form of its own reads as the general one.
      {"ar", 3, 1, "B {bills} T1"},
      {"ar", 0, 1, "B {bills} T1"},
      {"ar", 11, 5, "B {bills} T {tables}"},
  };
  for (const Case& c : cases) EXPECT_EQ(plural2(c.language, c.bills, c.tables), c.want) << c.language << " " << c.bills << " " << c.tables;
}

}  // namespace
}  // namespace velto::ui
