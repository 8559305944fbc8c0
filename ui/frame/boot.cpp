/*
 * Gathers the boot settings from the platform, the host and QML, then runs the attempts that end
 * in a started core and an open vault. `start` and `retry` both lead to `attempt`, whose reply
 * comes back later through `frame::when` and goes to `core_started` or `fail`. Every failure
 * passes through `fail`, which alone decides between another timed attempt and the error page.
 * `running_`, `status_` and `recompute_` carry the state between these steps, so settings and
 * timers must be in place before `start`.
 */
#include "frame/boot.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <QScreen>
#include <QStandardPaths>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/velto_core_start.h"
#include "frame/calls.h"

#ifndef VELTO_CLOUD_BASE_URL
#define VELTO_CLOUD_BASE_URL ""
#endif

namespace velto::ui::frame {

namespace boot_keys {
const char* const kEngineProperty = "velto.boot_settings";
const QString kAppSupportDir = QStringLiteral("appSupportDir");
const QString kSettingsFile = QStringLiteral("settingsFile");
const QString kBaseUrl = QStringLiteral("baseUrl");
const QString kAppVersion = QStringLiteral("appVersion");
const QString kPlatformLanguage = QStringLiteral("platformLanguage");
const QString kRetryFirstWaitMs = QStringLiteral("retryFirstWaitMs");
constexpr int kMaxRetryFirstWaitMs = 60000;
}  // namespace boot_keys

BootSettings BootSettings::platform_defaults() {
  BootSettings s;
  // Both under the organisation and application names the start-up sets (start_up.h):
  // ~/.local/share/Velto/velto and ~/.config/Velto/velto/velto.conf on Linux.
  s.app_support_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString config_dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // With no configuration folder the path stays empty; joining the name to an empty folder would
  // give a file relative to the working directory.
  if (!config_dir.isEmpty()) s.settings_file = QDir(config_dir).filePath(QStringLiteral("velto.conf"));
  s.base_url = QStringLiteral(VELTO_CLOUD_BASE_URL);
  s.app_version = QCoreApplication::applicationVersion();
  s.platform_language = QLocale::system().name();
  bool ok = false;
  // `ok` is false for an unset or non-numeric value. "25" gives 25 ms, while "0", "60001" and
  // "fast" leave the default wait.
  const int wait_ms = qEnvironmentVariableIntValue("VELTO_BOOT_RETRY_MS", &ok);
  if (ok && wait_ms > 0 && wait_ms <= boot_keys::kMaxRetryFirstWaitMs) s.retry_first_wait = std::chrono::milliseconds(wait_ms);
  return s;
}

QVariantMap BootSettings::to_map() const {
  return {{boot_keys::kAppSupportDir, app_support_dir},
          {boot_keys::kSettingsFile, settings_file},
          {boot_keys::kBaseUrl, base_url},
          {boot_keys::kAppVersion, app_version},
          {boot_keys::kPlatformLanguage, platform_language},
          {boot_keys::kRetryFirstWaitMs, static_cast<qlonglong>(retry_first_wait.count())}};
}

BootSettings BootSettings::from_map(const QVariantMap& map, BootSettings base) {
  // A key that is present wins even when its text is empty, so a caller can clear a base value;
  // only a missing key keeps it.
  auto take = [&map](const QString& key, QString& into) {
    if (map.contains(key)) into = map.value(key).toString();
  };
  take(boot_keys::kAppSupportDir, base.app_support_dir);
  take(boot_keys::kSettingsFile, base.settings_file);
  take(boot_keys::kBaseUrl, base.base_url);
  take(boot_keys::kAppVersion, base.app_version);
  take(boot_keys::kPlatformLanguage, base.platform_language);
  if (map.contains(boot_keys::kRetryFirstWaitMs)) {
    bool ok = false;
    // Checked in 64 bits before the conversion, by the same limits as the environment: 60,000 is
    // taken, 60,001 leaves the base's wait.
    const qlonglong ms = map.value(boot_keys::kRetryFirstWaitMs).toLongLong(&ok);
    if (ok && ms > 0 && ms <= boot_keys::kMaxRetryFirstWaitMs) base.retry_first_wait = std::chrono::milliseconds(ms);
  }
  return base;
}

void set_boot_settings(QQmlEngine& engine, const BootSettings& settings) {
  engine.setProperty(boot_keys::kEngineProperty, settings.to_map());
}

BootSettings boot_settings(QQmlEngine* engine) {
  const BootSettings defaults = BootSettings::platform_defaults();
  if (engine == nullptr) return defaults;
  const QVariant handed = engine->property(boot_keys::kEngineProperty);
  if (!handed.isValid()) return defaults;
  return BootSettings::from_map(handed.toMap(), defaults);
}

QString boot_retry_fallback(const QString& language) {
  // Two cuts, since either separator may occur: "ar_EG" loses its region at the first, "ar-EG" at
  // the second, and both give "ar".
  const QString primary = language.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
  return primary == QStringLiteral("ar") ? QStringLiteral("إعادة المحاولة") : QStringLiteral("Retry");
}

// `own_timers_` is declared before `timers_` and `recompute_`, so it exists when its pointer is
// taken and is destroyed after the series that runs on it.
BootNotifier::BootNotifier(QObject* parent)
    : QObject(parent),
      settings_(BootSettings::platform_defaults()),
      own_timers_(std::make_unique<QtTimerSource>()),
      timers_(own_timers_.get()),
      orientation_(OrientationController::instance()) {}

BootNotifier::BootNotifier(BootSettings settings, TimerSource& timers, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      timers_(&timers),
      orientation_(OrientationController::instance()) {}

BootNotifier::~BootNotifier() = default;

void BootNotifier::set_settings_map(const QVariantMap& map) {
  // Kept because `componentComplete` builds `settings_` anew from the engine and has to lay these
  // values over it again.
  qml_settings_ = map;
  settings_ = BootSettings::from_map(map, settings_);
}

void BootNotifier::componentComplete() {
  // The host's settings, with what the QML gave over them.
  settings_ = BootSettings::from_map(qml_settings_, frame::boot_settings(qmlEngine(this)));
  // The device class from the first screen, before any page has a size of its own.
  const QScreen* screen = QGuiApplication::primaryScreen();
  orientation_->setDeviceClass(screen != nullptr ? QSizeF(screen->size()) : QSizeF());
  if (auto_start_) start();
}

void BootNotifier::start() {
  if (started_) return;
  started_ = true;
  // The series takes its timers and first wait here; `set_timers` or a changed wait after this has
  // no effect on it.
  recompute_.emplace(*timers_, this, settings_.retry_first_wait);
  attempt();
}

void BootNotifier::retry() {
  // `status_` stays Failed during a retry, so `running_` is what stops a second press from
  // starting two attempts at once.
  if (status_ != Status::Failed || running_) return;
  attempt();
}

void BootNotifier::attempt() {
  if (!running_) {
    running_ = true;
    emit changed();
  }
  auto opened = HostVault::open(settings_.settings_file);
  if (!opened.vault) return fail({opened.error, {}});
  if (settings_.app_support_dir.isEmpty()) {
    return fail({QStringLiteral("No application-support folder is known for the store."), {}});
  }
  // The folder does not exist at a terminal's first start.
  const QDir folder(settings_.app_support_dir);
  // Makes missing parents too and succeeds when the folder is already there, so every retry can
  // pass here; a plain file at the path fails.
  if (!folder.mkpath(QStringLiteral("."))) {
    return fail({QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder.absolutePath())), {}});
  }
  core_bridge::VeltoConfig config;
  config.base_url = settings_.base_url;
  config.environment = QStringLiteral("prod");
  config.db_path = QDir::toNativeSeparators(folder.absoluteFilePath(QStringLiteral("velto.db")));
  config.locale = opened.vault->locale().isEmpty() ? QStringLiteral("en") : opened.vault->locale();
  if (!settings_.app_version.isEmpty()) config.app_version = settings_.app_version;

