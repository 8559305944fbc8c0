#include "drive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <functional>

#include "frame/window_shot.h"

namespace velto::runner {

namespace drive_steps {

constexpr int kPollMs = 25;
int wait_ms() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("VELTO_DRIVE_WAIT_MS", &ok);
  return ok && ms > 0 ? ms : 120000;
}
const int kWaitMs = wait_ms();
constexpr int kSettleMs = 200;
constexpr int kStillMs = 150;
// A hold is released after this long: past the platform's press-and-hold time (800 ms by default).
constexpr int kHoldMs = 1200;

struct Step {
  int line = 0;
  QString verb;
  QString name;  // the first word after the verb
  QString rest;  // everything after the verb
};

// Fully opaque and shown with a size: what a person can see and tap.
bool shown(const QQuickItem* item) {
  if (!item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
  for (const QQuickItem* p = item; p != nullptr; p = p->parentItem()) {
    if (p->opacity() < 1.0) return false;
  }
  return true;
}

// Whether `object_name` is what a step's NAME means: that name, or with a trailing "*" any name
// that starts with the rest ("orders-row-*": the rows named by their sale's id).
bool names(const QString& name, const QString& object_name) {
  if (name.endsWith(QLatin1Char('*'))) return object_name.startsWith(QStringView(name).chopped(1));
  return object_name == name;
}

// Whether a person can reach `at` (a point of the window's scene) on `item`: inside the window
// and inside every clipping item above it (a list's rows scrolled out, a page below the fold).
bool in_view(const QQuickItem& item, QPointF at) {
  const QQuickWindow* window = item.window();
  if (window == nullptr || !QRectF(0, 0, window->width(), window->height()).contains(at)) return false;
  for (const QQuickItem* p = item.parentItem(); p != nullptr; p = p->parentItem()) {
    if (p->clip() && !p->mapRectToScene(p->boundingRect()).contains(at)) return false;
  }
  return true;
}

QPointF centre_of(const QQuickItem& item) { return item.mapToScene(QPointF(item.width() / 2, item.height() / 2)); }

// The first shown item the step's NAME names, the window's items taken depth first in their order.
QQuickItem* find_shown(QQuickItem* item, const QString& name) {
  if (item == nullptr) return nullptr;
  if (names(name, item->objectName()) && shown(item)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_shown(child, name)) return found;
  }
  return nullptr;
}

// What a tap, a hold or a wheel aims at: the first shown item of the NAME whose centre is in view
// (of a page's chip scrolled out and a menu's over it, the menu's), else the first shown (which
// then fails as out of view).
QQuickItem* find_in_view(QQuickItem* item, const QString& name, QQuickItem** first) {
  if (item == nullptr) return nullptr;
  if (names(name, item->objectName()) && shown(item)) {
    if (in_view(*item, centre_of(*item))) return item;
    if (*first == nullptr) *first = item;
  }
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_in_view(child, name, first)) return found;
  }
  return nullptr;
}
QQuickItem* find_aimed(QQuickItem* root, const QString& name) {
  QQuickItem* first = nullptr;
  QQuickItem* found = find_in_view(root, name, &first);
  return found != nullptr ? found : first;
}

QQuickItem* find_any(QQuickItem* item, const QString& name) {
  if (item == nullptr) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_any(child, name)) return found;
  }
  return nullptr;
}

// A dotted property path read from `object` ("boot.retriesMade"); an invalid value when a step of it
// is not there.
QVariant read_path(QObject* object, const QString& path) {
  QVariant value;
  for (const QString& name : path.split(QLatin1Char('.'))) {
    if (object == nullptr) return {};
    value = object->property(name.toUtf8().constData());
    object = value.value<QObject*>();
  }
  return value;
}

class Driver : public QObject {
 public:
  Driver(QQuickWindow& window, QString folder, QList<Step> steps)
      : QObject(&window), window_(&window), folder_(std::move(folder)), steps_(std::move(steps)) {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
  }

  void start() {
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    window_->requestActivate();
    next();
  }

 private:
  void fail(const QString& why) {
    timer_.stop();
    std::fprintf(stderr, "velto drive: line %d: %s\n", step_.line, qPrintable(why));
    std::fflush(stderr);
    QCoreApplication::exit(3);
  }

  // The next step, or the window closed after the last.
  void next() {
    if (steps_.isEmpty()) {
      timer_.stop();
      window_->close();
      return;
    }
    step_ = steps_.takeFirst();
    waited_ms_ = 0;
    previous_ = QImage();
    still_rect_ = QRectF();
    still_ms_ = 0;
    if (!act_now()) timer_.start();
  }

