/*
 * Holds the choices of one open sheet in a single ConfigState that a change copies, edits and
 * hands to write(), which refuses once the sheet is closed and otherwise emits changed(). Changes
 * that bear on cost then ask OrderNotifier for a price and, while the recipe is shown, for a
 * recipe; those answers arrive later and go through write() as well. Single and quantity toggles
 * look their group up in groups(), which the item rules build from the inputs. commit() sends the
 * same state to the cart. No price is asked for until startPricing() has been called.
 */
#include "order/item_config.h"

#include <algorithm>

#include "core_bridge/gen/stubs.h"
#include "design_system/texts.h"
#include "frame/menu_built.h"
#include "frame/providers.h"
#include "order/cart_notifier.h"
#include "order/item_args_config.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

namespace api = core_bridge::api;

// The inputs are read at once to seed the state, so `args` must not be null. `order` may be null:
// the sheet then keeps choices but asks for no price or recipe and refuses to commit.
ItemConfig::ItemConfig(ItemArgsConfig* args, OrderNotifier* order, QObject* parent)
    : QObject(parent), args_(args), order_(order), state_(seed(args->inputs())) {}

// The core's text of a catalog key; a key the core answers with itself (a core without the
// catalog) takes the kit's text, which the program also fills from the core.
QString ItemConfig::text(const QString& key) const {
  // Without an order notifier `own` equals the key, so the next line falls through to the kit's
  // text.
  const QString own = order_ ? order_->tr(key) : key;
  return own == key ? Texts::instance()->tr(key) : own;
}

QList<AddonGroup> ItemConfig::groups() const {
  std::optional<QList<AddonGroup>>& built = groups_[state_.show_all ? 1 : 0];
  if (!built) {
    built = order_groups_for_sheet(build_groups(inputs(), state_.show_all, [this](const QString& k) { return text(k); }));
  }
  return *built;
}

std::optional<AddonGroup> ItemConfig::group(const QString& key) const {
  for (const auto& g : groups()) {
    if (g.key == key) return g;
  }
  return std::nullopt;
}

void ItemConfig::write(ConfigState next) {
  if (closed_) return;
  state_ = std::move(next);
  emit changed();
}

void ItemConfig::startPricing() {
  pricing_ = true;
  refresh_price();
}

// The state is written first because both requests read their arguments from state_, not from the
// parameter.
void ItemConfig::selectSize(const QString& label) {
  ConfigState next = state_;
  next.size = label;
  write(std::move(next));
  maybe_refresh_recipe();
  refresh_price();
}

// No recipe is asked for here: the recipe request carries size, add-ons and optionals but no
// quantity.
void ItemConfig::setQty(int qty) {
  ConfigState next = state_;
  next.qty = std::clamp(qty, 1, 99);
  write(std::move(next));
  refresh_price();
}

void ItemConfig::toggleOptional(const QString& id) {
  ConfigState next = state_;
  // removeOne reports whether the id was there, so one call both clears a chosen field and tells
  // when to add it.
  if (!next.optionals.removeOne(id)) next.optionals.append(id);
  write(std::move(next));
  maybe_refresh_recipe();
  refresh_price();
}

// Only the list of groups changes, not what is chosen, so neither price nor recipe is asked for
// again.
void ItemConfig::toggleShowAll() {
  ConfigState next = state_;
  next.show_all = !next.show_all;
  write(std::move(next));
}

void ItemConfig::toggleRecipe() {
  ConfigState next = state_;
  next.show_recipe = !next.show_recipe;
  write(std::move(next));
  // Hiding the recipe asks nothing; showing it must ask, since changes made while it was hidden
  // did not refresh the lines.
  if (state_.show_recipe) refresh_recipe();
}

// The key is looked up among the groups shown now; a key that is not there does nothing.
void ItemConfig::toggleSingle(const QString& group_key, const QString& option_id) {
  if (auto g = group(group_key)) toggle_single(*g, option_id);
}

void ItemConfig::toggleMulti(const QString& group_key, const QString& option_id) {
  if (auto g = group(group_key)) toggle_multi(*g, option_id);
}