  // The callback holds a guarded pointer, not `this`, and its own share of the vault, which
  // `opened` would otherwise release when this method returns.
  QPointer<BootNotifier> self(this);
  std::shared_ptr<HostVault> vault = opened.vault;
  frame::when(core_bridge::VeltoCore::start(config), [self, vault](core_bridge::Reply<core_bridge::CoreHandle> made) {
        if (!self) return;
        if (made.ok()) {
          self->core_started(made.value(), vault);
        } else if (const auto* error = made.error()) {
          // No core exists yet to put it in words: its text form.
          self->fail({error->text_form(), {}});
        } else {
          self->fail(of_fault(*made.fault(), {}));
        }
      });
}

void BootNotifier::core_started(core_bridge::CoreHandle core, std::shared_ptr<HostVault> vault) {
  const auto restored = core_bridge::api::restore_session_cached(core);
  if (const auto* fault = restored.fault()) return fail(of_fault(*fault, core));

  orientation_->set_persisters({[vault](OrientationMode m) { vault->set_orientation_mode(m); },
                                [vault](double inches) { vault->set_tablet_threshold_inches(inches); },
                                [vault](bool right) { vault->set_landscape_right(right); }});
  orientation_->restore_flip(vault->landscape_right());
  // The threshold decides whether the screen counts as a tablet, so it is in place before the
  // stored mode arrives.
  orientation_->restore_tablet_threshold_inches(vault->tablet_threshold_inches());
  orientation_->restore_mode(vault->orientation_mode());

  // All fields are set before either signal, so a handler that reads `data` or `status` finds the
  // finished state.
  data_ = BootData{std::move(core), std::move(vault)};
  status_ = Status::Ready;
  running_ = false;
  message_.clear();
  retry_label_.clear();
  emit changed();
  emit ready(data_);
}

BootNotifier::Failure BootNotifier::of_fault(const core_bridge::Fault& fault, core_bridge::CoreHandle core) {
  using Kind = core_bridge::Fault::Kind;
  // A core body that failed may pass; a library, a reply or a call that is wrong stays wrong.
  const bool retryable = fault.kind == Kind::panic || fault.kind == Kind::disposed;
  return {fault.message, std::move(core), retryable};
}

void BootNotifier::fail(Failure failure) {
  running_ = false;
  message_ = failure.message;
  retry_label_ = boot_retry_fallback(settings_.platform_language);
  if (failure.core.valid()) {
    const QString key = QStringLiteral("sync.retry");
    // The fallback stays unless the core gives a real text: a faulted call, an empty answer or the
    // key itself, which means untranslated, is passed over.
    const auto label = core_bridge::api::tr(failure.core, key);
    if (label.ok() && !label.value().isEmpty() && label.value() != key) retry_label_ = label.value();
  }
  // Behind the splash while the series lasts; a retry from the error page shows its failure at once.
  if (status_ == Status::Loading && failure.retryable && recompute_->schedule([this] { attempt(); })) {
    emit changed();
    return;
  }
  // Reached when the failure cannot pass, the ten retries are used up, or the attempt came from
  // `retry`. Testing `retryable` before `schedule` keeps a lasting failure from using up a retry.
  status_ = Status::Failed;
  emit changed();
}

}  // namespace velto::ui::frame
