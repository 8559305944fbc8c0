// The language changed in the middle of a day, on one terminal as staff work it (the driver of
// ui/tests/system/terminal_driver.h over the stand-in in this process, the real UI program over the real
// libvelto_core.so, offscreen): Karim, the manager, opens his till, sells an espresso at the counter
// and seats T1 with a round, and looks at every tab in English (the sell screen, the floor with T1's
// inspector, the queue's bills, online orders and kitchen, the orders with the sale's panel, the
// till, its waste page, the settings and the sales metrics). Then he switches to Arabic from his
// person sheet, and every tab, as each stood, reads in Arabic: no catalog text, no menu name that
// the menu has in Arabic (an online order's items too), no "EGP", no English time of day or "10m"
// is left on any of them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "devcloud/dev_cloud.h"
#include "testing/printed_warnings.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud {
namespace {

using namespace day;

const QString kSeedDir = QStringLiteral(VELTO_DEVCLOUD_SEED);

// A run of Latin words with its ends' blanks and punctuation cut ("Up to date." -> "Up to date").
QString latin_core(const QString& run) {
  static const QRegularExpression ends(QStringLiteral("^[^A-Za-z]+|[^A-Za-z]+$"));
  return QString(run).remove(ends);
}

QJsonValue seed_file(const QString& name) {
  QFile file(kSeedDir + u'/' + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
  return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Every text of a seed file: the names of people, places and the online orders' own words, which
// stand as they were written in either language; not an order's cart, whose items the menu names.
void texts_of(const QJsonValue& value, QSet<QString>& out) {
  if (value.isString()) {
    const QString core = latin_core(value.toString());
    if (!core.isEmpty()) out.insert(core);
    for (const QString& word : value.toString().split(QRegularExpression(QStringLiteral("[^A-Za-z]+")), Qt::SkipEmptyParts))
      out.insert(word);
  } else if (value.isArray()) {
    for (const QJsonValue& v : value.toArray()) texts_of(v, out);
  } else if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (it.key() != QStringLiteral("cart")) texts_of(it.value(), out);
    }
  }
}

// What may not stand in English on an Arabic screen: each catalog text that has an Arabic one (or
// each piece of it between its {placeholders}) of three letters or more, and each English name of
// the menu that the menu also has in Arabic; less the seed's names of people, places and online
// orders, which are data.
struct English {
  QSet<QString> words;
  QSet<QString> data;
};

const English& english() {
  static const English e = [] {
    English out;
    QFile file(kSeedDir + QStringLiteral("/../../assets/texts/catalog.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z_]+\\}"));
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> cols = line.split('\t');
      if (cols.size() < 3) continue;
      const QString en = QString::fromUtf8(cols[1]);
      const QString ar = QString::fromUtf8(cols[2]);
      if (en.isEmpty() || ar.isEmpty() || ar.contains(latin)) continue;
      for (const QString& piece : en.split(placeholder)) {
        const QString words = latin_core(piece);
        if (words.count(latin) >= 3) out.words.insert(words);
      }
    }
    for (const char* list : {"menu_items.json", "categories.json", "addon_items.json", "payment_methods.json"}) {
      for (const QJsonValue& v : seed_file(QString::fromLatin1(list)).toArray()) {
        const QJsonObject o = v.toObject();
        const QString ar = o.value(QStringLiteral("name_translations")).toObject().value(QStringLiteral("ar")).toString();
        if (!ar.isEmpty() && !ar.contains(latin)) out.words.insert(latin_core(o.value(QStringLiteral("name")).toString()));
      }
    }
    for (const char* data : {"staff.json", "delivery.json", "org.json", "floor.json", "loyalty.json", "loyalty_members.json"})
      texts_of(seed_file(QString::fromLatin1(data)), out.data);
    return out;
  }();
  return e;
}

