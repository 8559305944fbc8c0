// The terminal as its end-to-end tests drive it: the UI program's root (Velto.App from the build's
// run-time folder, as velto loads it) in a window over the real libvelto_core.so on a home folder of
// its own, found and worked by object names with QTest's mouse and key events, every step waiting
// on a condition of the screen (never a sleep). Header only; the including program defines
// VELTO_RUNTIME_DIR and links Qt Quick, Qt Test and SQLite (the store read back).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJSValue>
#include <QLibrary>
#include <QMetaProperty>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <QStyleHints>
#include <QUrl>
#include <QVariant>
#include <QTest>

#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velto::devcloud {

// Generous: a loaded 2-core machine running the sanitizer build.
inline constexpr int kWaitMs = 60000;

// The processor time of the calling thread so far, in nanoseconds.
inline std::int64_t thread_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The driver's waits in this process so far (the day's benchmark reads them), by kind: a tap's
// wait for its item to stand still, a wait for a settled screen, and every other wait on a
// condition or on the printer sink. For each, how many, their wall time, the processor time the
// waiting thread spent inside them (the events it handled while it waited, and the checks) and,
// of that, the time in the driver's own checks of the condition. A wait made inside another
// counts in the outer one only.
struct Waits {
  enum Kind { tap, settle, other, kinds };
  int count[kinds] = {};
  std::int64_t wall_ns[kinds] = {};
  std::int64_t cpu_ns[kinds] = {};
  std::int64_t check_cpu_ns[kinds] = {};
  int depth = 0;
};
inline Waits& driver_waits() {
  static Waits waits;
  return waits;
}

// Times the wait it lives across, as a wait of `kind`.
class TimedWait {
 public:
  explicit TimedWait(Waits::Kind kind) : kind_(kind) {
    if (driver_waits().depth++ > 0) return;
    wall_ = std::chrono::steady_clock::now();
    cpu_ = thread_cpu_ns();
  }
  ~TimedWait() {
    Waits& waits = driver_waits();
    if (--waits.depth > 0) return;
    ++waits.count[kind_];
    waits.wall_ns[kind_] += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wall_).count();
    waits.cpu_ns[kind_] += thread_cpu_ns() - cpu_;
  }
  TimedWait(const TimedWait&) = delete;
  TimedWait& operator=(const TimedWait&) = delete;

 private:
  Waits::Kind kind_;
  std::chrono::steady_clock::time_point wall_;
  std::int64_t cpu_ = 0;
};

// The acts a person waits on, measured when the day's benchmark asks (`measure`): for each act, the
// longest time from its tap to the window's last change that the driver saw after it
// (Terminal::settle_after).
struct Settles {
  bool measure = false;
  std::map<std::string, double> ms;
};
inline Settles& driver_settles() {
  static Settles settles;
  return settles;
}

// QTest::qWaitFor, timed as one of the driver's waits.
template <typename Check>
bool wait_for(Check holds, int timeout = kWaitMs, Waits::Kind kind = Waits::other) {
  Waits& waits = driver_waits();
  const bool outer = waits.depth == 0;
  const TimedWait timing(kind);
  return QTest::qWaitFor(
      [&] {
        if (!outer) return bool(holds());
        const std::int64_t start = thread_cpu_ns();
        const bool held = holds();
        waits.check_cpu_ns[kind] += thread_cpu_ns() - start;
        return held;
      },
      timeout);
}

// The UI program's own start-up, from its library as velto runs it (runner/host.h), once the
// application object is made; false, and why on stderr, when the program cannot start.
inline bool start_ui_program() {
  // Text cursors stand still, so that a screen settles for its picture.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  const QString module_dir = QStringLiteral(VELTO_RUNTIME_DIR "/data/qml/Velto/App");
  QFile qmldir(module_dir + QStringLiteral("/qmldir"));
  QString library_name;
  if (qmldir.open(QIODevice::ReadOnly | QIODevice::Text)) {
    while (!qmldir.atEnd()) {
      QList<QByteArray> words = qmldir.readLine().simplified().split(' ');
      if (!words.isEmpty() && words[0] == "optional") words.removeFirst();
      if (words.size() >= 2 && words[0] == "plugin") library_name = module_dir + QStringLiteral("/") + QString::fromUtf8(words[1]);
    }
  }
  QLibrary library(library_name);
  using StartUp = bool (*)();
  auto start_up = reinterpret_cast<StartUp>(library.resolve("velto_app_start_up"));
  if (start_up == nullptr) {
    std::fprintf(stderr, "the UI program in %s cannot start: %s\n", qPrintable(module_dir), qPrintable(library.errorString()));
    return false;
  }
  (void)start_up();
  return true;
}

