#include "core_bridge/velto_core_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/streams.h"
#include "core_bridge/ui_text.h"

namespace velto::ui::core_bridge {

namespace {

CoreHandle& current_handle() {
  static CoreHandle* handle = new CoreHandle;
  return *handle;
}

QString& current_images_dir() {
  static QString* dir = new QString;
  return *dir;
}

// Starts whose `new` has not answered yet, and the exit's wait for them (null while none waits).
// No reply is kept here: a kept handle would outlive the next start.
int starts_pending = 0;
QPointer<QEventLoop> exit_wait;

}  // namespace

QFuture<Reply<CoreHandle>> VeltoCore::start(const VeltoConfig& config) {
  if (CoreBridge::instance().library() == nullptr) {
    if (auto fault = CoreBridge::instance().init()) {
      return QtFuture::makeReadyFuture(Reply<CoreHandle>::failed(std::move(*fault)));
    }
  }
  current_handle().reset();
  current_images_dir().clear();
  ++starts_pending;
  const QString db_folder = config.db_path.isEmpty() ? QString() : QFileInfo(config.db_path).absolutePath();
  return api::new_core(config).then(QtFuture::Launch::Sync, [db_folder](Reply<CoreHandle> reply) {
    --starts_pending;
    if (exit_wait && starts_pending == 0) exit_wait->quit();
    if (reply.ok()) {
      current_handle() = reply.value();
      current_images_dir() = db_folder.isEmpty() ? QString() : QDir(db_folder).filePath(QStringLiteral("images"));
      (void)api::unsubscribe_realtime(reply.value());  // no subscription outlives a start
      // Texts looked up before (keys, or the previous core's words) are looked up again.
      CoreBridge::instance().note_locale_changed();
    }
    return reply;
  });
}

CoreHandle VeltoCore::current() { return current_handle(); }

QString VeltoCore::images_dir() { return current_images_dir(); }

void VeltoCore::stop() {
  current_handle().reset();
  current_images_dir().clear();
}

void VeltoCore::stop_for_exit(std::chrono::milliseconds at_most) {
  // A core still being made would go on making itself while the process ends: wait for its answer
  // (the replies come through the GUI thread's events), then let go of it like any other.
  if (starts_pending > 0) {
    QEventLoop loop;
    exit_wait = &loop;
    QTimer::singleShot(at_most, &loop, &QEventLoop::quit);
    loop.exec();
  }
  stop();
}

bool VeltoCore::end_for_exit(std::chrono::milliseconds at_most) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  stop();
  const CoreLibrary* library = CoreBridge::instance().library();
  if (library == nullptr || library->end_all == nullptr) return true;
  const auto ms = static_cast<std::int32_t>(std::min<std::chrono::milliseconds::rep>(at_most.count(), INT32_MAX));
  if (library->end_all(ms)) return true;
  std::fprintf(stderr,
               "velto: the store was not closed: the core was still working %lld ms after the window closed; "
               "it is recovered at the next start\n",
               static_cast<long long>(at_most.count()));
  return false;
}

void VeltoCore::end_or_fail_for_exit(std::chrono::milliseconds at_most) {
  if (end_for_exit(at_most)) return;
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

QFuture<Reply<std::shared_ptr<RealtimeSession>>> VeltoCore::start_realtime() {
  return RealtimeSession::start(current_handle());
}

QString core_tr(const QString& key) {
  Reply<QString> r = api::tr(current_handle(), key);
  return r.ok() ? r.value() : key;
}

QString resolve_text(const QVariant& text) {
  if (text.metaType() == QMetaType::fromType<UiText>()) return text.value<UiText>().resolve(&core_tr);
  return text.toString();
}

}  // namespace velto::ui::core_bridge
