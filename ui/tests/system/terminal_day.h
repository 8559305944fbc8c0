// A branch's day on one terminal, as its staff work it, for the day's test
// (ui/tests/system/terminal_day_test.cpp) and its benchmark (bench/ui/day_bench.cpp), which work the same
// steps: the stand-in of the cloud service in this process, a printer sink on 127.0.0.1, the real UI
// program over the real libvelto_core.so on a temporary folder, offscreen.
//
// The till's day (`sells_for_cash_and_card`): enrol, sign in, point the terminal at the printer and
// test it, pay cash into the drawer, sell for cash (a cappuccino sized and with a syrup from its
// sheet, a combo from the combo sheet, three hibiscus under the quantity deal) and for card, find
// both sales in the orders tab, refund the cappuccino with the manager's PIN, see nothing waiting to
// sync, be refused a sign-out with the till open, close the till on a balanced count, print its
// report and sign out. Then what staff would check: the receipts at the printer, the report's
// figures, and the store, read-only, with every row back from the service with its sequence and the
// service's log holding each command once.
//
// A table's evening (`table_in_two_rounds`): the waiter signs in, points the terminal at the
// printer, seats T1 with two covers and sends a round of espresso, its chit at the printer; a second
// round; the bill page shows both rounds. He signs out; the teller signs in, bumps both rounds on the
// kitchen board and charges the bill from the queue's bills, split between cash and card; T1 is free
// again, and the till closes balanced with the bill's cash leg. The service keeps the bill (its
// rounds come back through the pull: the bill is the service's, not only this terminal's queue) and
// the settled sale.
//
// Each day is its named steps in order (work): a Day holds the stand-in, the printer and the
// terminal, and each step checks what it shows with gtest's assertions (a failed ASSERT ends the
// day where it stands); with `Pictures::taken` a picture of every step, VELTO_WALKTHROUGH_DIR=<dir>
// writing them there, downscaled (the README's walkthrough images). Header only, over the driver
// (ui/tests/system/terminal_driver.h); the including program also links the stand-in and the test support.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/names.h"
#include "devcloud/dev_cloud.h"
#include "testing/mono_png.h"
#include "testing/printer_sink.h"
#include "testing/raster_stream.h"
#include "testing/temp_dir.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud::day {

// The seed's espresso and its payment methods.
inline const QString kEspresso = QStringLiteral("tile-d684ee2a-c550-5d76-8476-18f9409ef91d");
inline const QString kCash = QStringLiteral("charge-method-1b2097c1-98e7-583c-b516-ea1dbfa4e722");
inline const QString kCard = QStringLiteral("charge-method-55cbef53-26e9-5554-93ae-e885626f6816");
inline const QString kCashId = QStringLiteral("1b2097c1-98e7-583c-b516-ea1dbfa4e722");

// The pulled bills' `columns`, read from a terminal's store.
inline std::string bill_sql(std::string_view columns) {
  return "SELECT " + std::string(columns) + " FROM sync_rows WHERE type = '" + std::string(store::row::open_ticket) +
         "'";
}
// The seed's first table, T1 (four seats).
inline const QString kT1 = QStringLiteral("b1e9d8cb-a6c9-5783-871c-9c58c232039a");
inline const QString kCashKind = QStringLiteral("charge-method-kind-1b2097c1-98e7-583c-b516-ea1dbfa4e722");
inline const QString kCardKind = QStringLiteral("charge-method-kind-55cbef53-26e9-5554-93ae-e885626f6816");
inline const QString kCappuccino = QStringLiteral("tile-6636404b-4395-55c3-92fe-28bcc4f26790");
// The cappuccino's syrups and their vanilla; the breakfast combo; the hibiscus of the quantity deal.
inline const QString kMilks = QStringLiteral("6fa3aeab-d2b6-515e-bed0-139926698d7b");
inline const QString kFullCream = QStringLiteral("2838dd3a-79e8-570e-b660-58341b971260");
inline const QString kSyrups = QStringLiteral("829582b1-e2fc-50e9-acef-7e80f5fdcb2f");
inline const QString kVanilla = QStringLiteral("6071cc43-6b37-5589-96fe-801fc0aaa5f9");
inline const QString kBreakfastCombo = QStringLiteral("tile-b62fcfd3-ac3b-5dfb-9b62-7ac74722e47a");
inline const QString kHibiscus = QStringLiteral("tile-634aff11-db39-59e0-929a-a9fd3fe59d81");
inline const QString kHibiscusDeal = QStringLiteral("ccba959b-eb0d-55b5-8fc4-2d072684797c");
inline constexpr qint64 kEspressoMinor = 4500;
// The cash sale: the small cappuccino with its vanilla syrup (55.00 + 10.00), the breakfast combo
// (120.00) and three hibiscus for 100.00; paid with 300.00.
inline constexpr qint64 kCappuccinoMinor = 6500;
inline constexpr qint64 kCashSaleMinor = kCappuccinoMinor + 12000 + 10000;
inline constexpr qint64 kTenderedMinor = 30000;
inline constexpr qint64 kOpeningCashMinor = 50000;  // the seed's open till
inline constexpr qint64 kPaidInMinor = 2000;

struct Look {
  const char* name;
  QByteArray preferences;
  friend void PrintTo(const Look& look, std::ostream* out) { *out << look.name; }
};
// The two looks the day is worked in (the benchmark's is the first).
inline const Look kEnglishLight{"en-light", "velto.motion=reduced\n"};
inline const Look kArabicDark{"ar-dark", "velto.locale=ar\nvelto.theme=dark\nvelto.motion=reduced\n"};

// The stand-in's log lines, kept as they come (from its threads). Each line is written on the
// server's thread after its request was served and before its answer goes: while the log is
// frozen every answer waits there, as a service that has stopped answering (the requests still
// reach it and it still applies them), until the freeze ends.
struct Log {
  std::mutex mutex;
  std::condition_variable thawed;
  std::vector<std::string> lines;
  bool frozen = false;
  void add(const std::string& line) {
    std::unique_lock<std::mutex> lock(mutex);
    lines.push_back(line);
    thawed.wait(lock, [this] { return !frozen; });
  }
  // The service frozen until the answer goes (it thaws it): a terminal's requests wait on their
  // answers meanwhile. Thawed before the terminal or the stand-in goes, which wait on them.
  class Freeze {
   public:
    explicit Freeze(Log& log) : log_(log) { log_.set_frozen(true); }
    ~Freeze() { log_.set_frozen(false); }
    Freeze(const Freeze&) = delete;
    Freeze& operator=(const Freeze&) = delete;

   private:
    Log& log_;
  };
  [[nodiscard]] Freeze freeze() { return Freeze(*this); }
  void set_frozen(bool on) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      frozen = on;
    }
    thawed.notify_all();
  }
  std::vector<std::string> all() {
    const std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
  // The lines of requests the stand-in did not serve: a 404 (a path or record it does not know)
  // or a 5xx. A terminal's day asks nothing it cannot answer.
  std::vector<std::string> unserved() {
    std::vector<std::string> out;
    for (const std::string& line : all()) {
      const std::size_t first = line.find(' ');
      const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
      if (second == std::string::npos) continue;
      const std::string status = line.substr(second + 1, 3);
      if (status == "404" || status.starts_with('5')) out.push_back(line);
    }
    return out;
  }
};


// The stand-in over the seed, its state in a temporary folder and its log kept, and a terminal's
// home beside it: what a test of one terminal starts from (`cloud` empty when it did not start).
struct Branch {
  testing::TempDir dir;
  QString home = QString::fromStdString(dir.path().string());
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::unique_ptr<DevCloud> cloud;

  Branch() {
    QDir().mkpath(home + QStringLiteral("/data"));
    auto started = DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                    .state_file = dir.file("devcloud.db"),
                                    .log = [log = log](const std::string& line) { log->add(line); }});
    EXPECT_TRUE(started.has_value()) << started.error().display();
    if (started) cloud = std::move(*started);
  }
};

