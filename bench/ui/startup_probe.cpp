// A probe preloaded (LD_PRELOAD) into a program the start-up benchmark starts, so that the program
// itself runs unchanged: it notes on the monotonic clock, as nanoseconds,
//   loaded  when the loader had mapped and relocated the program and its libraries (this library's
//           constructor runs after theirs are relocated, before main);
//   app     when the QCoreApplication was made (its start-up routines run);
//   first   at the window's first frame swapped;
//   shown   at the first frame swapped with an item named VELTO_STARTUP_PROBE_ITEM shown in full
//           (visible, with a size, every ancestor fully opaque: what a person can use),
// writes the four lines "name ns" to the file descriptor VELTO_STARTUP_PROBE_FD, and closes the
// window, so the program ends as it does when staff close it. Without both variables it notes nothing.
// With VELTO_TEST_CLOUD_URL it also hands the app's boot that address, as a test host's boot settings
// do (the engine's property "velto.boot_settings", set on the first QQuickView once its engine is
// made, before the root's boot reads it): a build with no address of its own then starts against the
// benchmark's stand-in of the cloud service.
// Under callgrind it also dumps the instructions counted at each of the last three marks, so a start's
// instructions come in parts: exec to app, app to first, first to shown (and the exit after).
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QQuickItem>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <valgrind/callgrind.h>

namespace {

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Marks {
  long long loaded = monotonic_ns();
  long long app = 0;
  long long first = 0;
};

Marks& marks() {
  static Marks m;
  return m;
}

// The loader's end, as early as this library's own constructors run.
[[maybe_unused]] const long long loaded_at = marks().loaded;

bool shown(const QQuickItem* item) {
  if (!item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
  for (const QQuickItem* p = item; p != nullptr; p = p->parentItem()) {
    if (p->opacity() < 1.0) return false;
  }
  return true;
}

bool shows(const QQuickItem* item, const QString& name) {
  if (item == nullptr) return false;
  if (item->objectName() == name && shown(item)) return true;
  const QList<QQuickItem*> children = item->childItems();
  for (const QQuickItem* child : children) {
    if (shows(child, name)) return true;
  }
  return false;
}

class Probe : public QObject {
 public:
  // fd < 0: no marks; an empty url: no address.
  Probe(int fd, QString item, QString url) : fd_(fd), item_(std::move(item)), url_(std::move(url)) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (object->isWindowType()) {
      if (fd_ >= 0 && window_ == nullptr) {
        if (auto* window = qobject_cast<QQuickWindow*>(object)) watch(*window);
      }
      if (!url_.isEmpty()) {
        // A view still being made is no QQuickView yet to cast, and has no engine until its own
        // constructor made one.
        auto* view = qobject_cast<QQuickView*>(object);
        if (view != nullptr && view->engine() != nullptr) {
          view->engine()->setProperty("velto.boot_settings", QVariantMap{{QStringLiteral("baseUrl"), url_}});
          url_.clear();
        }
      }
      if ((fd_ < 0 || window_ != nullptr) && url_.isEmpty()) QCoreApplication::instance()->removeEventFilter(this);
    }
    return QObject::eventFilter(object, event);
  }

 private:
  void watch(QQuickWindow& window) {
    window_ = &window;
    connect(&window, &QQuickWindow::frameSwapped, this, [this] { swapped(); }, Qt::DirectConnection);
  }

  void swapped() {
    if (done_) return;
    const long long now = monotonic_ns();
    if (marks().first == 0) {
      marks().first = now;
      CALLGRIND_DUMP_STATS_AT("first");
    }
    if (!shows(window_->contentItem(), item_)) return;
    done_ = true;
    CALLGRIND_DUMP_STATS_AT("shown");
    const std::string lines = "loaded " + std::to_string(marks().loaded) + "\napp " + std::to_string(marks().app) +
                              "\nfirst " + std::to_string(marks().first) + "\nshown " + std::to_string(now) + "\n";
    if (write(fd_, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) std::perror("startup probe");
    close(fd_);
    QMetaObject::invokeMethod(window_, &QWindow::close, Qt::QueuedConnection);
  }

  int fd_;
  QString item_;
  QString url_;
  QQuickWindow* window_ = nullptr;
  bool done_ = false;
};

void on_application() {
  marks().app = monotonic_ns();
  CALLGRIND_DUMP_STATS_AT("app");
  const char* fd_text = std::getenv("VELTO_STARTUP_PROBE_FD");
  const char* item = std::getenv("VELTO_STARTUP_PROBE_ITEM");
  const char* url = std::getenv("VELTO_TEST_CLOUD_URL");
  const bool marking = fd_text != nullptr && item != nullptr;
  if (!marking && url == nullptr) return;
  auto* probe = new Probe(marking ? std::atoi(fd_text) : -1, marking ? QString::fromUtf8(item) : QString(),
                          url != nullptr ? QString::fromUtf8(url) : QString());
  probe->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(on_application)
