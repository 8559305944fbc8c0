/*
 * Shows one addon group of an ItemConfig as lettered cells and sends taps back to that config. The
 * sections are kept from the last rebuild, while quantities are read from the config at each call,
 * so the two meet only in cells().
 */
#include "order/extras_page.h"

#include "design_system/motion.h"

namespace velto::ui::order {

void ExtrasPageController::set_config(ItemConfig* config) {
  if (config_ == config) return;
  // Without this the former config would go on emitting changed for a page that no longer shows
  // it.
  if (config_) disconnect(config_, nullptr, this, nullptr);
  config_ = config;
  if (config_) connect(config_, &ItemConfig::changed, this, &ExtrasPageController::changed);
  rebuild();
}

void ExtrasPageController::set_group_key(const QString& key) {
  if (key_ == key) return;
  key_ = key;
  rebuild();
}

void ExtrasPageController::rebuild() {
  // The sections are made once from the group as it stood at opening.
  group_ = config_ ? config_->group(key_) : std::nullopt;
  sections_ = group_ ? extras_sections(group_->addons) : QList<ExtrasSection>{};
  emit changed();
}

// Null stands for no config as well as for a group without choices; callers read both as nothing
// chosen.
const Quantities* ExtrasPageController::chosen_map() const { return config_ ? config_->state().multi.find(key_) : nullptr; }

int ExtrasPageController::chosen() const {
  const Quantities* m = chosen_map();
  return m ? static_cast<int>(m->size()) : 0;
}

QStringList ExtrasPageController::letters() const {
  QStringList out;
  for (const auto& s : sections_) out.append(s.letter);
  return out;
}

QVariantList ExtrasPageController::cells() const {
  QVariantList out;
  const Quantities* m = chosen_map();
  for (const auto& s : sections_) {
    for (qsizetype i = 0; i < s.options.size(); ++i) {
      const auto& o = s.options[i];
      const qint64* qty = m ? m->find(o.addon_item_id) : nullptr;
      out.append(QVariantMap{{"id", o.addon_item_id},
                             {"name", o.name},
                             {"letter", i == 0 ? s.letter : QString()},
                             {"price", charged(config_->inputs(), o.addon_item_id)},
                             {"qty", qty ? *qty : 0}});
    }
  }
  return out;
}

void ExtrasPageController::tap(const QString& option_id) {
  if (!config_ || !group_) return;
  // Comes before the maximum is looked at, so a refused tap is felt too.
  Haptics::instance()->selection();
  const Quantities* m = chosen_map();
  // An option already chosen gains a unit, 1 to 2; only a new one goes through toggle_multi, where
  // the maximum can refuse it.
  if (m && m->contains(option_id)) return config_->incMulti(key_, option_id);
  config_->toggle_multi(*group_, option_id);
}

void ExtrasPageController::less(const QString& option_id) {
  if (!config_) return;
  Haptics::instance()->selection();
  config_->decMulti(key_, option_id);
}

QString ExtrasPageController::touch(double y, double height) {
  const int index = rail_hit(y, height, static_cast<int>(sections_.size()));
  // A negative index leaves active_ as it was.
  if (index < 0) return {};
  const QString letter = sections_[index].letter;
  if (letter != active_) {
    Haptics::instance()->selection();
    active_ = letter;
    emit activeChanged();
  }
  return letter;
}

void ExtrasPageController::release() {
  if (active_.isEmpty()) return;
  active_.clear();
  emit activeChanged();
}

}  // namespace velto::ui::order
