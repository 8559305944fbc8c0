// The terminal's own display preferences, kept by the UI in one QSettings store (the business's
// settings live in the core). `HostVault` is also the kit's PreferenceStore, so the kit's parts
// that keep a choice read and write the same store.
//
// | Key                             | Value form                | Default when absent or unknown  |
// |---------------------------------|---------------------------|---------------------------------|
// | "velto.theme"                   | ThemeChoice name          | light                           |
// | "velto.locale"                  | the locale code           | "" (the boot then uses "en")    |
// | "velto.sell_layout"             | SellLayout name           | standard ("legacy" reads fast)  |
// | "velto.motion"                  | MotionChoice name         | full                            |
// | "velto.orientation_mode"        | OrientationMode name      | device                          |
// | "velto.tablet_threshold_inches" | floating-point inches     | 7                               |
// | "velto.landscape_right"         | flag                      | true                            |
//
// Guarantees:
//   - Choices are stored by name; a stored text that is not a known name reads as the default,
//     never as an error.
//   - Writes are handed to QSettings and not awaited; one that fails is not reported (the choice
//     holds until the program ends).
//   - GUI thread only.
//
//   auto vault = HostVault::open(settings_file);
//   if (!vault.vault) show(vault.error);
//   vault.vault->set_sell_layout(SellLayout::fast);
#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "design_system/motion.h"
#include "design_system/theme.h"

class QSettings;

namespace velto::ui::frame {

using ui::MotionChoice;
using ui::ThemeChoice;

// Which of the two sell screen layouts the order screen uses.
enum class SellLayout { standard, fast };
SellLayout parse_sell_layout(const std::optional<QString>& stored);
QString sell_layout_name(SellLayout layout);

enum class OrientationMode { device, portrait, landscape };
OrientationMode parse_orientation_mode(const std::optional<QString>& stored);
QString orientation_mode_name(OrientationMode mode);

inline constexpr double kDefaultTabletThresholdInches = 7.0;

class HostVault final : public ui::PreferenceStore {
 public:
  struct Opened {
    std::shared_ptr<HostVault> vault;  // null when the store could not be opened
    QString error;                     // why, in words for the boot's error page
  };
  // The INI file at `file` (boot.h gives the user's configuration folder's "velto.conf"). A
  // missing file, and a missing folder above it, is a new, empty store (the folder is made). Fails
  // when no file is named, when the folder cannot be made, and when the file cannot be read or
  // written (no access, or a file that is not a settings file).
  static Opened open(const QString& file);
  ~HostVault() override;

  std::optional<QString> read(const QString& key) const override;
  void write(const QString& key, const QString& value) override;

  ThemeChoice theme_mode() const;
  void set_theme_mode(ThemeChoice choice);
  QString locale() const;
  void set_locale(const QString& code);
  SellLayout sell_layout() const;
  void set_sell_layout(SellLayout layout);
  MotionChoice motion() const;
  void set_motion(MotionChoice choice);
  OrientationMode orientation_mode() const;
  void set_orientation_mode(OrientationMode mode);
  // A stored value that is not a number reads as the default.
  double tablet_threshold_inches() const;
  void set_tablet_threshold_inches(double inches);
  bool landscape_right() const;
  void set_landscape_right(bool right);

 private:
  explicit HostVault(std::unique_ptr<QSettings> settings);
  std::unique_ptr<QSettings> settings_;
};

}  // namespace velto::ui::frame