// The picture's 256 most used colours: a screen is mostly flat, so this palette keeps its colours
// (Qt's own table for a picture of many colours is a fixed cube, which turns light greys white).
inline QList<QRgb> palette(const QImage& picture) {
  std::map<QRgb, int> uses;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) ++uses[line[x] | 0xff000000u];
  }
  std::vector<std::pair<int, QRgb>> ranked;
  for (const auto& [colour, n] : uses) ranked.emplace_back(-n, colour);
  std::sort(ranked.begin(), ranked.end());
  QList<QRgb> table;
  for (std::size_t i = 0; i < ranked.size() && i < 256; ++i) table.append(ranked[i].second);
  return table;
}

// The steps' pictures: taken (each once the screen has settled, written under
// VELTO_WALKTHROUGH_DIR when it is set), or none and no wait for them (the day's benchmark).
enum class Pictures { taken, none };

class Walk {
 public:
  // `part`: a later part of the day, its pictures in a folder of its own beside the day's.
  Walk(Terminal& terminal, const Look& look, const char* part = nullptr, Pictures pictures = Pictures::taken)
      : terminal_(terminal), look_(look), pictures_(pictures) {
    const QString dir = qEnvironmentVariable("VELTO_WALKTHROUGH_DIR");
    if (pictures_ == Pictures::taken && !dir.isEmpty()) {
      dir_ = dir + u'/' + QString::fromLatin1(look.name) + (part ? u'-' + QString::fromLatin1(part) : QString());
      QDir().mkpath(dir_);
    }
  }
  // A test that failed leaves the screen it stopped on.
  ~Walk() {
    if (!dir_.isEmpty() && ::testing::Test::HasFailure()) terminal_.view().grabWindow().save(dir_ + QStringLiteral("/failed.png"));
  }
  // A picture of the step, once the screen has settled; nothing at all when none are taken.
  void shot(const char* step) {
    if (pictures_ == Pictures::none) return;
    const QImage picture = terminal_.settled();
    EXPECT_FALSE(picture.isNull()) << step;
    if (dir_.isEmpty() || picture.isNull()) return;
    const QImage scaled = picture.scaled(800, 500, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage small = scaled.convertToFormat(QImage::Format_Indexed8, palette(scaled), Qt::ThresholdDither);
    EXPECT_TRUE(small.save(QStringLiteral("%1/%2-%3.png").arg(dir_).arg(++count_, 2, 10, QLatin1Char('0')).arg(QLatin1StringView(step)),
                           "PNG", 0));
  }
  // A printed job as the paper shows it, beside the steps' pictures (an ESC/POS raster job).
  void paper(const char* name, const std::string& job) {
    if (pictures_ == Pictures::none || dir_.isEmpty()) return;
    const testing::PrintedBitmap printed = testing::read_escpos_stream(job);
    EXPECT_EQ(printed.error, "") << name;
    const std::string png = testing::mono_png({printed.bytes_per_row * 8, printed.rows, printed.bytes});
    QFile file(QStringLiteral("%1/paper-%2.png").arg(dir_, QLatin1StringView(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png.data(), static_cast<qint64>(png.size())) ==
                                                       static_cast<qint64>(png.size()))
        << name;
  }

 private:
  Terminal& terminal_;
  const Look& look_;
  Pictures pictures_;
  QString dir_;
  int count_ = 0;
};

// The tab `name` of the shell's rail (on a phone, of its tab bar), by its place among the
// teller's tabs.
inline bool open_tab(Terminal& t, const QString& name) {
  int index = -1;
  const bool found = wait_for(
      [&] {
        const QVariantList tabs = t.property_of(QStringLiteral("role-shell"), "barTabs").toList();
        for (int i = 0; i < tabs.size(); ++i) {
          if (tabs[i].toMap().value(QStringLiteral("name")).toString() == name) index = i;
        }
        return index >= 0;
      },
      kWaitMs);
  // The shell's own judgement of the window (once the shell has taken its width): a phone's tab
  // bar or a tablet's rail.
  (void)wait_for([&] { return t.property_of(QStringLiteral("role-shell"), "width").toInt() == t.view().width(); }, kWaitMs);
  const bool phone = t.property_of(QStringLiteral("role-shell"), "phone").toBool();
  return found && t.tap(QStringLiteral("%1-tab-%2").arg(phone ? QStringLiteral("bar") : QStringLiteral("rail")).arg(index));
}

// The shown items' names that start with `prefix`, for a failure's message.
inline std::string shown_names(Terminal& t, const char* prefix) {
  QStringList names;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (!item->objectName().isEmpty() && item->objectName().startsWith(QLatin1StringView(prefix)) && shown(item))
      names << item->objectName();
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(t.view().contentItem());
  return names.join(u' ').toStdString();
}

// How many shown items are named `name` on the terminal's screen.
inline int shown_count(Terminal& t, const char* name) {
  int n = 0;
  const QString wanted = QString::fromLatin1(name);
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->objectName() == wanted && shown(item)) ++n;
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(t.view().contentItem());
  return n;
}

// The texts of the shown items named `name` on the terminal's screen, in tree order.
inline QStringList shown_texts(Terminal& t, const char* name) {
  QStringList texts;
  const QString wanted = QString::fromLatin1(name);
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->objectName() == wanted && shown(item)) texts << item->property("text").toString();
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(t.view().contentItem());
  return texts;
}

// Whether a done card still shows its sale as queued (not yet taken by the service).
inline bool queued(QQuickItem* card) {
  QObject* done = card != nullptr ? card->property("done").value<QObject*>() : nullptr;
  return done != nullptr && done->property("queued").toBool();
}

// The done card's print line until the receipt printed; the states it went through otherwise.
inline std::string receipt_printed(Terminal& t) {
  QStringList seen;
  const bool printed = wait_for(
      [&] {
        // The line's state is its row's (the text inside names the row's words).
        QQuickItem* text = t.find(QStringLiteral("done-print"));
        const QString state = text != nullptr ? text->parentItem()->property("state").toString() : QString();
        if (!state.isEmpty() && (seen.isEmpty() || seen.last() != state)) seen << state;
        return state == QStringLiteral("printed");
      },
      kWaitMs);
  return printed ? std::string() : "the receipt's print went " + seen.join(QStringLiteral(", ")).toStdString();
}

// The flickable around `item` scrolled to its end, where the item is (a person's swipe up).
inline void scroll_into_view(QQuickItem* item) {
  for (QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
    if (up->inherits("QQuickFlickable")) {
      const qreal end = up->property("contentHeight").toReal() - up->height();
      if (end > 0) up->setProperty("contentY", end);
      return;
    }
  }
}

// The sell screen done with its one running action (it drops a tap while one runs).
inline bool sell_idle(Terminal& t) {
  const bool idle = t.wait_until(QStringLiteral("screen-sell"),
                                 [&](QQuickItem*) { return t.property_of(QStringLiteral("screen-sell"), "sell.busy") == false; });
  EXPECT_TRUE(idle) << "the sell screen is still busy with the add";
  return idle;
}

// A tap on a menu tile, seen in the cart's count, and the sell screen's one action finished before
// the next tap: the screen takes one guarded action at a time and drops a tap while one runs.
inline bool add_to_cart(Terminal& t, const QString& tile, int count) {
  if (!t.tap(tile)) return false;
  const bool seen = t.wait_until(QStringLiteral("cart-count"),
                                 [&](QQuickItem* c) { return c->property("text").toString() == QString::number(count); });
  EXPECT_TRUE(seen) << "the cart counts " << t.property_of(QStringLiteral("cart-count"), "text").toString().toStdString()
                    << ", not " << count;
  return seen && sell_idle(t);
}

// ---- steps on any terminal ----

// The open-till form: the float counted and the till opened, the drawer home shown.
inline bool open_till(Terminal& t, const QString& amount = QStringLiteral("500")) {
  if (!t.wait(QStringLiteral("open-till-form")) || !t.tap(QStringLiteral("open-till-amount"))) return false;
  if (!wait_for([&] { return t.view().activeFocusItem() != nullptr; })) return false;
  // Whatever the form suggests, the float as counted in its place.
  QTest::keyClick(&t.view(), Qt::Key_A, Qt::ControlModifier);
  t.type(amount);
  return t.tap(QStringLiteral("open-till-button")) && t.wait(QStringLiteral("drawer-home"));
}