// Rows of a read-only query on the store, each as its columns' texts.
inline std::vector<std::vector<std::string>> query(const std::string& file, const char* sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// The terminal's store under `home` (the one SQLite file the core keeps there).
inline std::string store_file(const QString& home) {
  QDirIterator it(home + QStringLiteral("/data"), {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
  return it.hasNext() ? it.next().toStdString() : std::string();
}

// Shown: visible all the way up, fully opaque, of some size.
inline bool shown(const QQuickItem* item) {
  if (item == nullptr || item->width() <= 0 || item->height() <= 0) return false;
  for (const QQuickItem* i = item; i != nullptr; i = i->parentItem()) {
    if (!i->isVisible() || i->opacity() < 1.0) return false;
  }
  return true;
}

// The first shown item under `item` whose object name is `name` (or starts with it, `prefix`).
inline QQuickItem* find_in(QQuickItem* item, const QString& name, bool prefix = false) {
  // Nothing under a hidden or see-through item is shown (above): its items are not looked at.
  if (item == nullptr || !item->isVisible() || item->opacity() < 1.0) return nullptr;
  if ((prefix ? item->objectName().startsWith(name) : item->objectName() == name) && shown(item)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_in(child, name, prefix)) return found;
  }
  return nullptr;
}

// Every shown text under `at` that its item cuts ("Start prepari…"), as "name: text": the kit's
// own judgement where the text has one (a clipped text cut by more than half a pixel), else Qt's.
inline QStringList cut_texts(const QQuickItem* at) {
  QStringList out;
  if (at == nullptr || !at->isVisible() || at->opacity() <= 0) return out;
  const QVariant kit_cut = at->property("cut");
  if (at->inherits("QQuickText") && (kit_cut.isValid() ? kit_cut.toBool() : at->property("truncated").toBool())) {
    const QQuickItem* named = at;
    while (named != nullptr && named->objectName().isEmpty()) named = named->parentItem();
    out.append((named ? named->objectName() : QStringLiteral("?")) + QStringLiteral(": ") + at->property("text").toString());
  }
  for (const QQuickItem* child : at->childItems()) out += cut_texts(child);
  return out;
}

// The same, joined for a failure's message ("" when nothing is cut).
inline std::string cut(const QQuickItem* at) { return cut_texts(at).join(QStringLiteral(" | ")).toStdString(); }

// The terminal: the UI program's root in a view, over the store in `home`, with the display
// preferences `preferences` (lines of the preference file's [General] group) chosen before.
class Terminal {
 public:
  Terminal(const QString& home, const std::string& base_url, const QByteArray& preferences = {}) {
    const QString settings = home + QStringLiteral("/velto.conf");
    if (!preferences.isEmpty()) {
      QFile file(settings);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("[General]\n" + preferences);
    }
    QQmlEngine& engine = *view_.engine();
    const QString data = QStringLiteral(VELTO_RUNTIME_DIR "/data");
    engine.addImportPath(data + QStringLiteral("/qml"));
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // What the boot takes instead of the build's address and the user's folders (frame/boot.h).
    engine.setProperty("velto.boot_settings",
                       QVariantMap{{QStringLiteral("appSupportDir"), home + QStringLiteral("/data")},
                                   {QStringLiteral("settingsFile"), settings},
                                   {QStringLiteral("baseUrl"), QString::fromStdString(base_url)}});
    auto* component = new QQmlComponent(&engine, &view_);
    component->setData("import Velto.App\nVeltoApp {}\n", QUrl::fromLocalFile(data + QStringLiteral("/root.qml")));
    root_ = qobject_cast<QQuickItem*>(component->create());
    EXPECT_NE(root_, nullptr) << component->errorString().toStdString();
    if (root_ == nullptr) return;
    view_.setResizeMode(QQuickView::SizeRootObjectToView);
    view_.setContent(QUrl(), component, root_);
    view_.resize(1280, 800);
    view_.show();
  }
  ~Terminal() { view_.close(); }

  QQuickView& view() { return view_; }
  QQmlEngine& engine() { return *view_.engine(); }
  QQuickItem* find(const QString& name) { return find_in(view_.contentItem(), name); }
  // The shown item `name` inside the shown item `within` (a stepper's key on one row).
  QQuickItem* find(const QString& within, const QString& name) { return find_in(find(within), name); }
  // The object name of the first shown item whose name starts with `prefix`, once there is one.
  QString wait_prefixed(const QString& prefix) {
    QString name;
    (void)wait_for(
        [&] {
          QQuickItem* item = find_in(view_.contentItem(), prefix, true);
          if (item != nullptr) name = item->objectName();
          return item != nullptr;
        },
        kWaitMs);
    return name;
  }
  bool wait(const QString& name) {
    return wait_for([&] { return find(name) != nullptr; });
  }
  bool gone(const QString& name) {
    return wait_for([&] { return find(name) == nullptr; });
  }
  // Until `holds` is true of the shown item `name`.
  template <typename Check>
  bool wait_until(const QString& name, Check holds) {
    return wait_for([&] {
      QQuickItem* item = find(name);
      return item != nullptr && holds(item);
    });
  }
  // True while a sheet, dialog or top card popped from the overlay stack still plays its exit
  // (its scrim still takes the clicks meant for the screen under it).
  bool overlay_leaving() {
    if (overlay_host_ == nullptr) overlay_host_ = find_host(view_.contentItem());
    if (overlay_host_ == nullptr) return false;
    return overlay_host_->childItems().size() > overlay_host_->property("depth").toInt();
  }
  // A click at the middle of the shown, enabled item, once it stood still for 150 ms (not a
  // button of a sheet still sliding in) and no overlay is on its way out.
  // Whether the toast's pill is shown over the window's point `at`.
  bool under_toast(QPointF at) {
    QQuickItem* host = find_in(view_.contentItem(), QStringLiteral("app-toast-host"));
    auto* pill = host != nullptr ? host->property("pill").value<QQuickItem*>() : nullptr;
    return pill != nullptr && pill->isVisible() && pill->contains(pill->mapFromScene(at));
  }
  // Scrolls the nearest flickable holding `item` so that the item stands in the middle of it;
  // whether there was one to scroll.
  static bool scroll_into_view(QQuickItem* item) {
    for (QQuickItem* p = item->parentItem(); p != nullptr; p = p->parentItem()) {
      if (!p->inherits("QQuickFlickable")) continue;
      auto* content = p->property("contentItem").value<QQuickItem*>();
      if (content == nullptr) continue;
      const qreal centre = content->mapFromItem(item, QPointF(0, item->height() / 2)).y();
      const qreal most = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
      p->setProperty("contentY", std::clamp<qreal>(centre - p->height() / 2, 0, most));
      return true;
    }
    return false;
  }
  bool tap(const QString& name) { return tap(QString(), name); }
  // The same for the item `name` inside the shown item `within` (none: anywhere).
  bool tap(const QString& within, const QString& name) {
    const std::optional<QPoint> at = still_at(within, name);
    if (!at) return false;
    QTest::mouseClick(&view_, Qt::LeftButton, {}, *at);
    ++taps_made_;
    return true;
  }
  // Where tap() clicks the item `name` inside `within` (none: anywhere): its middle, once it is
  // shown, enabled and has stood still for 150 ms; none when it did not come.
  std::optional<QPoint> still_at(const QString& within, const QString& name) {
    QPointF last(-1, -1);
    auto since = std::chrono::steady_clock::now();
    QQuickItem* item = nullptr;
    const bool still = wait_for(
        [&] {
          item = within.isEmpty() ? find(name) : find(within, name);
          if (item == nullptr || !item->isEnabled() || overlay_leaving()) return false;
          QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
          // Below or above the window: scrolled into view first, as a person swipes to a row.
          const QRectF window(0, 0, view_.width(), view_.height());
          if (!window.contains(at) && scroll_into_view(item)) {
            at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
          }
          // Still outside (a sheet whose slide-in has not begun yet): not there for a finger.
          if (!window.contains(at)) return false;
          // A toast standing over the item takes the tap (as it would a person's): wait it out.
          if (under_toast(at)) return false;
          const auto now = std::chrono::steady_clock::now();
          if (at != last) {
            last = at;
            since = now;
            return false;
          }
          return now - since >= std::chrono::milliseconds(150);
        },
        kWaitMs, Waits::tap);
    if (!still) return std::nullopt;
    return last.toPoint();
  }
  void type(const QString& text) {
    for (QChar c : text) QTest::keyClick(&view_, c.toLatin1());
  }
  // A tap on the field `name`, then `text` typed into it once it has the focus.
  bool fill(const QString& name, const QString& text) {
    if (!tap(name)) return false;
    if (!wait_for([&] { return view_.activeFocusItem() != nullptr; })) return false;
    type(text);
    return true;
  }
  // The digits on the pad, then its sign-in button (a PIN shorter than six does not submit itself).
  // A new terminal enrolled with the seed's code 12345678, then `pin` entered on its PIN pad.
  bool enrol_and_enter(const QString& pin) {
    return wait(QStringLiteral("setup-form")) && fill(QStringLiteral("setup-code"), QStringLiteral("12345678")) &&
           tap(QStringLiteral("setup-activate")) && wait(QStringLiteral("pin-pad")) && enter_pin(pin);
  }
  bool enter_pin(const QString& digits) {
    for (QChar d : digits) {
      if (!tap(QStringLiteral("pin-key-") + d)) return false;
    }
    return tap(QStringLiteral("teller-sign-in"));
  }
  // The property `path` (dotted) of the shown item `name`; invalid when either is not there.
  QVariant property_of(const QString& name, const char* path) {
    QQuickItem* item = find(name);
    if (item == nullptr) return {};
    QVariant value = QVariant::fromValue<QObject*>(item);
    for (const QByteArray& part : QByteArray(path).split('.')) {
      if (value.metaType() == QMetaType::fromType<QJSValue>()) value = value.value<QJSValue>().toVariant();
      QObject* object = value.value<QObject*>();
      if (object == nullptr && value.metaType().flags().testFlag(QMetaType::IsGadget)) {
        // A value type of the bridge's records: its property by name.
        const QMetaObject* meta = value.metaType().metaObject();
        const int index = meta->indexOfProperty(part.constData());
        if (index < 0) return {};
        value = meta->property(index).readOnGadget(value.constData());
        continue;
      }
      if (object == nullptr) {
        const QVariantMap map = value.toMap();
        if (!map.contains(QString::fromUtf8(part))) return {};
        value = map.value(QString::fromUtf8(part));
        continue;
      }
      value = object->property(part.constData());
    }
    if (value.metaType() == QMetaType::fromType<QJSValue>()) value = value.value<QJSValue>().toVariant();
    return value;
  }
  // The window once two pictures 200 ms apart are the same (the screen has settled); after
  // `limit` ms of a screen that keeps moving (a spinner), the last picture taken.
  QImage settled(int limit = 10000) {
    QImage last;
    auto taken = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    bool same = false;
    (void)wait_for(
        [&] {
          const auto now = std::chrono::steady_clock::now();
          if (now - taken < std::chrono::milliseconds(200)) return false;
          taken = now;
          QImage picture = view_.grabWindow().convertToFormat(QImage::Format_RGB32);
          same = !last.isNull() && picture == last;
          last = std::move(picture);
          return same;
        },
        limit, Waits::settle);
    return last;
  }
  // What a settle watch leaves out as there for a person to read. `shown`: the toast's pill and the
  // shown done card while each is shown (what they cover counts once they go). `toast_kept`: the
  // place the pill took from its first picture to the watch's end, its going included (a toast's
  // life is its own, seconds long), while the done card's own motion counts (its mark playing, its
  // print line changing): once drawn it stands still, as a person reads it.
  enum class Readable { shown, toast_kept };
  // How long the window kept changing after an act, in ms from this call (or from `since`, an act's
  // clock started before): a picture every `step_ms` until `window_ms` from the start, what
  // `readable` names blanked out, and the time of the last picture unlike the one before it; 0 when
  // none changed.
  double last_change_ms(int window_ms = 6000, int step_ms = 15, const QElapsedTimer* since = nullptr,
                        Readable readable = Readable::shown) {
    QElapsedTimer own;
    own.start();
    const QElapsedTimer& clock = since != nullptr ? *since : own;
    QImage last;
    QRect toast_place;
    double changed = 0;
    for (qint64 next = clock.elapsed(); next < window_ms; next += step_ms) {
      if (const qint64 ahead = next - clock.elapsed(); ahead > 0) QTest::qWait(int(ahead));
      const double at = double(clock.nsecsElapsed()) / 1e6;
      QImage picture = view_.grabWindow().convertToFormat(QImage::Format_RGB32);
      blank_readable(picture, readable, toast_place);
      if (!last.isNull() && picture != last) {
        changed = at;
        // VELTO_SETTLE_TRACE: each change's time and the box of the pixels it changed, for whoever
        // looks for what still moves.
        if (qEnvironmentVariableIsSet("VELTO_SETTLE_TRACE")) {
          const QRect box = changed_box(picture, last);
          std::fprintf(stderr, "settle: %.0f ms: %d,%d %dx%d\n", at, box.x(), box.y(), box.width(), box.height());
        }
      }
      last = std::move(picture);
    }
    return changed;
  }
  // After the act `act`: when the day's benchmark measures the acts (driver_settles), how long the
  // window kept changing, kept as the act's longest.
  void settle_after(const char* act) {
    Settles& settles = driver_settles();
    if (!settles.measure) return;
    double& longest = settles.ms[act];
    longest = std::max(longest, last_change_ms());
  }
  // The taps made in this process so far, each after 150 ms of its item standing still (the day's
  // benchmark reads it).
  static int taps_made() { return taps_made_; }

 private:
  static QQuickItem* find_host(QQuickItem* item) {
    if (item == nullptr) return nullptr;
    if (item->property("veltoOverlayHost").toBool()) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = find_host(child)) return found;
    }
    return nullptr;
  }

  // The smallest rectangle holding every pixel in which two pictures of one size differ.
  static QRect changed_box(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
      const auto* row_a = reinterpret_cast<const QRgb*>(a.constScanLine(y));
      const auto* row_b = reinterpret_cast<const QRgb*>(b.constScanLine(y));
      for (int x = 0; x < a.width(); ++x) {
        if (row_a[x] != row_b[x]) box |= QRect(x, y, 1, 1);
      }
    }
    return box;
  }
  // What `readable` leaves out painted over in `picture`, shadows with it: the pill's shadow
  // reaches some 70 px beyond it as it fades in and out (the card's fade as it closes counts).
  // `toast_place` gathers the places the pill took.
  void blank_readable(QImage& picture, Readable readable, QRect& toast_place) {
    QQuickItem* host = find(QStringLiteral("app-toast-host"));
    auto* pill = host != nullptr ? host->property("pill").value<QQuickItem*>() : nullptr;
    QPainter painter(&picture);  // in the window's own units: the picture keeps its pixel ratio
    QRect toast;
    if (pill != nullptr && pill->isVisible())
      toast = pill->mapRectToScene(pill->boundingRect()).toAlignedRect().adjusted(-80, -80, 80, 80);
    if (readable == Readable::toast_kept) {
      toast_place |= toast;
      toast = toast_place;
    }
    if (!toast.isEmpty()) painter.fillRect(toast, Qt::black);
    QQuickItem* card = readable == Readable::shown ? find(QStringLiteral("done-card")) : nullptr;
    if (card != nullptr && card->isVisible())
      painter.fillRect(card->mapRectToScene(card->boundingRect()).adjusted(-32, -32, 32, 32), Qt::black);
  }

  static inline int taps_made_ = 0;
  QQuickView view_;
  QQuickItem* root_ = nullptr;
  QPointer<QQuickItem> overlay_host_;
};

