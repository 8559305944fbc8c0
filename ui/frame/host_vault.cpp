/*
 * Turns the terminal's display preferences into typed values over one INI store. A vault comes
 * only from open, which checks the path and the store step by step and gives back either the vault
 * or an error text. The named choices then pass through read and write with a matching pair of
 * parse and name functions, while the threshold and the flag go to the settings directly.
 */
#include "frame/host_vault.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

namespace velto::ui::frame {

namespace vault_keys {
// These strings are the stored format: under a changed key, a value saved earlier is no longer
// found and reads as its default.
const QString kTheme = QStringLiteral("velto.theme");
const QString kLocale = QStringLiteral("velto.locale");
const QString kSellLayout = QStringLiteral("velto.sell_layout");
const QString kMotion = QStringLiteral("velto.motion");
const QString kOrientationMode = QStringLiteral("velto.orientation_mode");
const QString kTabletThreshold = QStringLiteral("velto.tablet_threshold_inches");
const QString kLandscapeRight = QStringLiteral("velto.landscape_right");
}  // namespace vault_keys

// An empty optional equals no text, so an absent key falls through to standard. The match is
// exact, so "Fast" is standard too. A stored "legacy" stays in the file until the next set writes
// "fast".
SellLayout parse_sell_layout(const std::optional<QString>& stored) {
  // "legacy" was the fast layout's earlier name.
  if (stored == QStringLiteral("fast") || stored == QStringLiteral("legacy")) return SellLayout::fast;
  return SellLayout::standard;
}

QString sell_layout_name(SellLayout layout) {
  return layout == SellLayout::fast ? QStringLiteral("fast") : QStringLiteral("standard");
}

OrientationMode parse_orientation_mode(const std::optional<QString>& stored) {
  if (stored == QStringLiteral("portrait")) return OrientationMode::portrait;
  if (stored == QStringLiteral("landscape")) return OrientationMode::landscape;
  // Covers "device" itself as well as absent and unknown texts, so the name needs no test of its
  // own.
  return OrientationMode::device;
}

QString orientation_mode_name(OrientationMode mode) {
  switch (mode) {
    case OrientationMode::portrait: return QStringLiteral("portrait");
    case OrientationMode::landscape: return QStringLiteral("landscape");
    case OrientationMode::device: break;
  }
  return QStringLiteral("device");
}

HostVault::Opened HostVault::open(const QString& file) {
  if (file.isEmpty()) return {nullptr, QStringLiteral("No preference store is known for this terminal.")};
  // Only for the messages; the store itself is opened with the path as given.
  const QString shown = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
  const QFileInfo info(file);
  // mkpath also succeeds when the folder is already there, so this fails only when it cannot be
  // made, such as when a plain file stands in its place.
  if (!QDir().mkpath(info.absolutePath())) {
    return {nullptr, QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(info.absolutePath()))};
  }
  // QSettings reads a file it cannot open as an empty store, so access is checked here first.
  if (info.exists() && (!info.isFile() || !info.isReadable())) {
    return {nullptr, QStringLiteral("The preference store %1 cannot be read.").arg(shown)};
  }
  auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
  // The checks above cannot tell whether the content parses; the status after loading does.
  switch (settings->status()) {
    case QSettings::NoError: break;
    case QSettings::AccessError: return {nullptr, QStringLiteral("The preference store %1 cannot be read.").arg(shown)};
    case QSettings::FormatError:
      return {nullptr, QStringLiteral("The preference store %1 is not a settings file.").arg(shown)};
  }
  // A store can load without error and still be read-only, so writing is asked about separately.
  if (!settings->isWritable()) return {nullptr, QStringLiteral("The preference store %1 cannot be written.").arg(shown)};
  // The constructor is private, which std::make_shared could not reach, hence the plain new.
  return {std::shared_ptr<HostVault>(new HostVault(std::move(settings))), {}};
}

HostVault::HostVault(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

// Defined here because the header only declares QSettings, and unique_ptr needs the full type to
// delete it.
HostVault::~HostVault() = default;

std::optional<QString> HostVault::read(const QString& key) const {
  const QVariant value = settings_->value(key);
  // Keeps an absent key apart from a stored empty text, which comes back as "".
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

// A later read through this vault sees the value at once; QSettings puts it in the file
// afterwards, at the latest when it is destroyed.
void HostVault::write(const QString& key, const QString& value) { settings_->setValue(key, value); }

ThemeChoice HostVault::theme_mode() const { return ui::parse_theme_choice(read(vault_keys::kTheme)); }
void HostVault::set_theme_mode(ThemeChoice choice) { write(vault_keys::kTheme, ui::theme_choice_name(choice)); }

QString HostVault::locale() const { return read(vault_keys::kLocale).value_or(QString()); }
void HostVault::set_locale(const QString& code) { write(vault_keys::kLocale, code); }

SellLayout HostVault::sell_layout() const { return parse_sell_layout(read(vault_keys::kSellLayout)); }
void HostVault::set_sell_layout(SellLayout layout) { write(vault_keys::kSellLayout, sell_layout_name(layout)); }

MotionChoice HostVault::motion() const { return ui::parse_motion_choice(read(vault_keys::kMotion)); }
void HostVault::set_motion(MotionChoice choice) { write(vault_keys::kMotion, ui::motion_choice_name(choice)); }

OrientationMode HostVault::orientation_mode() const {
  return parse_orientation_mode(read(vault_keys::kOrientationMode));
}
void HostVault::set_orientation_mode(OrientationMode mode) {
  write(vault_keys::kOrientationMode, orientation_mode_name(mode));
}

double HostVault::tablet_threshold_inches() const {
  bool ok = false;
  const double inches = settings_->value(vault_keys::kTabletThreshold).toDouble(&ok);
  // ok is false for an absent key and for text such as "big". Text such as "inf" does convert, so
  // the finite test is needed to turn it into the default as well.
  return ok && std::isfinite(inches) ? inches : kDefaultTabletThresholdInches;
}
void HostVault::set_tablet_threshold_inches(double inches) { settings_->setValue(vault_keys::kTabletThreshold, inches); }

// Only the exact text "false" turns the flag off; "maybe" reads true. A flag set in this run may
// still be held as a bool, whose text is also "false", so one comparison serves both forms.
bool HostVault::landscape_right() const {
  const QVariant value = settings_->value(vault_keys::kLandscapeRight);
  if (!value.isValid()) return true;
  // An INI file gives the flag back as the text "true" or "false"; anything else is the default.
  return value.toString() != QStringLiteral("false");
}
void HostVault::set_landscape_right(bool right) { settings_->setValue(vault_keys::kLandscapeRight, right); }

}  // namespace velto::ui::frame