// The one signed in signs out to the PIN pad: a teller from the person sheet, a waiter (whose
// avatar is his me tab) from there.
inline bool sign_out_to_pin(Terminal& t) {
  if (!t.tap(QStringLiteral("rail-person"))) return false;
  (void)wait_for([&] { return t.find(QStringLiteral("person-sign-out")) != nullptr || t.find(QStringLiteral("sign-out")) != nullptr; });
  const QString button = t.find(QStringLiteral("person-sign-out")) != nullptr ? QStringLiteral("person-sign-out") : QStringLiteral("sign-out");
  if (QQuickItem* item = t.find(button)) Terminal::scroll_into_view(item);
  return t.tap(button) && t.tap(QStringLiteral("modal-primary")) && t.wait(QStringLiteral("pin-pad"));
}

// `pin` on the PIN pad, until `name` is the one signed in.
inline bool sign_in_as(Terminal& t, const QString& pin, const QString& name) {
  return t.enter_pin(pin) && t.wait_until(QStringLiteral("role-shell"), [&](QQuickItem* s) {
    return s->property("personName").toString() == name;
  });
}

// From the floor tab: the table (by its id) seated and a first round of one espresso sent.
inline bool seat_with_a_round(Terminal& t, const QString& table_id) {
  const QString table = QStringLiteral("table-") + table_id;
  if (!open_tab(t, QStringLiteral("floor")) || !t.wait(table)) return false;
  if (t.property_of(table, "selected") != true && !t.tap(table)) return false;
  if (!t.tap(QStringLiteral("floor-detail-seatAndOrder"))) return false;
  if (!t.wait_until(QStringLiteral("screen-sell"), [&](QQuickItem* s) { return s->property("tableId").toString() == table_id; }))
    return false;
  return add_to_cart(t, kEspresso, 1) && t.tap(QStringLiteral("cart-cta")) && t.gone(QStringLiteral("screen-sell"));
}

// From the floor tab: the table's bill page, its lines shown.
inline bool open_bill_page(Terminal& t, const QString& table_id) {
  const QString table = QStringLiteral("table-") + table_id;
  if (!open_tab(t, QStringLiteral("floor")) || !t.wait(table)) return false;
  if (t.property_of(table, "selected") != true && !t.tap(table)) return false;
  return t.tap(QStringLiteral("floor-detail-openBill")) && t.wait(QStringLiteral("screen-bill")) &&
         !t.wait_prefixed(QStringLiteral("bill-line-")).isEmpty();
}

// The open bill of the table `table_id` as the store of the terminal in `home` holds it once
// pulled (empty until then).
inline QString open_bill_of(const QString& home, const QString& table_id) {
  const std::string sql = bill_sql("id") + " AND json_extract(data, '$.table_id') = '" + table_id.toStdString() +
                          "' AND json_extract(data, '$.status') = 'open'";
  const auto rows = query(store_file(home), sql.c_str());
  return rows.size() == 1 ? QString::fromStdString(rows[0][0]) : QString();
}

// The sink has closed `n` jobs, the event loop running meanwhile: a print that starts from a
// reply the terminal gets on its event loop (a reprint fetches its receipt first) cannot start
// while the loop is held.
inline bool sink_closed(const testing::PrinterSink& printer, std::size_t n) {
  return wait_for([&] { return printer.wait_for_closed(n, std::chrono::milliseconds(0)); }, kWaitMs);
}

inline qint64 number(const QVariant& v) { return v.isValid() ? static_cast<qint64>(v.toDouble()) : -1; }

// What the drawer holds once the till's day is done: the float, the cash paid in and the cash
// sale, less the cappuccino refunded in cash.
inline constexpr qint64 kDrawerMinor = kOpeningCashMinor + kPaidInMinor + kCashSaleMinor - kCappuccinoMinor;

// One day's stand-in (in this process, its log kept), printer sink and terminal on a temporary
// folder, with the pictures of its steps, and what a step finds that a later one checks.
struct Day {
  testing::TempDir dir;
  QString home = QString::fromStdString(dir.path().string());
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::unique_ptr<DevCloud> cloud;
  testing::PrinterSink printer;
  const Look& look;
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<Walk> walk;
  QString device;         // the terminal's device code, as its receipts name its sales
  QString cash_sale_id;   // the till's day: the cash sale, as the orders tab lists it
  qint64 bill_total = 0;  // a table's evening: the settled bill's total

  // `part`: the pictures' folder beside the day's (Walk). A stand-in that does not start leaves
  // no terminal (the failure said why) and the day works no step.
  Day(const Look& look_, const char* part, Pictures pictures) : look(look_) { start(part, pictures); }
  Terminal& t() { return *terminal; }

 private:
  void start(const char* part, Pictures pictures) {
    QDir().mkpath(home + QStringLiteral("/data"));
    auto started = DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                    .state_file = dir.file("devcloud.db"),
                                    .log = [log = log](const std::string& line) { log->add(line); }});
    ASSERT_TRUE(started.has_value()) << started.error().display();
    cloud = std::move(*started);
    terminal = std::make_unique<Terminal>(home, cloud->base_url(), look.preferences);
    walk = std::make_unique<Walk>(*terminal, look, part, pictures);
  }
};

// A step of a day: what staff do and what it shows, checked with gtest's assertions.
using Step = void (*)(Day&);

// The steps in order; a failed ASSERT ends the day where it stands.
inline void work(Day& d, std::initializer_list<Step> steps) {
  for (Step step : steps) {
    if (::testing::Test::HasFatalFailure() || d.terminal == nullptr) return;
    step(d);
  }
}