// Every toast the terminal shows from this watch's making on, by its words, in order: the kit's one
// toast notifier watched as it changes, so that a toast shown and gone between two looks of a test
// counts too.
class Toasts {
 public:
  explicit Toasts(Terminal& t) {
    QQmlComponent component(&t.engine());
    component.setData(R"(
import QtQml
import Velto.DesignSystem
QtObject {
    property var said: []
    property int lastId: -1
    property Connections watch: Connections {
        target: AppToastNotifier
        function onCurrentChanged() {
            const shown = AppToastNotifier.current
            if (shown === undefined || shown === null || shown.id === lastId)
                return
            lastId = shown.id
            said = said.concat([shown.message])
        }
    }
}
)",
                      QUrl());
    watch_.reset(component.create());
    EXPECT_NE(watch_, nullptr) << component.errorString().toStdString();
  }
  QStringList said() const { return watch_ ? watch_->property("said").toStringList() : QStringList(); }
  int count(const QString& words) const { return int(said().count(words)); }
  // Until the toast `words` has been shown `n` times.
  bool until_said(const QString& words, int n = 1) {
    return wait_for([&] { return count(words) >= n; });
  }
  void clear() {
    if (watch_) watch_->setProperty("said", QStringList());
  }
  // For a failure's message.
  std::string all() const { return said().join(QStringLiteral(" | ")).toStdString(); }

 private:
  std::unique_ptr<QObject> watch_;
};

}  // namespace velto::devcloud