  // The steps that act at once; false for those that wait on a condition (polled).
  bool act_now() {
    const QString& v = step_.verb;
    if (v == QStringLiteral("size")) {
      bool w_ok = false, h_ok = false;
      const QStringList words = step_.rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      const int w = words.value(0).toInt(&w_ok), h = words.value(1).toInt(&h_ok);
      if (!w_ok || !h_ok || w <= 0 || h <= 0) {
        fail(QStringLiteral("size needs a width and a height"));
        return true;
      }
      window_->resize(w, h);
      return false;  // waits until the root has the size
    }
    if (v == QStringLiteral("type")) {
      for (const QChar c : step_.rest) send_key(0, QString(c));
      QTimer::singleShot(0, this, [this] { next(); });
      return true;
    }
    if (v == QStringLiteral("key")) {
      static const QHash<QString, int> keys = {{QStringLiteral("Return"), Qt::Key_Return},
                                               {QStringLiteral("Tab"), Qt::Key_Tab},
                                               {QStringLiteral("Backspace"), Qt::Key_Backspace},
                                               {QStringLiteral("Escape"), Qt::Key_Escape}};
      if (!keys.contains(step_.name)) {
        fail(QStringLiteral("no key %1").arg(step_.name));
        return true;
      }
      send_key(keys.value(step_.name), QString());
      QTimer::singleShot(0, this, [this] { next(); });
      return true;
    }
    if (v == QStringLiteral("print")) {
      const QString path = step_.rest.section(QLatin1Char(' '), 1).trimmed();
      QQuickItem* item = find_any(window_->contentItem(), step_.name);
      const QVariant value = item != nullptr && !path.isEmpty() ? read_path(item, path) : QVariant();
      if (!value.isValid()) {
        fail(QStringLiteral("no %1 of %2").arg(path, step_.name));
        return true;
      }
      std::printf("%s %s: %s\n", qPrintable(step_.name), qPrintable(path), value.toString().toUtf8().constData());
      std::fflush(stdout);
      QTimer::singleShot(0, this, [this] { next(); });
      return true;
    }
    if (v == QStringLiteral("quit")) {
      steps_.clear();
      next();
      return true;
    }
    if (v == QStringLiteral("wait") || v == QStringLiteral("gone") || v == QStringLiteral("text") ||
        v == QStringLiteral("tap") || v == QStringLiteral("hold") || v == QStringLiteral("shot") ||
        v == QStringLiteral("wheel")) {
      if (step_.name.isEmpty()) {
        fail(QStringLiteral("%1 needs a name").arg(v));
        return true;
      }
      if (v == QStringLiteral("wheel")) {
        bool dy_ok = false;
        (void)step_.rest.section(QLatin1Char(' '), 1).trimmed().toInt(&dy_ok);
        if (!dy_ok) {
          fail(QStringLiteral("wheel needs a name and a distance"));
          return true;
        }
      }
      return false;
    }
    fail(QStringLiteral("no step %1").arg(v));
    return true;
  }

  // One look at the condition of the current step; the step is done once it holds.
  void poll() {
    waited_ms_ += kPollMs;
    if (done()) {
      timer_.stop();
      next();
      return;
    }
    if (!timer_.isActive()) return;  // the look failed the step
    if (waited_ms_ >= kWaitMs && step_.verb == QStringLiteral("shot") && !previous_.isNull()) {
      // What it showed last, to see what kept moving.
      previous_.save(QDir(folder_).filePath(step_.name), "PNG", 0);
    }
    if (waited_ms_ >= kWaitMs) fail(QStringLiteral("gave up after %1 s: %2 %3").arg(kWaitMs / 1000).arg(step_.verb, step_.rest));
  }