// The printer sheet once open: the sink's address, and a test print that reaches it (its
// picture taken when `shot`).
inline void test_the_printer(Day& d, bool shot) {
  Terminal& t = d.t();
  ASSERT_TRUE(t.wait(QStringLiteral("printer-sheet")));
  ASSERT_TRUE(t.fill(QStringLiteral("printer-host"), QStringLiteral("127.0.0.1:%1").arg(d.printer.port())));
  QTest::keyClick(&t.view(), Qt::Key_Return);
  ASSERT_TRUE(t.tap(QStringLiteral("printer-test")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("printer-status"),
                           [](QQuickItem* s) { return s->property("state").toString() == QStringLiteral("printed"); }))
      << t.property_of(QStringLiteral("printer-status"), "state").toString().toStdString();
  if (shot) d.walk->shot("printer-test");
  EXPECT_TRUE(sink_closed(d.printer, 1)) << "the test print at the sink";
  ASSERT_TRUE(t.tap(QStringLiteral("sheet-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("printer-sheet")));
}

// ---- the till's day ----

// Enrol, then the teller's PIN: her sign-in adopts the till open at the service.
inline void enrol_teller(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  ASSERT_TRUE(t.wait(QStringLiteral("setup-form")));
  walk.shot("set-up");
  ASSERT_TRUE(t.fill(QStringLiteral("setup-code"), QStringLiteral("12345678")));
  ASSERT_TRUE(t.tap(QStringLiteral("setup-activate")));
  ASSERT_TRUE(t.wait(QStringLiteral("pin-pad"))) << "enrolled";
  walk.shot("pin-pad");
  ASSERT_TRUE(t.enter_pin(QStringLiteral("1234")));
  t.settle_after("sign_in");
  ASSERT_TRUE(t.wait(QStringLiteral("role-shell"))) << "signed in";
  ASSERT_TRUE(t.wait(QStringLiteral("screen-till")));
  walk.shot("till");
}

// The printer set from the settings' printer row.
inline void set_printer_from_settings(Day& d) {
  Terminal& t = d.t();
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-settings")));
  (void)t.settled();  // the page in place before its row is tapped
  d.walk->shot("settings");
  ASSERT_TRUE(t.tap(QStringLiteral("row-printer")));
  test_the_printer(d, true);
}

// Cash paid into the drawer, with its note and confirmation.
inline void pay_in(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
  ASSERT_TRUE(t.tap(QStringLiteral("till-link-cash")));
  ASSERT_TRUE(t.tap(QStringLiteral("cash-pay-in")));
  ASSERT_TRUE(t.fill(QStringLiteral("cash-amount"), QStringLiteral("20")));
  ASSERT_TRUE(t.fill(QStringLiteral("cash-note"), QStringLiteral("Float for change")));
  ASSERT_TRUE(t.tap(QStringLiteral("cash-record")));
  ASSERT_TRUE(t.wait(QStringLiteral("cash-row-0"))) << "the pay-in listed with the till's movements";
  walk.shot("cash-in");
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(t.wait(QStringLiteral("till-link-cash"))) << "back at the drawer home";
}

// The cash sale: a small cappuccino with a vanilla syrup from its sheet, the breakfast combo from
// the combo sheet as it comes, and three hibiscus, the quantity deal's 3 for 100.00.
inline void sell_for_cash(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  testing::PrinterSink& printer = d.printer;
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-sell")));
  ASSERT_TRUE(t.tap(kCappuccino));
  ASSERT_TRUE(t.wait(QStringLiteral("item-primary"))) << "the cappuccino opens its sheet";
  // Each choice in the sheet's summary before the next: the sheet takes one change at a time.
  ASSERT_TRUE(t.tap(QStringLiteral("size-Small"))) << shown_names(t, "size-");
  ASSERT_TRUE(t.wait(QStringLiteral("item-summary-size-Small")));
  ASSERT_TRUE(t.tap(QStringLiteral("option-%1-%2").arg(kMilks, kFullCream)));
  ASSERT_TRUE(t.wait(QStringLiteral("item-summary-addon-") + kFullCream));
  ASSERT_TRUE(t.tap(QStringLiteral("group-head-") + kSyrups));
  // The flavours open under the milks, at the foot of the sheet: a swipe up shows them whole.
  const QString vanilla = QStringLiteral("option-%1-%2").arg(kSyrups, kVanilla);
  ASSERT_TRUE(t.wait(vanilla)) << shown_names(t, "option-");
  scroll_into_view(t.find(vanilla));
  ASSERT_TRUE(t.tap(vanilla));
  ASSERT_TRUE(t.wait(QStringLiteral("item-summary-addon-") + kVanilla));
  walk.shot("item-sheet");
  ASSERT_TRUE(t.tap(QStringLiteral("item-primary")));
  ASSERT_TRUE(t.gone(QStringLiteral("item-sheet")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("cart-count"), [](QQuickItem* c) { return c->property("text").toString() == QStringLiteral("1"); }));
  ASSERT_TRUE(sell_idle(t));
  ASSERT_TRUE(t.tap(QStringLiteral("category-ac94de61-e58e-52eb-bccc-3f65e9f26868")));
  ASSERT_TRUE(t.tap(kBreakfastCombo));
  ASSERT_TRUE(t.wait(QStringLiteral("combo-sheet"))) << "the combo opens its sheet";
  walk.shot("combo-sheet");
  ASSERT_TRUE(t.tap(QStringLiteral("combo-save"))) << shown_names(t, "combo-");
  ASSERT_TRUE(t.gone(QStringLiteral("combo-sheet")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("cart-count"), [](QQuickItem* c) { return c->property("text").toString() == QStringLiteral("2"); }))
      << t.property_of(QStringLiteral("cart-count"), "text").toString().toStdString();
  ASSERT_TRUE(sell_idle(t));
  ASSERT_TRUE(t.tap(QStringLiteral("category-29edc46d-69e2-5f90-b0e4-bbb8a15cbc2f")));
  ASSERT_TRUE(add_to_cart(t, kHibiscus, 3));
  ASSERT_TRUE(add_to_cart(t, kHibiscus, 4));
  ASSERT_TRUE(add_to_cart(t, kHibiscus, 5));
  walk.shot("cart");
  // The deal is offered once the third hibiscus is in; applied, it takes the three for 100.00.
  ASSERT_TRUE(t.tap(QStringLiteral("deal-apply-") + kHibiscusDeal)) << shown_names(t, "deal");
  ASSERT_FALSE(t.wait_prefixed(QStringLiteral("deal-applied-")).isEmpty()) << shown_names(t, "deal");
  EXPECT_TRUE(t.gone(QStringLiteral("deal-apply-") + kHibiscusDeal)) << "the applied deal is no longer offered";
  walk.shot("deal");
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCash));
  ASSERT_TRUE(t.fill(QStringLiteral("charge-tendered"), QString::number(kTenderedMinor / 100)));
  // Each seeded method's name is its kind's word ("Cash", "Card"): no tile repeats it under the name.
  EXPECT_EQ(t.find(kCashKind), nullptr);
  EXPECT_EQ(t.find(kCardKind), nullptr) << "the seeded card reads as a card, not as a method of its own kind";
  walk.shot("charge-cash");
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  EXPECT_EQ(receipt_printed(t), "") << "the cash sale";
  // Online, the card turns from queued to the sale as the service took it once it has been sent.
  EXPECT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !queued(c); }))
      << "the cash sale's card still says it is queued";
  walk.shot("done-cash");
  EXPECT_TRUE(sink_closed(printer, 2)) << "the cash sale's receipt at the sink";
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));
}

// One espresso by card.
inline void sell_by_card(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  testing::PrinterSink& printer = d.printer;
  ASSERT_TRUE(t.tap(QStringLiteral("category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b")));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  walk.shot("charge-card");
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  EXPECT_EQ(receipt_printed(t), "") << "the card sale";
  EXPECT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !queued(c); }))
      << "the card sale's card still says it is queued";
  walk.shot("done-card");
  EXPECT_TRUE(sink_closed(printer, 3)) << "the card sale's receipt at the sink";
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));
}

// Both sales in the orders tab.
inline void find_both_sales(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  const QString& home = d.home;
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  ASSERT_TRUE(t.wait(QStringLiteral("orders-list")));
  // Newest first: the card sale, then the cash sale, as the orders table's rows hold them.
  auto* rows = qobject_cast<QAbstractItemModel*>(t.property_of(QStringLiteral("orders-list"), "model").value<QObject*>());
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(wait_for([&] { return rows->rowCount() == 2; }, kWaitMs))
      << "the orders tab lists " << rows->rowCount() << " sale(s)";
  const int total_role = rows->roleNames().key("totalMinor", -1);
  ASSERT_NE(total_role, -1);
  for (const auto& [row, total] : {std::pair{0, kEspressoMinor}, std::pair{1, kCashSaleMinor}}) {
    EXPECT_EQ(number(rows->data(rows->index(row, 0), total_role)), total) << row;
  }
  walk.shot("orders");
  // Each sale by the number its receipt printed, the terminal's device code and its count of the
  // day, once the service has it too: in its row here, in its panel below, in the Z report's range.
  const auto device_code = query(store_file(home), "SELECT v FROM kv WHERE k = 'device_code'");
  ASSERT_EQ(device_code.size(), 1u);
  d.device = QString::fromStdString(device_code[0][0]);
  const QString& device = d.device;
  const int number_role = rows->roleNames().key("number", -1);
  ASSERT_NE(number_role, -1);
  const auto numbers = [&] {
    return QStringList{rows->data(rows->index(0, 0), number_role).toString(), rows->data(rows->index(1, 0), number_role).toString()};
  };
  const QStringList by_receipt{u'#' + device + QStringLiteral("-2"), u'#' + device + QStringLiteral("-1")};
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return numbers() == by_receipt && query(store_file(home), "SELECT okey FROM ledger_orders WHERE srv_seq = 0").empty();
      },
      kWaitMs))
      << "the orders tab numbers them " << numbers().join(u' ').toStdString();
  const int sale_id_role = rows->roleNames().key("saleId", -1);
  ASSERT_NE(sale_id_role, -1);
  d.cash_sale_id = rows->data(rows->index(1, 0), sale_id_role).toString();
}