// The shown texts under `at` that hold English an Arabic screen should not: a catalog text or a
// menu name of the list above (a whole run of Latin words, or one of its words), the currency's
// code, a time of day with "AM" or "PM", a compact duration ("10m", "2h").
QStringList english_left(const QQuickItem* at) {
  QStringList out;
  if (at == nullptr || !at->isVisible() || at->opacity() <= 0) return out;
  if (at->inherits("QQuickText")) {
    static const QRegularExpression run(QStringLiteral("[A-Za-z][A-Za-z'\u2019 ,.!?/&-]*"));
    static const QRegularExpression marks(QStringLiteral("\\bEGP\\b|\\d{1,2}:\\d\\d\\s?[AP]M\\b|\\b\\d+[mhd]\\b"));
    const QString text = at->property("text").toString();
    bool english_found = marks.match(text).hasMatch();
    for (auto m = run.globalMatch(text); m.hasNext() && !english_found;) {
      const QString words = latin_core(m.next().captured());
      if (words.isEmpty() || english().data.contains(words)) continue;
      english_found = english().words.contains(words);
      for (const QString& word : words.split(QRegularExpression(QStringLiteral("[^A-Za-z]+")), Qt::SkipEmptyParts))
        english_found = english_found || (english().words.contains(word) && !english().data.contains(word));
    }
    if (english_found)
      out.append((at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName()) +
                 QStringLiteral(": ") + text);
  }
  for (const QQuickItem* child : at->childItems()) out += english_left(child);
  return out;
}

// Expects the window, as it stands once settled, to show no English that should read in Arabic.
void expect_arabic(Terminal& t, Walk& walk, const char* where) {
  (void)t.settled();
  // Until the core's task has built the menu in the new language the screens answer from the one
  // built before, then read it again: on a loaded machine that can come after the window stood
  // still. English that stays past the wait fails below.
  (void)wait_for([&] { return english_left(t.view().contentItem()).isEmpty(); });
  walk.shot(where);
  const QStringList left = english_left(t.view().contentItem());
  EXPECT_TRUE(left.isEmpty()) << where << " shows English after the switch to Arabic:\n  "
                              << left.join(QStringLiteral("\n  ")).toStdString();
}

// T1 seated from the floor with a round of one espresso, sent to the kitchen.
bool seat_t1_and_send_an_espresso(Terminal& t) {
  return open_tab(t, QStringLiteral("floor")) && t.tap(QStringLiteral("table-") + kT1) &&
         t.tap(QStringLiteral("floor-detail-seatAndOrder")) &&
         t.wait_until(QStringLiteral("screen-sell"),
                      [](QQuickItem* s) { return s->property("tableId").toString() == kT1; }) &&
         add_to_cart(t, kEspresso, 1) && t.tap(QStringLiteral("cart-cta")) && t.gone(QStringLiteral("screen-sell"));
}

