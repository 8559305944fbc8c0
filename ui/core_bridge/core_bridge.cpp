#include "core_bridge/core_bridge.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QThread>

#include <functional>
#include <thread>
#include <utility>

#include "core_bridge/core_preload.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::core_bridge {

namespace {

QString hex(std::uint32_t v) {
  return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

template <class F>
bool look_up(void* dl, const char* name, F& out, QString& missing) {
  out = reinterpret_cast<F>(dlsym(dl, name));
  if (out == nullptr && missing.isEmpty()) missing = QString::fromLatin1(name);
  return out != nullptr;
}

}  // namespace

QString default_library_path() {
  const QByteArray env = qgetenv("VELTO_CORE_LIBRARY");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  // dlopen does not search the executable's folder: name the file by its full path.
  QString dir = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  if (QCoreApplication::instance() == nullptr) dir = QFileInfo(dir).absolutePath();
  return QDir(dir).filePath(QStringLiteral("libvelto_core.so"));
}

CoreBridge& CoreBridge::instance() {
  static CoreBridge* bridge = new CoreBridge;  // outlives every handle and reply
  return *bridge;
}

std::optional<Fault> CoreBridge::init() { return init(default_library_path()); }

namespace {

// The preload's thread; never destroyed (a thread still joinable at exit must not be): joined as the
// application object goes.
std::thread* preload_thread = nullptr;

// How the preload opens the library. Each symbol the core and the libraries it brings need (about
// 16,000, most of them those libraries' own: the TLS, HTTP and archive libraries bind every call at
// load) is looked up by the dynamic loader; by default it first searches everything the program
// loaded at its start (a hundred libraries of Qt and the native services) and only then the core's
// own libraries, where nearly all are found. Deep binding searches the core's own first: the same
// library objects (each is loaded once), the same answers for a library reached only through its C
// entries, in about half the time (12 ms to 6.5 ms, 61 M to 22 M instructions, with velto's
// libraries loaded), while the start's other threads wait for the loader. The sanitizers'
// runtimes refuse it, and not every C library has it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELTO_PRELOAD_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELTO_PRELOAD_SANITIZED 1
#endif
#if defined(RTLD_DEEPBIND) && !defined(VELTO_PRELOAD_SANITIZED)
constexpr int kPreloadFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#else
constexpr int kPreloadFlags = RTLD_NOW | RTLD_LOCAL;
#endif

}  // namespace

void preload_core_library(const QString& path, std::function<void()> after) {
  if (preload_thread != nullptr) return;
  const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  preload_thread = new std::thread([file, after = std::move(after)] {
    (void)dlopen(file.constData(), kPreloadFlags);
    if (after) after();
  });
  if (QCoreApplication::instance() != nullptr) {
    qAddPostRoutine([] {
      if (preload_thread->joinable()) preload_thread->join();
    });
  }
}

void wait_for_core_preload() {
  if (preload_thread != nullptr && preload_thread->joinable()) preload_thread->join();
}

std::optional<Fault> CoreBridge::init(const QString& path) {
  wait_for_core_preload();
  if (library_ != nullptr) {
    return Fault{Fault::Kind::already_initialised,
                 QStringLiteral("the core bridge is already initialised with %1").arg(library_->path), {}};
  }
  if (QCoreApplication::instance() == nullptr) {
    return Fault{Fault::Kind::load, QStringLiteral("the core bridge needs the application object first"), {}};
  }
  const QString full = QFileInfo(path).absoluteFilePath();
  if (!QFileInfo::exists(full)) {
    return Fault{Fault::Kind::load, QStringLiteral("no core library at %1").arg(full), {}};
  }
  void* dl = dlopen(QFile::encodeName(full).constData(), RTLD_NOW | RTLD_LOCAL);
  if (dl == nullptr) {
    return Fault{Fault::Kind::load,
                 QStringLiteral("the core library at %1 does not load: %2").arg(full, QString::fromLocal8Bit(dlerror())),
                 {}};
  }
  auto lib = std::make_unique<CoreLibrary>();
  lib->path = full;
  lib->dl = dl;
  QString missing;
  look_up(dl, "core_content_hash", lib->content_hash, missing);
  look_up(dl, "core_dispatch_sync", lib->dispatch_sync, missing);
  look_up(dl, "core_dispatch_port", lib->dispatch_port, missing);
  look_up(dl, "core_reply_free", lib->reply_free, missing);
  look_up(dl, "core_set_reply_poster", lib->set_reply_poster, missing);
  look_up(dl, "core_bridge_retain", lib->bridge_retain, missing);
  look_up(dl, "core_bridge_release", lib->bridge_release, missing);
  lib->end_all = reinterpret_cast<bool (*)(int32_t)>(dlsym(dl, "core_end_all"));
  if (!missing.isEmpty()) {
    dlclose(dl);
    return Fault{Fault::Kind::load, QStringLiteral("the core library at %1 lacks %2").arg(full, missing), {}};
  }
  const std::uint32_t got = lib->content_hash();
  if (got != kContentHash) {
    dlclose(dl);
    return Fault{Fault::Kind::load,
                 QStringLiteral("the core library at %1 has content hash %2; this UI was built for %3")
                     .arg(full, hex(got), hex(kContentHash)),
                 {}};
  }
  if (!router_) {
    router_ = new QObject;
    router_->moveToThread(QThread::currentThread());
  }
  lib->set_reply_poster(&CoreBridge::post, this);
  library_ = lib.get();
  loaded_.push_back(std::move(lib));  // never unloaded
  return std::nullopt;
}

const CoreLibrary* CoreBridge::library() const { return library_; }

std::int64_t CoreBridge::open_port(std::function<void(const QByteArray&)> on_reply) {
  std::lock_guard lock(mutex_);
  const std::int64_t port = next_port_++;
  ports_.emplace(port, Port{std::move(on_reply), false});
  return port;
}

std::int64_t CoreBridge::open_stream_port(std::function<void(const QByteArray&)> on_message) {
  std::lock_guard lock(mutex_);
  const std::int64_t port = next_port_++;
  ports_.emplace(port, Port{std::move(on_message), true});
  return port;
}

void CoreBridge::close_port(std::int64_t port) {
  std::lock_guard lock(mutex_);
  ports_.erase(port);
}

std::size_t CoreBridge::open_ports() const {
  std::lock_guard lock(mutex_);
  return ports_.size();
}

bool CoreBridge::post(int64_t port, const uint8_t* bytes, int32_t len, void* context) {
  auto* self = static_cast<CoreBridge*>(context);
  {
    std::lock_guard lock(self->mutex_);
    if (!self->ports_.contains(port)) return false;
  }
  QObject* router = self->router_.data();
  if (router == nullptr) return false;
  QByteArray copy(reinterpret_cast<const char*>(bytes), len > 0 ? len : 0);
  QMetaObject::invokeMethod(router, [self, port, copy] { self->deliver(port, copy); }, Qt::QueuedConnection);
  return true;
}

void CoreBridge::deliver(std::int64_t port, const QByteArray& bytes) {
  std::function<void(const QByteArray&)> handler;
  {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(port);
    if (it == ports_.end()) return;  // closed meanwhile: dropped
    if (it->second.stream) {
      handler = it->second.handler;
    } else {
      handler = std::move(it->second.handler);
      ports_.erase(it);
    }
  }
  handler(bytes);
}

void CoreBridge::note_locale_changed() {
  if (locale_listener_) locale_listener_();
}

void CoreBridge::reset_for_testing() {
  if (library_ != nullptr) library_->set_reply_poster(nullptr, nullptr);
  library_ = nullptr;
  std::lock_guard lock(mutex_);
  ports_.clear();
}

CoreHandle CoreHandle::adopt(const CoreLibrary* library, std::uint64_t id) {
  CoreHandle h;
  if (library != nullptr) h.ref_ = std::shared_ptr<const Ref>(new Ref{library, id});
  return h;
}

void CoreHandle::lend() const {
  if (ref_) ref_->library->bridge_retain(ref_->id);
}

CoreHandle::Ref::~Ref() { library->bridge_release(id); }

}  // namespace velto::ui::core_bridge