// One espresso of the cash sale's line given back in cash, with a reason: the sale's lines are
// offered once the stand-in has acknowledged it. Its 65.00 is above what the teller may
// refund alone, so the manager's prompt takes Karim's PIN.
inline void refund_the_cappuccino(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  const QString& home = d.home;
  const QString& device = d.device;
  ASSERT_TRUE(t.tap(QStringLiteral("orders-row-") + d.cash_sale_id));
  ASSERT_TRUE(t.wait(QStringLiteral("sale-lines"))) << "the sale panel lists the sale's lines";
  EXPECT_TRUE(t.property_of(QStringLiteral("sale-header"), "title").toString().contains(u'#' + device + QStringLiteral("-1")))
      << t.property_of(QStringLiteral("sale-header"), "title").toString().toStdString();
  ASSERT_TRUE(t.tap(QStringLiteral("sale-refund")));
  ASSERT_TRUE(t.wait(QStringLiteral("refund-sheet")));
  ASSERT_FALSE(t.wait_prefixed(QStringLiteral("refund-step-")).isEmpty()) << "the refund sheet offers the sale's lines";
  // The cappuccino's line, by the id the service gave it.
  const std::string sale_store = store_file(home);
  const auto cappuccino_line = query(sale_store,
                                     "SELECT json_extract(j.value, '$.id') FROM ledger_orders o, json_each(o.raw, '$.items') j "
                                     "WHERE json_extract(j.value, '$.menu_item_id') = '6636404b-4395-55c3-92fe-28bcc4f26790'");
  ASSERT_EQ(cappuccino_line.size(), 1u);
  const QString step = QStringLiteral("refund-step-") + QString::fromStdString(cappuccino_line[0][0]);
  ASSERT_TRUE(t.wait(step)) << shown_names(t, "refund-step-");
  EXPECT_EQ(t.property_of(step, "max").toInt(), 1) << "the one cappuccino may be given back";
  ASSERT_TRUE(t.tap(step, QStringLiteral("stepper-plus")));
  ASSERT_TRUE(t.wait_until(step, [](QQuickItem* s) { return s->property("value").toInt() == 1; }));
  ASSERT_TRUE(t.wait_until(QStringLiteral("refund-amount"),
                           [](QQuickItem* a) { return a->property("value").toLongLong() == kCappuccinoMinor; }))
      << "the refund's amount: " << t.property_of(QStringLiteral("refund-amount"), "value").toLongLong();
  ASSERT_TRUE(t.tap(QStringLiteral("refund-reason-customer")));
  walk.shot("refund");
  // The sale's three lines push the sheet's confirm below its fold.
  ASSERT_TRUE(t.wait(QStringLiteral("refund-confirm")));
  scroll_into_view(t.find(QStringLiteral("refund-confirm")));
  ASSERT_TRUE(t.tap(QStringLiteral("refund-confirm")));
  ASSERT_TRUE(t.wait(QStringLiteral("manager-pin-sheet"))) << "the refund asks a manager";
  ASSERT_TRUE(wait_for(
      [&] {
        QQuickItem* focus = t.view().activeFocusItem();
        QQuickItem* field = t.find(QStringLiteral("manager-pin"));
        return focus != nullptr && field != nullptr && field->isAncestorOf(focus);
      },
      kWaitMs))
      << "the PIN field takes the keys";
  t.type(QStringLiteral("5678"));
  walk.shot("refund-manager");
  ASSERT_TRUE(t.tap(QStringLiteral("manager-pin-approve")));
  ASSERT_TRUE(t.gone(QStringLiteral("refund-sheet"))) << t.property_of(QStringLiteral("manager-pin-error"), "text").toString().toStdString();
  ASSERT_TRUE(t.wait(QStringLiteral("sale-refunds"))) << "the sale lists its refund";
  walk.shot("refunded");
}

// Nothing waits to be sent: the outbox pill and the settings' sync section.
inline void nothing_waits(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  EXPECT_TRUE(wait_for(
      [&] {
        return t.property_of(QStringLiteral("role-shell"), "outbox.count").toInt() == 0 &&
               t.property_of(QStringLiteral("role-shell"), "outbox.state").toString() == QStringLiteral("synced");
      },
      kWaitMs))
      << "the outbox holds " << t.property_of(QStringLiteral("role-shell"), "outbox.count").toInt() << ", "
      << t.property_of(QStringLiteral("role-shell"), "outbox.state").toString().toStdString();
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
  ASSERT_TRUE(t.wait(QStringLiteral("settings-sync")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("settings-sync"),
                           [](QQuickItem* s) { return s->property("waitingCount") == QVariant(0); }))
      << "the sync section counts " << t.property_of(QStringLiteral("settings-sync"), "waitingCount").toString().toStdString()
      << " waiting";
  EXPECT_EQ(t.find(QStringLiteral("sync-waiting")), nullptr);
  scroll_into_view(t.find(QStringLiteral("settings-sync")));
  walk.shot("sync");
}

// Signing out is refused while the till is open.
inline void sign_out_refused(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.wait(QStringLiteral("person-sign-out")));
  EXPECT_FALSE(t.find(QStringLiteral("person-sign-out"))->isEnabled());
  EXPECT_NE(t.find(QStringLiteral("person-sign-out-hint")), nullptr);
  walk.shot("sign-out-refused");
  QTest::keyClick(&t.view(), Qt::Key_Escape);
  ASSERT_TRUE(t.gone(QStringLiteral("person-sheet")));
}

// The till closed blind on a count of what the drawer should hold: the float, the cash paid in
// and the cash sale, less the cash refunded.
inline void close_the_till(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  testing::PrinterSink& printer = d.printer;
  const QString& device = d.device;
  const qint64 refund = kCappuccinoMinor;
  const qint64 expected_cash = kDrawerMinor;
  ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
  ASSERT_TRUE(t.tap(QStringLiteral("till-header-close")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-close-till")));
  ASSERT_TRUE(t.fill(QStringLiteral("close-count"), QString::number(expected_cash / 100)));
  walk.shot("close-till");
  // A count that agrees needs no reason and no confirmation: the close goes through.
  ASSERT_TRUE(t.tap(QStringLiteral("close-button")));
  ASSERT_TRUE(t.wait(QStringLiteral("till-report-sheet"))) << "the Z report after the close";
  // The report's figures: the float, the pay-in, the three espressos' payments and the drawer's
  // expected cash, once the report has loaded. (Its counted cash is not checked here: right after
  // the close the report sometimes comes without it, when the close was acknowledged before the
  // pull brought the closed till back; the store's till row holds it below.)
  const auto figure = [&](const char* path) { return number(t.property_of(QStringLiteral("till-report-sheet"), path)); };
  EXPECT_TRUE(wait_for([&] { return figure("r.expectedCashMinor") == expected_cash; }, kWaitMs))
      << "the report's expected cash: " << figure("r.expectedCashMinor");
  EXPECT_EQ(figure("r.openingCashMinor"), kOpeningCashMinor);
  EXPECT_EQ(figure("r.cashMovementsInMinor"), kPaidInMinor);
  EXPECT_EQ(figure("r.totalPaymentsMinor"), kCashSaleMinor + kEspressoMinor);
  EXPECT_EQ(figure("r.refundsIssuedAmountMinor"), refund);
  EXPECT_EQ(figure("r.refundsIssuedCashMinor"), refund);
  EXPECT_TRUE(t.wait_until(QStringLiteral("till-report-device"), [&](QQuickItem* line) {
    return line->property("text").toString().contains(device + QStringLiteral("-1\u2026") + device + QStringLiteral("-2"));
  })) << t.property_of(QStringLiteral("till-report-device"), "text").toString().toStdString();
  walk.shot("z-report");
  ASSERT_TRUE(t.tap(QStringLiteral("till-report-print")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("till-report-sheet"), [](QQuickItem* s) {
    return s->property("model").value<QObject*>()->property("print").toString() == QStringLiteral("printed");
  })) << "the till report's print";
  EXPECT_TRUE(sink_closed(printer, 4)) << "the till report at the sink";
  ASSERT_TRUE(t.tap(QStringLiteral("till-report-done")));
  ASSERT_TRUE(t.gone(QStringLiteral("till-report-sheet")));
}

// With the till closed the teller signs out to the PIN pad.
inline void sign_out(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("person-sign-out")));
  ASSERT_TRUE(t.tap(QStringLiteral("modal-primary")));
  ASSERT_TRUE(t.wait(QStringLiteral("pin-pad"))) << "signed out";
  walk.shot("signed-out");
}

