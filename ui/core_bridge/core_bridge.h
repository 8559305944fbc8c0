// The UI's binding to the core library: loading and checking it, the counted handle of the core
// object, and the reply ports of port calls.
//
// Guarantees:
// - The library is loaded by full path, once per process, and never unloaded. Its content hash
//   (core_content_hash) must equal the one the UI's stubs were generated with; a library with
//   another hash is refused before any other call and unloaded. A failed init can be tried again.
// - Until init succeeds every stub returns the not-initialised fault and sends nothing.
// - Each port call has its own port, numbered from a 64-bit counter, never reused. Its reply is
//   handed to the call's handler on the thread that ran init (the GUI thread), once; a reply for
//   a port nobody waits for is dropped (the core is told the port is closed). A stream's port
//   takes every message until it is closed, each handed over in the order the core posted it.
//
//   if (auto fault = CoreBridge::instance().init()) show_boot_error(fault->message);
//
// GUI thread only, except the reply poster the core calls from its own threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QPointer>
#include <QString>

#include "core/include/velto_core.h"
#include "core_bridge/reply.h"

class QObject;

namespace velto::ui::core_bridge {

// The library's entry points, looked up once: seven it must have, and the end of its cores as the
// process ends, which a library may lack (a benchmark's timing proxy); without it the cores end
// as their last handle goes.
struct CoreLibrary {
  QString path;
  void* dl = nullptr;
  uint32_t (*content_hash)(void) = nullptr;
  VeltoReply (*dispatch_sync)(int32_t, const uint8_t*, int32_t) = nullptr;
  void (*dispatch_port)(int32_t, int64_t, const uint8_t*, int32_t) = nullptr;
  void (*reply_free)(uint8_t*, int32_t) = nullptr;
  void (*set_reply_poster)(VeltoReplyPoster, void*) = nullptr;
  void (*bridge_retain)(uint64_t) = nullptr;
  void (*bridge_release)(uint64_t) = nullptr;
  bool (*end_all)(int32_t) = nullptr;  // null when the library has none
};

// The path init() loads: VELTO_CORE_LIBRARY when set, else libvelto_core.so beside the executable.
QString default_library_path();

class CoreBridge {
 public:
  static CoreBridge& instance();

  // Loads and checks the library at default_library_path(), or at `path`; nullopt on success.
  std::optional<Fault> init();
  std::optional<Fault> init(const QString& path);
  // The loaded library; null before init succeeded.
  const CoreLibrary* library() const;

  // A new port whose one reply goes to `on_reply` (GUI thread).
  std::int64_t open_port(std::function<void(const QByteArray&)> on_reply);
  // A port for a stream: every message goes to `on_message` (GUI thread) until it is closed.
  std::int64_t open_stream_port(std::function<void(const QByteArray&)> on_message);
  // Forgets a port; its reply, if one still comes, is dropped.
  void close_port(std::int64_t port);
  std::size_t open_ports() const;

  // Called after the core's language changed; runs the listener (the text kit's revision).
  void note_locale_changed();
  void set_locale_listener(std::function<void()> listener) { locale_listener_ = std::move(listener); }

  // The poster init registers with the library (its context is this object). A program that
  // links the core's side itself (the benchmarks) registers it there too.
  static VeltoReplyPoster reply_poster() { return &CoreBridge::post; }

  // Forgets the loaded library and every port, as before init (the library stays loaded). Tests only.
  void reset_for_testing();

 private:
  CoreBridge() = default;
  static bool post(int64_t port, const uint8_t* bytes, int32_t len, void* context);
  void deliver(std::int64_t port, const QByteArray& bytes);

  // Written by init on the GUI thread; read by the stubs on the same thread.
  const CoreLibrary* library_ = nullptr;
  std::vector<std::unique_ptr<CoreLibrary>> loaded_;  // every library loaded, kept for the process
  QPointer<QObject> router_;  // lives on the GUI thread; replies are queued to it
  std::function<void()> locale_listener_;

  mutable std::mutex mutex_;
  std::int64_t next_port_ = 1;                                                    // GUARDED_BY(mutex_)
  struct Port {
    std::function<void(const QByteArray&)> handler;
    bool stream = false;
  };
  std::unordered_map<std::int64_t, Port> ports_;  // GUARDED_BY(mutex_)
};

// One counted reference to the core object. Copies share the reference; the last copy to go
// releases it. A default or reset handle is disposed: a call with it returns the disposed fault.
class CoreHandle {
 public:
  CoreHandle() = default;
  // Takes over the one reference the core gave for `id`.
  static CoreHandle adopt(const CoreLibrary* library, std::uint64_t id);

  bool valid() const { return ref_ != nullptr; }
  std::uint64_t id() const { return ref_ ? ref_->id : 0; }
  // Adds one reference for a call to consume.
  void lend() const;
  void reset() { ref_.reset(); }
  bool operator==(const CoreHandle& o) const { return id() == o.id(); }

 private:
  struct Ref {
    const CoreLibrary* library;
    std::uint64_t id;
    ~Ref();
  };
  std::shared_ptr<const Ref> ref_;
};

}  // namespace velto::ui::core_bridge