void ItemConfig::toggle_single(const AddonGroup& group, const QString& option_id) {
  ConfigState next = state_;
  // The group is passed along so that an option missing from the item's add-ons can still get its
  // type from the group itself.
  const std::optional<QString> family = family_of(inputs(), option_id, &group);
  const QString* chosen = next.single.find(group.key);
  if (chosen && *chosen == option_id) {
    // A required group's choice, or a milk or coffee, stays when tapped again.
    if (!group.required && !family) next.single.remove(group.key);
  } else {
    next.single.set(group.key, option_id);
  }
  // One milk and one coffee per item: with oat in "milk", choosing soy in "blend" gives the family
  // milk_type, and oat is dropped from "milk".
  if (family) {
    Singles single;
    for (const auto& [key, id] : next.single.entries()) {
      // The tapped group is spared, or the option just chosen would be removed with the others of
      // its family.
      if (key != group.key && family_of(inputs(), id) == family) continue;
      single.set(key, id);
    }
    next.single = single;
    Multis multi;
    for (const auto& [key, options] : next.multi.entries()) {
      Quantities kept;
      for (const auto& [id, qty] : options.entries()) {
        if (family_of(inputs(), id) != family) kept.set(id, qty);
      }
      // A quantity group left with no options is dropped rather than stored empty, as write_multi
      // does too.
      if (!kept.empty()) multi.set(key, kept);
    }
    next.multi = multi;
  }
  write(std::move(next));
  maybe_refresh_recipe();
  refresh_price();
}

void ItemConfig::toggle_multi(const AddonGroup& group, const QString& option_id) {
  Quantities options = state_.multi.find(group.key) ? *state_.multi.find(group.key) : Quantities{};
  if (!options.remove(option_id)) {
    // The limit counts distinct options, not their quantities, and applies when one is added. With
    // a maximum of 2 and shot and cream chosen, syrup only brings the toast; tapping shot still
    // removes it. No maximum means no limit.
    if (group.max && options.size() >= *group.max) {
      if (order_) {
        order_->show_toast(group.label + QStringLiteral(": ") + text(QStringLiteral("order.max_reached")) +
                               QStringLiteral(" · ") +
                               text(QStringLiteral("order.at_most")).replace(QStringLiteral("{count}"), QString::number(*group.max)),
                           QStringLiteral("hand.raised"), QStringLiteral("warning"));
      }
      return;
    }
    options.set(option_id, 1);
  }
  write_multi(group.key, options);
}

// Works on the stored quantities by key, without looking up the group, so the group's maximum
// plays no part: shot can go from 1 to 3 in a full group.
void ItemConfig::incMulti(const QString& group_key, const QString& option_id) {
  Quantities options = state_.multi.find(group_key) ? *state_.multi.find(group_key) : Quantities{};
  const qint64* qty = options.find(option_id);
  options.set(option_id, (qty ? *qty : 1) + 1);
  write_multi(group_key, options);
}

void ItemConfig::decMulti(const QString& group_key, const QString& option_id) {
  Quantities options = state_.multi.find(group_key) ? *state_.multi.find(group_key) : Quantities{};
  const qint64* qty = options.find(option_id);
  const qint64 now = qty ? *qty : 1;
  // A quantity never reaches 0: lowering 3 gives 2, while lowering 1 takes the option out.
  if (now > 1) {
    options.set(option_id, now - 1);
  } else {
    options.remove(option_id);
  }
  write_multi(group_key, options);
}

void ItemConfig::write_multi(const QString& key, const Quantities& options) {
  ConfigState next = state_;
  if (options.empty()) {
    next.multi.remove(key);
  } else {
    next.multi.set(key, options);
  }
  write(std::move(next));
  maybe_refresh_recipe();
  refresh_price();
}

void ItemConfig::applyLast() {
  if (!last()) return;
  write(apply_last(inputs(), *last_, state_));
  maybe_refresh_recipe();
  refresh_price();
}