// What reached the printer: the test print, two receipts and the till report, each a job of its own.
// What reached the printer, a job each: the test print, the cash sale's receipt and the drawer's
// kick (ESC p), the card sale's receipt, the till report; every printed job starts with ESC @.
inline void check_the_paper(Day& d) {
  Walk& walk = *d.walk;
  testing::PrinterSink& printer = d.printer;
  const std::vector<std::string> jobs = printer.received();
  ASSERT_EQ(jobs.size(), 5u);
  walk.paper("receipt-cash", jobs[1]);
  walk.paper("receipt-card", jobs[3]);
  walk.paper("till-report", jobs[4]);
  EXPECT_EQ(jobs[2].substr(0, 2), std::string("\x1bp")) << "the cash sale opened the drawer";
  for (std::size_t i : {0u, 1u, 3u, 4u}) {
    EXPECT_EQ(jobs[i].substr(0, 2), std::string("\x1b@")) << i;
    EXPECT_GT(jobs[i].size(), 10000u) << i << ": a printed job carries its raster";
  }
}

// The store, read-only. Every ledger row the day wrote came back through the pull as the
// service's version with the feed's sequence (srv_seq above 0), still under the terminal's own
// key; the feed's version clears the row's acknowledgement flag, as the row is now the service's
// and no longer one waiting on its answer (the answers are the outbox drained and the log below).
inline void check_the_store(Day& d) {
  const qint64 cash_sale = kCashSaleMinor;
  const qint64 refund = kCappuccinoMinor;
  const qint64 expected_cash = kDrawerMinor;
  const QString& home = d.home;
  const std::string store = store_file(home);
  ASSERT_FALSE(store.empty()) << "no store under " << home.toStdString();
  const char* unconfirmed_sql =
      "SELECT 'till', id FROM ledger_tills WHERE srv_seq <= 0 UNION ALL SELECT 'order', okey FROM ledger_orders WHERE srv_seq <= 0 "
      "UNION ALL SELECT 'refund', rkey FROM ledger_refunds WHERE srv_seq <= 0 UNION ALL SELECT 'cash', ckey FROM ledger_cash "
      "WHERE srv_seq <= 0";
  EXPECT_TRUE(wait_for([&] { return query(store, unconfirmed_sql).empty(); }, kWaitMs)) << [&] {
    std::string out = "not back from the service:";
    for (const auto& row : query(store, unconfirmed_sql)) out += " " + row[0] + " " + row[1];
    return out;
  }();
  // Both sales, with their totals, the cash sale partly refunded.
  const auto orders =
      query(store, "SELECT total_amount, status, origin, acked, srv_seq > 0, server_id IS NOT NULL FROM ledger_orders ORDER BY total_amount");
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0], (std::vector<std::string>{std::to_string(kEspressoMinor), "completed", "server", "0", "1", "1"}));
  EXPECT_EQ(orders[1], (std::vector<std::string>{std::to_string(cash_sale), "partially_refunded", "server", "0", "1", "1"}));
  // Its lines as the service recorded them: the cappuccino with its syrup, the combo's two picks
  // holding its price, the three hibiscus.
  const std::string lines_sql =
      "SELECT json_extract(j.value, '$.item_name'), json_extract(j.value, '$.line_kind'), json_extract(j.value, '$.quantity'), "
      "json_extract(j.value, '$.line_total') FROM ledger_orders o, json_each(o.raw, '$.items') j WHERE o.total_amount = " +
      std::to_string(cash_sale) + " ORDER BY j.key";
  const auto lines = query(store, lines_sql.c_str());
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{"Cappuccino", "NULL", "1", std::to_string(kCappuccinoMinor)},
                                                          {"Breakfast combo", "combo", "1", "0"},
                                                          {"Foul medames", "combo_part", "1", "6353"},
                                                          {"Turkish coffee", "combo_part", "1", "5647"},
                                                          {"Hibiscus", "NULL", "3", "12000"}}));
  const auto legs = query(store, "SELECT amount, is_cash FROM ledger_payments ORDER BY amount");
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs[0], (std::vector<std::string>{std::to_string(kEspressoMinor), "0"}));
  EXPECT_EQ(legs[1], (std::vector<std::string>{std::to_string(cash_sale), "1"}));
  // The refund: the cappuccino in cash, against the cash sale.
  const std::string refund_sql = "SELECT r.amount, r.is_cash, o.total_amount, r.origin, r.srv_seq > 0 FROM ledger_refunds r "
                                 "LEFT JOIN ledger_orders o ON r.order_id IN (o.okey, o.server_id)";
  const auto refunds = query(store, refund_sql.c_str());
  ASSERT_EQ(refunds.size(), 1u);
  EXPECT_EQ(refunds[0], (std::vector<std::string>{std::to_string(refund), "1", std::to_string(cash_sale), "server", "1"}));
  // The pay-in, with its note and who paid it in.
  EXPECT_EQ(query(store, "SELECT amount, kind, json_extract(raw, '$.note'), json_extract(raw, '$.moved_by_name') FROM ledger_cash"),
            (std::vector<std::vector<std::string>>{{std::to_string(kPaidInMinor), "pay_in", "Float for change", "Mona"}}));
  // The till closed with the count, once the pull brought it back from the service.
  const std::string till_sql = "SELECT status, json_extract(raw, '$.closing_cash_declared') FROM ledger_tills";
  EXPECT_TRUE(wait_for(
      [&] { return query(store, till_sql.c_str()) == std::vector<std::vector<std::string>>{{"closed", std::to_string(expected_cash)}}; },
      kWaitMs))
      << "the till: " << [&] {
           std::string out;
           for (const auto& row : query(store, "SELECT status, origin, acked, srv_seq, raw FROM ledger_tills"))
             for (const auto& c : row) out += c + " | ";
           return out;
         }();
  EXPECT_TRUE(query(store, "SELECT id FROM outbox WHERE status IN ('pending','inflight','dead')").empty()) << "the outbox drained";
}

// The service's log: each replayed command's key once.
inline void check_the_log(Day& d) {
  const std::string store = store_file(d.home);
  const std::shared_ptr<Log>& log = d.log;
  const std::unique_ptr<DevCloud>& cloud = d.cloud;
  std::map<std::string, int> keys;
  const QRegularExpression replay(QStringLiteral("^POST /sync/replay 200 (\\S+)"));
  for (const std::string& line : log->all()) {
    const QRegularExpressionMatch m = replay.match(QString::fromStdString(line));
    if (m.hasMatch() && m.captured(1) != QStringLiteral("-")) ++keys[m.captured(1).toStdString()];
  }
  EXPECT_EQ(keys.size(), 5u) << "the pay-in, two sales, the refund and the close";
  for (const char* sql : {"SELECT okey FROM ledger_orders", "SELECT rkey FROM ledger_refunds", "SELECT ckey FROM ledger_cash"}) {
    for (const auto& row : query(store, sql)) EXPECT_EQ(keys.count(row[0]), 1u) << sql << ": " << row[0];
  }
  for (const auto& [key, times] : keys) EXPECT_EQ(times, 1) << key;
  EXPECT_GE(cloud->applied_commands(), static_cast<std::int64_t>(keys.size()));
  EXPECT_EQ(log->unserved(), std::vector<std::string>{}) << "every request of the day served";
}

// ---- a table's evening ----

// The seed's espresso as the screen in `look` names it.
inline QString espresso_in(const Look& look) {
  return std::string(look.name) == "ar-dark" ? QStringLiteral("إسبريسو") : QStringLiteral("Espresso");
}

