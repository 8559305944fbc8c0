/*
 * Links a scope's display choices to the vault that stores them and to the kit's singletons that
 * show them. A set goes through a notifier, whose changed signal carries theme, motion or language
 * on to the kit within the same call, while its persister writes the choice to the vault.
 */
#include "frame/display_choices.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/motion.h"
#include "design_system/texts.h"
#include "design_system/theme.h"

namespace velto::ui::frame {

// Each lambda holds its own share of the vault, so the store lives as long as a persister does.
// For a null vault the functions stay empty, which the setters test before calling.
ChoicePersisters vault_persisters(const std::shared_ptr<HostVault>& vault) {
  if (!vault) return {};
  return {[vault](ThemeChoice c) { vault->set_theme_mode(c); }, [vault](MotionChoice c) { vault->set_motion(c); },
          [vault](SellLayout l) { vault->set_sell_layout(l); }, [vault](const QString& code) { vault->set_locale(code); }};
}

void ThemeChoiceNotifier::set(ThemeChoice choice) {
  const bool moved = choice != choice_;
  choice_ = choice;
  if (moved) emit changed();
  // Stored even when nothing moved: with no stored theme the choice starts light, and setting
  // light then emits nothing but still writes "light".
  if (persister_) persister_(choice);
}

void MotionChoiceNotifier::set(MotionChoice choice) {
  const bool moved = choice != choice_;
  choice_ = choice;
  if (moved) emit changed();
  if (persister_) persister_(choice);
}

void SellLayoutNotifier::set(SellLayout layout) {
  const bool moved = layout != layout_;
  layout_ = layout;
  if (moved) emit changed();
  if (persister_) persister_(layout);
}

LocaleNotifier::LocaleNotifier(core_bridge::CoreHandle core, std::function<void(const QString&)> persister,
                               QObject* parent)
    : QObject(parent), core_(std::move(core)), persister_(std::move(persister)) {
  read_from_core();
}

void LocaleNotifier::read_from_core() {
  // Neither call can fail in the core; a bridge fault keeps what was known.
  const auto code = core_bridge::api::locale(core_);
  if (code.ok()) locale_ = code.value();
  const auto rtl = core_bridge::api::is_rtl(core_);
  if (rtl.ok()) is_rtl_ = rtl.value();
}

void LocaleNotifier::set(const QString& code) {
  (void)core_bridge::api::set_locale(core_, code);
  if (persister_) persister_(code);
  read_from_core();
  emit changed();
  // Raised after changed, so the kit's language has already followed when listeners read the
  // core's texts again.
  generation_.bump();
  core_bridge::CoreBridge::instance().note_locale_changed();
}

// The notifiers copy their persisters from persisters_, so it must stay declared before them.
DisplayChoices::DisplayChoices(core_bridge::CoreHandle core, const std::shared_ptr<HostVault>& vault, QObject* parent)
    : QObject(parent),
      persisters_(vault_persisters(vault)),
      theme_(vault ? vault->theme_mode() : ThemeChoice::light, persisters_.theme),
      motion_(vault ? vault->motion() : MotionChoice::full, persisters_.motion),
      sell_layout_(vault ? vault->sell_layout() : SellLayout::standard, persisters_.sell_layout),
      locale_(std::move(core), persisters_.locale) {
  // The kit's look follows this scope's choices: their start values now, every change after.
  Theme::instance()->startWith(theme_.choice());
  Motion::instance()->setChoice(motion_.choice());
  connect(&theme_, &ThemeChoiceNotifier::changed, this, [this] { Theme::instance()->setChoice(theme_.choice()); });
  connect(&motion_, &MotionChoiceNotifier::changed, this, [this] { Motion::instance()->setChoice(motion_.choice()); });
  // The kit's language follows the core's: the one it started with, then every choice. A language
  // the core could not tell leaves the kit's as it is.
  const auto follow_locale = [this] {
    if (!locale_.locale().isEmpty()) VeltoLocale::instance()->set(locale_.locale());
  };
  // locale_ read the core in its own constructor, before any connection existed, so the first
  // value is passed on by hand.
  follow_locale();
  connect(&locale_, &LocaleNotifier::changed, this, follow_locale);
}

}  // namespace velto::ui::frame