void ItemConfig::commit(const std::optional<QString>& notes, bool stay, std::function<void(bool)> done) {
  // A refused commit still answers `done`, at once and with false, so the caller is not left
  // waiting.
  if (state_.committing || closed_ || !order_) {
    if (done) done(false);
    return;
  }
  ConfigState next = state_;
  next.committing = true;
  write(std::move(next));
  const ItemInputs& in = inputs();
  std::optional<QString> replace;
  // With a line key the cart replaces that line; without one it adds a new line.
  if (in.line) replace = in.line->key;
  const QPointer<ItemConfig> self(this);
  order_->cart_of(in.table_id)
      ->add_configured(in.item.id, state_.size, selected_addons(state_), state_.optionals, state_.qty, notes, replace,
                       [self, stay, done = std::move(done)](bool ok) {
                         // After a plain success the flag stays set, so a second commit is refused
                         // while the sheet closes. `done` below is called even when the config is
                         // gone.
                         if (self && !self->closed_ && (!ok || stay)) {
                           ConfigState after = self->state_;
                           after.committing = false;
                           self->write(std::move(after));
                         }
                         if (done) done(ok);
                       });
}

void ItemConfig::refresh_price() {
  if (closed_ || !pricing_ || !order_) return;
  // Numbers the requests: if 1, 2 and 3 are in flight, price_seq_ is 3 and the answers to 1 and 2
  // are dropped, whichever comes first.
  const std::uint64_t seq = ++price_seq_;
  const QPointer<ItemConfig> self(this);
  order_->preview_configured_line(inputs().item.id, state_.size, selected_addons(state_), state_.optionals, state_.qty,
                                  [self, seq](std::optional<core_bridge::LinePreviewView> preview) {
                                    // An empty preview is a failed request; the price shown before
                                    // it stays.
                                    if (!self || self->closed_ || seq != self->price_seq_ || !preview) return;
                                    ConfigState next = self->state_;
                                    next.price = std::move(preview);
                                    self->write(std::move(next));
                                  });
}

void ItemConfig::maybe_refresh_recipe() {
  if (state_.show_recipe) refresh_recipe();
}

void ItemConfig::refresh_recipe() {
  if (closed_ || !order_) return;
  const QPointer<ItemConfig> self(this);
  order_->recipe_preview(inputs().item.id, state_.size, selected_addons(state_), state_.optionals,
                         [self](QList<core_bridge::ComputedRecipeLineView> lines) {
                           if (!self || self->closed_) return;
                           ConfigState next = self->state_;
                           next.recipe_lines = std::move(lines);
                           self->write(std::move(next));
                         });
}

const std::optional<core_bridge::LastItemConfig>& ItemConfig::last() {
  if (!last_read_) {
    // Set before the read, so a failed or empty answer is not asked for again either.
    last_read_ = true;
    const ItemInputs& in = inputs();
    if (!in.pick && !in.line && order_) {
      auto r = api::last_item_config(order_->core(), in.item.id);
      if (r.ok()) last_ = r.value();
    }
  }
  return last_;
}

std::optional<core_bridge::MealOffer> ItemConfig::meal_offer() {
  const ItemInputs& in = inputs();
  if (in.pick || !order_) return std::nullopt;
  // The quantity is not part of the key, so changing it alone reuses the stored offer.
  MealKey key{state_.size, selected_addons(state_), state_.optionals};
  if (meal_key_ == key) return meal_;
  meal_.reset();
  // The offer is read from the built menu only: while a new language's or catalog's menu is being
  // built there is none yet, and the sheet asks again once it is there.
  if (meal_awaited_) return std::nullopt;
  if (frame::SharedState* shared = order_->shared(); shared != nullptr && !frame::menu_built(order_->core())) {
    meal_awaited_ = true;
    frame::after_menu_built(order_->core(), *shared, this, [this] {
      meal_awaited_ = false;
      emit changed();
    });
    return std::nullopt;
  }
  // Stored before the answer is known: a failure or "no offer" is then remembered for these
  // choices as well.
  meal_key_ = key;
  auto r = api::meal_offer_for(order_->core(), in.item.id, state_.size, key.addons, key.optionals);
  if (r.ok()) meal_ = r.value();
  return meal_;
}

}  // namespace velto::ui::order