// Youssef, the waiter, signs in on the enrolled terminal and points it at the printer from his me
// tab (a waiter has no settings tab).
inline void waiter_signs_in(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("2468")));
  t.settle_after("sign_in");
  ASSERT_TRUE(t.wait(QStringLiteral("role-shell"))) << "the waiter signed in";
  ASSERT_TRUE(t.wait(QStringLiteral("screen-floor"))) << "a waiter starts on the floor";
  EXPECT_EQ(t.property_of(QStringLiteral("role-shell"), "personName").toString(), QStringLiteral("Youssef"));
  ASSERT_TRUE(open_tab(t, QStringLiteral("me")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-me")));
  (void)t.settled();  // the page in place before its row is tapped
  walk.shot("waiter-me");
  ASSERT_TRUE(t.tap(QStringLiteral("row-printer")));
  test_the_printer(d, false);
}

// T1 seated with two covers, straight into its order.
inline void seat_t1_for_two(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  const QString table = QStringLiteral("table-") + kT1;
  ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-floor")));
  walk.shot("floor");
  ASSERT_TRUE(t.tap(table));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-detail-seatAndOrder")));
  while (t.property_of(QStringLiteral("floor-detail-covers"), "value").toInt() > 2) {
    const int before = t.property_of(QStringLiteral("floor-detail-covers"), "value").toInt();
    ASSERT_TRUE(t.tap(QStringLiteral("stepper-minus")));
    ASSERT_TRUE(t.wait_until(QStringLiteral("floor-detail-covers"),
                             [&](QQuickItem* s) { return s->property("value").toInt() == before - 1; }));
  }
  walk.shot("seat");
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-seatAndOrder")));
  t.settle_after("seat_and_order");
  ASSERT_TRUE(t.wait_until(QStringLiteral("screen-sell"), [](QQuickItem* s) { return s->property("tableId").toString() == kT1; }))
      << "T1's cart";
}

// The first round: two espressos sent to the kitchen; the chit at the printer.
inline void first_round(Day& d) {
  const QString table = QStringLiteral("table-") + kT1;
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  testing::PrinterSink& printer = d.printer;
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 2));
  walk.shot("round-1");
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-sell"))) << "the fired round pops the table's cart";
  EXPECT_TRUE(sink_closed(printer, 2)) << "the first round's chit at the sink";
  EXPECT_TRUE(t.wait_until(table, [](QQuickItem* g) { return g->property("covers").toInt() == 2; })) << "T1 seats two";
}

// The second round: one espresso, from the table's add-a-round.
inline void second_round(Day& d) {
  const QString table = QStringLiteral("table-") + kT1;
  Terminal& t = d.t();
  testing::PrinterSink& printer = d.printer;
  ASSERT_TRUE(t.tap(table));
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-addRound"))) << "the table has its bill";
  ASSERT_TRUE(t.wait_until(QStringLiteral("screen-sell"), [](QQuickItem* s) { return s->property("tableId").toString() == kT1; }));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-sell")));
  EXPECT_TRUE(sink_closed(printer, 3)) << "the second round's chit at the sink";
}

// Both rounds at the service: its bill comes back through the pull, nothing left queued.
inline void bill_at_the_service(Day& d) {
  Terminal& t = d.t();
  const QString& home = d.home;
  EXPECT_TRUE(wait_for([&] { return t.property_of(QStringLiteral("role-shell"), "outbox.count").toInt() == 0; }, kWaitMs))
      << "the outbox holds " << t.property_of(QStringLiteral("role-shell"), "outbox.count").toInt();
  const std::string store = store_file(home);
  const std::string bills =
      bill_sql("json_extract(data, '$.status'), json_array_length(data, '$.items'), json_extract(data, '$.subtotal')");
  EXPECT_TRUE(wait_for(
      [&] {
        return query(store, bills.c_str()) ==
               std::vector<std::vector<std::string>>{{"open", "2", std::to_string(3 * kEspressoMinor)}};
      },
      kWaitMs))
      << "the service's bill as pulled";
}

// The bill page shows both rounds; a waiter takes no money, so its charge is not his.
inline void bill_page(Day& d) {
  const QString table = QStringLiteral("table-") + kT1;
  const std::string store = store_file(d.home);
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  const Look& look = d.look;
  ASSERT_TRUE(t.tap(table));
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-openBill")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-bill")));
  ASSERT_TRUE(t.wait(QStringLiteral("bill-round-2")));
  // The bill's lines in the screen's language, as the menu names the item.
  const auto first_line = query(store, bill_sql("json_extract(data, '$.items[0].id')").c_str());
  ASSERT_EQ(first_line.size(), 1u);
  const QString espresso = espresso_in(look);
  const QString line_title =
      t.property_of(QStringLiteral("bill-line-") + QString::fromStdString(first_line[0][0]), "title").toString();
  EXPECT_TRUE(line_title.contains(espresso)) << line_title.toStdString();
  walk.shot("bill");
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-bill")));
}

// The waiter signs out (he holds no till); Mona signs in, her open till adopted.
inline void waiter_out_teller_in(Day& d) {
  Terminal& t = d.t();
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-me"))) << "a waiter's avatar is his me tab";
  // His open bill by its own reference, which names its table, once the service has it.
  EXPECT_TRUE(t.wait_until(QStringLiteral("me-bill-0"),
                           [](QQuickItem* row) { return row->property("title").toString() == QStringLiteral("T1-0001"); }))
      << "the me tab names the bill " << t.property_of(QStringLiteral("me-bill-0"), "title").toString().toStdString();
  ASSERT_TRUE(t.wait(QStringLiteral("sign-out")));
  scroll_into_view(t.find(QStringLiteral("sign-out")));
  ASSERT_TRUE(t.tap(QStringLiteral("sign-out")));
  ASSERT_TRUE(t.tap(QStringLiteral("modal-primary")));
  ASSERT_TRUE(t.wait(QStringLiteral("pin-pad"))) << "the waiter signed out";
  ASSERT_TRUE(t.enter_pin(QStringLiteral("1234")));
  t.settle_after("sign_in");
  ASSERT_TRUE(t.wait_until(QStringLiteral("role-shell"),
                           [](QQuickItem* s) { return s->property("personName").toString() == QStringLiteral("Mona"); }))
      << "the teller signed in";
}

// The kitchen board on the teller's queue (the branch works its kitchen tickets at the till):
// T1's two rounds, each bumped whole.
inline void bump_both_rounds(Day& d) {
  const QString espresso = espresso_in(d.look);
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
  // The kitchen segment counts T1's two rounds at first sight, before its board was ever opened.
  EXPECT_TRUE(t.wait_until(QStringLiteral("queue-segment-kitchen-badge"),
                           [](QQuickItem* b) { return b->property("text").toString() == QStringLiteral("2"); }))
      << "the kitchen segment counts "
      << t.property_of(QStringLiteral("queue-segment-kitchen-badge"), "text").toString().toStdString();
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-kitchen"))) << "the queue offers the kitchen board";
  ASSERT_TRUE(t.wait(QStringLiteral("kds-board")));
  // Each segment holds its whole glyph, label and badge, in either language.
  for (const char* segment : {"queue-segment-bills", "queue-segment-online", "queue-segment-kitchen"}) {
    QQuickItem* button = t.find(QString::fromLatin1(segment));
    ASSERT_NE(button, nullptr) << segment;
    EXPECT_LE(button->implicitWidth(), button->width())
        << segment << " (" << button->property("label").toString().toStdString() << ") is cut";
  }
  EXPECT_TRUE(wait_for([&] { return shown_count(t, "kds-card-title") == 2; }, kWaitMs))
      << "the board shows " << shown_count(t, "kds-card-title") << " round(s)";
  // The board names each round's line in the screen's language, as the bill does.
  EXPECT_TRUE(wait_for(
      [&] {
        const QStringList names = shown_texts(t, "kds-line-name");
        return names.size() == 2 && std::ranges::all_of(names, [&](const QString& n) { return n.contains(espresso); });
      },
      kWaitMs))
      << shown_texts(t, "kds-line-name").join(u'|').toStdString();
  walk.shot("kitchen");
  for (int bumped = 1; bumped <= 2; ++bumped) {
    ASSERT_TRUE(t.tap(QStringLiteral("kds-bump-all")));
    t.settle_after("bump");
    ASSERT_TRUE(wait_for([&] { return shown_count(t, "kds-bump-all") == 2 - bumped; }, kWaitMs))
        << "round " << bumped << " bumped";
  }
  walk.shot("kitchen-bumped");
}