TEST(TerminalLanguage, EveryTabReadsInArabicAfterTheSwitchAsEachStood) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  const QString& home = branch.home;
  Terminal t(home, branch.cloud->base_url(), kEnglishLight.preferences);
  Walk walk(t, kEnglishLight, "language");
  ASSERT_FALSE(english().words.isEmpty());

  // Karim opens his till with 500.00.
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("5678")));
  ASSERT_TRUE(t.fill(QStringLiteral("open-till-amount"), QStringLiteral("500")));
  ASSERT_TRUE(t.tap(QStringLiteral("open-till-button")));

  // In English: an espresso sold by card at the counter, T1 seated with a round of one.
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));
  const QString table = QStringLiteral("table-") + kT1;
  ASSERT_TRUE(seat_t1_and_send_an_espresso(t));

  // Every tab looked at in English, each left as it stands.
  ASSERT_TRUE(t.tap(table));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-detail-addRound"))) << "T1's inspector";
  ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
  for (const char* segment : {"queue-segment-online", "queue-segment-kitchen", "queue-segment-bills"}) {
    ASSERT_TRUE(t.tap(QString::fromLatin1(segment))) << segment;
    (void)t.settled();
  }
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  const QString row = t.wait_prefixed(QStringLiteral("orders-row-"));
  ASSERT_FALSE(row.isEmpty());
  ASSERT_TRUE(t.tap(row));
  ASSERT_TRUE(t.wait_until(QStringLiteral("sale-lines"), [&](QQuickItem*) { return shown_count(t, "sale-line-0") == 1; }))
      << shown_names(t, "sale-");
  ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
  ASSERT_TRUE(t.tap(QStringLiteral("till-link-waste")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-waste")));
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-settings")));
  (void)t.settled();
  ASSERT_TRUE(t.tap(QStringLiteral("row-metrics")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-metrics")));
  EXPECT_TRUE(wait_for([&] {
    bool named = false;
    std::function<void(QQuickItem*)> walk_texts = [&](QQuickItem* item) {
      if (item->inherits("QQuickText") && item->property("text").toString().contains(QStringLiteral("Espresso"))) named = true;
      for (QQuickItem* child : item->childItems()) walk_texts(child);
    };
    if (QQuickItem* metrics = t.find(QStringLiteral("screen-metrics"))) walk_texts(metrics);
    return named;
  })) << "the metrics name the espresso sold";

  // Arabic, from the person sheet.
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("language-ar")));
  QTest::keyClick(&t.view(), Qt::Key_Escape);
  ASSERT_TRUE(t.gone(QStringLiteral("person-sheet")));
  expect_arabic(t, walk, "metrics");
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  expect_arabic(t, walk, "sell");
  ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
  expect_arabic(t, walk, "floor");
  ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
  expect_arabic(t, walk, "queue-bills");
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-online")));
  expect_arabic(t, walk, "queue-online");
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-kitchen")));
  expect_arabic(t, walk, "queue-kitchen");
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  expect_arabic(t, walk, "orders");
  ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
  // The till's tab as it was left, on its waste page, then its home.
  if (t.wait(QStringLiteral("screen-waste"))) {
    expect_arabic(t, walk, "till-waste");
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  }
  ASSERT_TRUE(t.wait(QStringLiteral("till-link-waste")));
  expect_arabic(t, walk, "till");
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}


// The kitchen board left open while the language changes under it (the person sheet over the
// board): its line reads in the new language, as the menu names the espresso in it, both ways.
TEST(TerminalLanguage, TheKitchenBoardLeftOpenReadsItsLineInTheNewLanguage) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  struct Case {
    const Look& look;
    const char* language;
    QString sent;
    QString shown;
  };
  for (const Case& c : {Case{kEnglishLight, "language-ar", QStringLiteral("Espresso"), QStringLiteral("إسبريسو")},
                        Case{kArabicDark, "language-en", QStringLiteral("إسبريسو"), QStringLiteral("Espresso")}}) {
    SCOPED_TRACE(c.look.name);
    Branch branch;
    ASSERT_TRUE(branch.cloud);
    Terminal t(branch.home, branch.cloud->base_url(), c.look.preferences);
    ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("5678")));
    ASSERT_TRUE(t.fill(QStringLiteral("open-till-amount"), QStringLiteral("500")));
    ASSERT_TRUE(t.tap(QStringLiteral("open-till-button")));
    ASSERT_TRUE(seat_t1_and_send_an_espresso(t));
    ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
    ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-kitchen")));
    ASSERT_TRUE(wait_for([&] { return shown_texts(t, "kds-line-name") == QStringList{c.sent}; }))
        << shown_texts(t, "kds-line-name").join(u',').toStdString();

    ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
    ASSERT_TRUE(t.tap(QString::fromLatin1(c.language)));
    QTest::keyClick(&t.view(), Qt::Key_Escape);
    ASSERT_TRUE(t.gone(QStringLiteral("person-sheet")));
    EXPECT_TRUE(wait_for([&] { return shown_texts(t, "kds-line-name") == QStringList{c.shown}; }))
        << shown_texts(t, "kds-line-name").join(u',').toStdString();
  }
}

}  // namespace
}  // namespace velto::devcloud
