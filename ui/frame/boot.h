// The boot: opening the preference store, starting the core and restoring the session and the
// orientation settings, behind the splash, until the ready scope can take over with `BootData`.
//
// One attempt, each step waiting for the one before:
//   1. `HostVault` over the settings file of `BootSettings` (a missing one is a new store).
//   2. The application-support folder, created when missing; the store's path is that folder
//      joined with the platform's separator and "velto.db".
//   3. The locale: "velto.locale" when set and not empty, else "en".
//   4. `VeltoConfig`: the build's cloud base URL (empty: the terminal starts offline), "prod", the
//      store's path, the locale, the app version (none when empty).
//   5. `VeltoCore::start` (the bridge is initialised once per process; a retry only calls `new`).
//   6. `restore_session_cached` (its answer is the shell's to read; a bridge fault fails the boot).
//   7. The orientation controller's persisters (through the vault) and its three settings, in the
//      order flip, threshold, mode.
//
// A failed attempt is run again by itself (frame/recompute.h: 200 ms doubling to 6,400 ms, ten
// times, 38.2 s of splash in all; the first wait is `BootSettings::retry_first_wait`) while
// `status` stays `Loading`; then `status` is `Failed` with
// `message` and `retryLabel`. A failure that trying again cannot mend (the library is missing or
// was built for another bridge, a reply that does not decode) shows at once:
// | failure                                      | message                | retryLabel               |
// |----------------------------------------------|------------------------|--------------------------|
// | before the core started (store, folder,      | the error's text form  | "Retry" ("إعادة المحاولة" |
// | library, new)                                | (a fault: its text)    | when the platform is Arabic)|
// | after it started (the cached session's read  | the fault's text       | the core's "sync.retry"  |
// | faulted: the only step left that can)        |                        | unless untranslated      |
// `retry` (the error page's button) runs one attempt while the error stays shown; it counts on in
// the same series, so its failure shows at once. Success is final: `status` is `Ready` and
// `ready` is signalled once with the data.
//
// GUI thread only; a reply that arrives after the notifier is gone is dropped.
#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>

#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "frame/host_vault.h"
#include "frame/orientation.h"
#include "frame/recompute.h"
#include "frame/timer_source.h"

class QQmlEngine;

namespace velto::ui::frame {

// What the program hosting the app hands the boot. A test host gives a temporary folder and the
// address of its fake cloud.
struct BootSettings {
  QString app_support_dir;  // where velto.db lives; created when missing
  QString settings_file;    // the preference store's INI file (host_vault.h)
  QString base_url;         // the cloud service; empty: offline
  QString app_version;      // empty: none
  QString platform_language;  // "ar", "en", ...: the fallback retry label's language
  // The first wait of the retry series (doubling from there, ten retries): 200 ms, or
  // VELTO_BOOT_RETRY_MS milliseconds (1 to 60,000) from the environment.
  std::chrono::milliseconds retry_first_wait = kFirstRecomputeWait;

  // The product's: the user's application-data folder, "velto.conf" in the user's configuration
  // folder (both under the organisation and application names of start_up.h), the build's
  // VELTO_CLOUD_BASE_URL, the application's version, the system's language and the retry wait.
  static BootSettings platform_defaults();
  QVariantMap to_map() const;
  // Keys absent from `map` keep `base`'s value.
  static BootSettings from_map(const QVariantMap& map, BootSettings base);
};

// Hands `settings` to the boot of the app on `engine` (before the app's root is made).
void set_boot_settings(QQmlEngine& engine, const BootSettings& settings);
// The settings handed to `engine`'s app, else the platform's defaults.
BootSettings boot_settings(QQmlEngine* engine);

// The result of a successful boot: the started core and the open vault. The ready scope keeps both
// for its life, across device resets.
struct BootData {
  Q_GADGET
  QML_VALUE_TYPE(bootData)
  // True when the boot succeeded: a started core and an open vault are both held.
  Q_PROPERTY(bool valid READ valid)
 public:
  core_bridge::CoreHandle core;
  std::shared_ptr<HostVault> vault;
  bool valid() const { return core.valid() && vault != nullptr; }
  bool operator==(const BootData& o) const { return core == o.core && vault == o.vault; }
};

// The fallback retry label in the platform's language.
QString boot_retry_fallback(const QString& language);

class BootNotifier : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // Boot.Loading behind the splash (retries included), Boot.Failed on the error page, Boot.Ready once done.
  Q_PROPERTY(Status status READ status NOTIFY changed)
  // True while an attempt runs; false while waiting for a retry, failed or ready.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The last failure's text (an error's text form or a fault's message), for the error page; "" once ready.
  Q_PROPERTY(QString message READ message NOTIFY changed)
  // The error page's button: the core's "sync.retry" text when started, else "Retry" in the platform's language.
  Q_PROPERTY(QString retryLabel READ retry_label NOTIFY changed)
  // How many automatic retries were scheduled so far, at most ten.
  Q_PROPERTY(int retriesMade READ retries_made NOTIFY changed)
  // The boot's result (the core and vault); not valid until the status is Ready.
  Q_PROPERTY(velto::ui::frame::BootData data READ data NOTIFY changed)
  // From QML: the settings over the host's (keys of BootSettings::to_map), before the start.
  Q_PROPERTY(QVariantMap settings READ settings_map WRITE set_settings_map)

  // From QML: false to start by `start()` instead of once the element is complete.
  Q_PROPERTY(bool autoStart MEMBER auto_start_)
 public:
  // Capitalised for QML.
  enum class Status { Loading, Failed, Ready };
  Q_ENUM(Status)

  // For QML: settings from the engine, timers on QTimer.
  explicit BootNotifier(QObject* parent = nullptr);
  BootNotifier(BootSettings settings, TimerSource& timers, QObject* parent = nullptr);
  ~BootNotifier() override;

  // The first attempt; does nothing once started.
  Q_INVOKABLE void start();
  // One more attempt from the error page; nothing unless failed and idle.
  Q_INVOKABLE void retry();

  Status status() const { return status_; }
  bool busy() const { return running_; }
  QString message() const { return message_; }
  QString retry_label() const { return retry_label_; }
  const BootData& data() const { return data_; }
  int retries_made() const { return recompute_ ? recompute_->retries_made() : 0; }
  // The timers of the retries, before the start (a test host's manual ones).
  void set_timers(TimerSource& timers) { timers_ = &timers; }
  const BootSettings& boot_settings() const { return settings_; }
  void set_orientation(OrientationController* orientation) { orientation_ = orientation; }

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void changed();
  void ready(const velto::ui::frame::BootData& data);

 private:
  struct Failure {
    QString message;
    core_bridge::CoreHandle core;  // valid once the core had started
    bool retryable = true;
  };
  static Failure of_fault(const core_bridge::Fault& fault, core_bridge::CoreHandle core);
  void attempt();
  void core_started(core_bridge::CoreHandle core, std::shared_ptr<HostVault> vault);
  void fail(Failure failure);
  QVariantMap settings_map() const { return settings_.to_map(); }
  void set_settings_map(const QVariantMap& map);

  BootSettings settings_;
  QVariantMap qml_settings_;
  std::unique_ptr<TimerSource> own_timers_;
  TimerSource* timers_;
  std::optional<Recompute> recompute_;  // made at the start, on the timers then in force
  OrientationController* orientation_;
  bool auto_start_ = true;
  bool started_ = false;
  bool running_ = false;
  Status status_ = Status::Loading;
  QString message_;
  QString retry_label_;
  BootData data_;
};

}  // namespace velto::ui::frame