  bool done() {
    const QString& v = step_.verb;
    QQuickItem* root = window_->contentItem();
    if (v == QStringLiteral("size")) {
      const QStringList words = step_.rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      return window_->width() == words.value(0).toInt() && window_->height() == words.value(1).toInt() &&
             root->width() == window_->width() && root->height() == window_->height();
    }
    if (v == QStringLiteral("gone")) return find_shown(root, step_.name) == nullptr;
    const bool aimed = v == QStringLiteral("tap") || v == QStringLiteral("hold") || v == QStringLiteral("wheel");
    QQuickItem* item = aimed ? find_aimed(root, step_.name) : find_shown(root, step_.name);
    if (v == QStringLiteral("wait")) return item != nullptr;
    if (v == QStringLiteral("text")) {
      const QString words = step_.rest.section(QLatin1Char(' '), 1);
      return item != nullptr && item->property("text").toString().contains(words);
    }
    if (v == QStringLiteral("hold") && held_ms_ > 0) {
      // Pressed: released where it was pressed once it has been held past a long press.
      held_ms_ += kPollMs;
      if (held_ms_ < kHoldMs) return false;
      release(held_at_);
      held_ms_ = 0;
      return true;
    }
    if (v == QStringLiteral("tap") || v == QStringLiteral("hold") || v == QStringLiteral("wheel")) {
      if (item == nullptr || !item->isEnabled()) return false;
      // A person taps what stands still: not a button on a sheet still sliding in.
      const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      if (at != still_rect_) {
        still_rect_ = at;
        still_ms_ = 0;
        return false;
      }
      still_ms_ += kPollMs;
      if (still_ms_ < kStillMs) return false;
      // Standing still where no one can reach it: the step would land on nothing or on what is
      // drawn there, so it fails (a wheel over its list brings it in first).
      if (!in_view(*item, centre_of(*item))) {
        fail(QStringLiteral("%1 %2: it stands out of view").arg(v, step_.name));
        return false;
      }
      if (v == QStringLiteral("hold")) {
        held_at_ = centre_of(*item);
        press(held_at_);
        held_ms_ = kPollMs;
        return false;
      }
      if (v == QStringLiteral("wheel")) {
        wheel(*item, step_.rest.section(QLatin1Char(' '), 1).trimmed().toInt());
        return true;
      }
      tap(*item);
      return true;
    }
    return settled_shot();
  }

  // A mouse wheel's turn: 120 eighths of a degree a notch, and the pixels it scrolls beside them.
  void wheel(QQuickItem& item, int dy) {
    const QPointF at = centre_of(item);
    QWheelEvent e(at, window_->mapToGlobal(at), QPoint(0, -dy), QPoint(0, -dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    e.setTimestamp(static_cast<quint64>(clock_.elapsed()));
    QCoreApplication::sendEvent(window_, &e);
  }

  void tap(QQuickItem& item) {
    const QPointF at = centre_of(item);
    press(at);
    release(at);
  }
  // Stamped with the drive's own clock, so a handler that weighs how long a point was held (a
  // long press against a tap) sees the time that passed between the two.
  void press(QPointF at) {
    QMouseEvent e(QEvent::MouseButtonPress, at, window_->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    e.setTimestamp(static_cast<quint64>(clock_.elapsed()));
    QCoreApplication::sendEvent(window_, &e);
  }
  void release(QPointF at) {
    QMouseEvent e(QEvent::MouseButtonRelease, at, window_->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    e.setTimestamp(static_cast<quint64>(clock_.elapsed()));
    QCoreApplication::sendEvent(window_, &e);
  }

  void send_key(int key, const QString& text) {
    const int code = key != 0 ? key : (text.size() == 1 && text[0].isLetterOrNumber() ? text[0].toUpper().unicode() : 0);
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window_, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window_, &release);
  }

  // True once the window looked the same twice in a row, kSettleMs apart, and was written.
  bool settled_shot() {
    if (waited_ms_ % kSettleMs != 0 && !previous_.isNull()) return false;
    const QImage now = ui::frame::window_shot(*window_);
    if (previous_.isNull() || now != previous_) {
      previous_ = now;
      return false;
    }
    const QString file = QDir(folder_).filePath(step_.name);
    if (!now.save(file, "PNG", 0)) fail(QStringLiteral("could not write %1").arg(file));
    return true;
  }

  QPointer<QQuickWindow> window_;
  QString folder_;
  QList<Step> steps_;
  Step step_;
  QTimer timer_;
  int waited_ms_ = 0;
  QImage previous_;
  QRectF still_rect_;  // where the item to tap stood at the last look
  int still_ms_ = 0;   // how long it has stood there
  QElapsedTimer clock_ = [] {
    QElapsedTimer c;
    c.start();
    return c;
  }();
  QPointF held_at_;    // where a hold pressed
  int held_ms_ = 0;    // how long it has been pressed (0: not pressed)
};

}  // namespace drive_steps

void drive(QQuickWindow& window, const QString& script) {
  QFile file(script);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "velto drive: cannot read %s\n", qPrintable(script));
    QCoreApplication::exit(3);
    return;
  }
  QList<drive_steps::Step> steps;
  int line = 0;
  while (!file.atEnd()) {
    ++line;
    const QString text = QString::fromUtf8(file.readLine()).trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
    drive_steps::Step step;
    step.line = line;
    step.verb = text.section(QLatin1Char(' '), 0, 0);
    step.rest = text.section(QLatin1Char(' '), 1);
    step.name = step.rest.section(QLatin1Char(' '), 0, 0);
    steps.append(step);
  }
  auto* driver = new drive_steps::Driver(window, QFileInfo(script).absolutePath(), std::move(steps));
  driver->start();
}

}  // namespace velto::runner