// The queue's bills: T1's bill, charged split, part cash and the rest by card.
inline void charge_split(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  testing::PrinterSink& printer = d.printer;
  const Look& look = d.look;
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-bills")));
  ASSERT_TRUE(t.wait(QStringLiteral("queue-bills")));
  const QString charge_bill = t.wait_prefixed(QStringLiteral("queue-charge-"));
  ASSERT_NE(charge_bill, QStringLiteral("queue-charge-")) << "T1's bill in the queue";
  ASSERT_FALSE(charge_bill.isEmpty()) << "T1's bill in the queue";
  walk.shot("queue-bills");
  ASSERT_TRUE(t.tap(charge_bill));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-split")));
  // 50.00 in cash; the sheet puts the rest on the card.
  ASSERT_TRUE(t.fill(QStringLiteral("charge-split-") + kCashId, QStringLiteral("50")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("charge-split-remaining"),
                           [](QQuickItem* r) { return r->property("even").toBool(); }));
  walk.shot("bill-split");
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  // The card names both legs, not the card's alone, by the seed's labels.
  const bool arabic = look.preferences.contains("velto.locale=ar");
  const QString paid_with = arabic ? QStringLiteral("نقدي + بطاقة") : QStringLiteral("Cash + Card");
  EXPECT_TRUE(t.property_of(QStringLiteral("done-detail"), "text").toString().startsWith(paid_with))
      << t.property_of(QStringLiteral("done-detail"), "text").toString().toStdString();
  walk.shot("bill-charged");
  // At the printer after the two rounds' chits: the bill's receipt, then the drawer's kick for its
  // cash leg (ESC p).
  ASSERT_TRUE(sink_closed(printer, 5)) << "the split's receipt and the drawer's kick at the sink";
  {
    const std::vector<std::string> printed = printer.received();
    EXPECT_EQ(printed[3].substr(0, 2), std::string("\x1b@")) << "the bill's receipt";
    EXPECT_GT(printed[3].size(), 10000u) << "the receipt carries its raster";
    EXPECT_EQ(printed[4].substr(0, 2), std::string("\x1bp")) << "the cash leg opened the drawer";
  }
}

// T1 cleaned from the done card: its "Cleared" is the settled bill's one ask (no prompt to clean
// the table follows); the card closes, and the floor shows T1 free.
inline void clear_t1(Day& d) {
  const QString table = QStringLiteral("table-") + kT1;
  const std::string store = store_file(d.home);
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  const std::string t1_sql =
      "SELECT json_extract(data, '$.status') FROM sync_rows WHERE type = 'floor_table' AND id = '" + kT1.toStdString() + "'";
  const auto t1_free = [&] { return query(store, t1_sql.c_str()) == std::vector<std::vector<std::string>>{{"free"}}; };
  ASSERT_TRUE(t.tap(QStringLiteral("done-clear")));
  t.settle_after("cleared");
  EXPECT_TRUE(wait_for(t1_free, kWaitMs))
      << "T1 at the service: " << (query(store, t1_sql.c_str()).empty() ? "-" : query(store, t1_sql.c_str())[0][0]);
  EXPECT_EQ(t.find(QStringLiteral("table-clear-sheet")), nullptr) << "a settled bill also asked to clear its table";
  // Its table cleared, the card closes itself.
  EXPECT_TRUE(wait_for([&] { return t.find(QStringLiteral("done-card")) == nullptr; }, kWaitMs));
  ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
  EXPECT_TRUE(t.wait_until(table, [](QQuickItem* g) { return g->property("urgency").toString() == QStringLiteral("free"); }))
      << "T1 is " << t.property_of(table, "urgency").toString().toStdString();
  EXPECT_TRUE(wait_for([&] { return t.property_of(QStringLiteral("role-shell"), "outbox.count").toInt() == 0; }, kWaitMs));
  EXPECT_TRUE(wait_for(
      [&] {
        return query(store, bill_sql("json_extract(data, '$.status')").c_str()) ==
               std::vector<std::vector<std::string>>{{"settled"}};
      },
      kWaitMs));
  EXPECT_EQ(t.find(QStringLiteral("table-clear-sheet")), nullptr) << "no second ask after the card's Cleared";
  walk.shot("table-free");
  // The charged bill's rounds have left the kitchen board: the kitchen is done with them.
  ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-kitchen")));
  ASSERT_TRUE(t.wait(QStringLiteral("kds-board")));
  EXPECT_TRUE(wait_for([&] { return shown_count(t, "kds-card-title") == 0; }, kWaitMs))
      << "the board still shows " << shown_count(t, "kds-card-title") << " round(s) of the charged bill";
}

// The settled sale came back through the pull as the service's version, with the feed's
// sequence, under the bill's own key and naming the sale the service made of it.
inline void settled_sale_back(Day& d) {
  const std::string store = store_file(d.home);

  const std::string sale_sql =
      "SELECT total_amount, origin, acked, srv_seq > 0, okey = json_extract(raw, '$.open_ticket_id'), "
      "server_id IS NOT NULL AND server_id <> okey FROM ledger_orders";
  EXPECT_TRUE(wait_for(
      [&] {
        const auto rows = query(store, sale_sql.c_str());
        return rows.size() == 1 && rows[0][1] == "server" && rows[0][3] == "1";
      },
      kWaitMs))
      << "the settled sale not back from the service";
  const auto sale = query(store, sale_sql.c_str());
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(sale[0], (std::vector<std::string>{sale[0][0], "server", "0", "1", "1", "1"}));
  const auto legs = query(store, "SELECT amount, is_cash FROM ledger_payments ORDER BY is_cash");
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs[1][1], "1");
  EXPECT_EQ(legs[1][0], "5000");
  EXPECT_EQ(legs[0][1], "0");
  EXPECT_EQ(std::stoll(legs[0][0]) + 5000, std::stoll(sale[0][0])) << "the legs make the bill's total";
  d.bill_total = std::stoll(sale[0][0]);
}

// The bill's cash leg is in the drawer: the till closes balanced on the float and the 50.00, its
// report with the bill's whole total as payments.
inline void close_with_the_bills_cash(Day& d) {
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  const std::shared_ptr<Log>& log = d.log;
  const qint64 expected_cash = kOpeningCashMinor + 5000;
  ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
  ASSERT_TRUE(t.tap(QStringLiteral("till-header-close")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-close-till")));
  ASSERT_TRUE(t.fill(QStringLiteral("close-count"), QString::number(expected_cash / 100)));
  ASSERT_TRUE(t.tap(QStringLiteral("close-button")));
  ASSERT_TRUE(t.wait(QStringLiteral("till-report-sheet"))) << "the report after the close";
  const auto figure = [&](const char* path) { return number(t.property_of(QStringLiteral("till-report-sheet"), path)); };
  EXPECT_TRUE(wait_for([&] { return figure("r.expectedCashMinor") == expected_cash; }, kWaitMs))
      << "the report's expected cash: " << figure("r.expectedCashMinor");
  EXPECT_EQ(figure("r.totalPaymentsMinor"), d.bill_total);
  walk.shot("z-report");
  EXPECT_EQ(log->unserved(), std::vector<std::string>{}) << "every request of the evening served";
}

// ---- the days ----

// The till's day, in the look `look`.
inline void sells_for_cash_and_card(const Look& look, Pictures pictures = Pictures::taken) {
  Day d(look, nullptr, pictures);
  work(d, {&enrol_teller, &set_printer_from_settings, &pay_in, &sell_for_cash, &sell_by_card, &find_both_sales,
           &refund_the_cappuccino, &nothing_waits, &sign_out_refused, &close_the_till, &sign_out, &check_the_paper,
           &check_the_store, &check_the_log});
}

// A table's evening, in the look `look`.
inline void table_in_two_rounds(const Look& look, Pictures pictures = Pictures::taken) {
  Day d(look, "table", pictures);
  work(d, {&waiter_signs_in, &seat_t1_for_two, &first_round, &second_round, &bill_at_the_service, &bill_page,
           &waiter_out_teller_in, &bump_both_rounds, &charge_split, &clear_t1, &settled_sale_back,
           &close_with_the_bills_cash});
}

}  // namespace velto::devcloud::day
