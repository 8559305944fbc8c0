// The choices of one open item sheet: size, single and quantity groups (with the milk and coffee
// families kept to one option each across groups), optional fields and the line quantity, with the
// core's live price preview and recipe, and the commit into the cart.
//
// One `ItemConfig` per `ItemArgsConfig` object, owned by its sheet; after `close()` (or once the
// config is gone) no answer writes. Every change asks a new price at once (no debounce) and only
// the answer to the newest request is kept; recipe answers are kept as they arrive. The meal offer
// is asked again only when the size, add-ons or optionals changed; the last configuration once.
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "order/item_args_config.h"
#include "order/item_rules.h"

namespace velto::ui::order {

class OrderNotifier;

class ItemConfig : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the item sheet opener")
  // How many of the item the line holds, from 1.
  Q_PROPERTY(int qty READ qty NOTIFY changed)
  // The chosen size's label; the base size unless the teller must pick one (then undefined until
  // picked); undefined for an item without sizes.
  Q_PROPERTY(QVariant size READ size_value NOTIFY changed)
  // The line is being added or replaced in the cart: a second commit waits.
  Q_PROPERTY(bool committing READ committing NOTIFY changed)
  // Every add-on type the item may take is shown, not only its own groups.
  Q_PROPERTY(bool showAll READ show_all NOTIFY changed)
  // The recipe for the current choices is shown.
  Q_PROPERTY(bool showRecipe READ show_recipe NOTIFY changed)
 public:
  ItemConfig(ItemArgsConfig* args, OrderNotifier* order, QObject* parent = nullptr);

  const ConfigState& state() const { return state_; }
  const ItemInputs& inputs() const { return args_->inputs(); }
  ItemArgsConfig* args() const { return args_; }
  int qty() const { return static_cast<int>(state_.qty); }
  QVariant size_value() const { return state_.size ? QVariant(*state_.size) : QVariant(); }
  bool committing() const { return state_.committing; }
  bool show_all() const { return state_.show_all; }
  bool show_recipe() const { return state_.show_recipe; }
  bool closed() const { return closed_; }
  // The groups as shown now, in display order (built once for each show-all choice: they follow
  // only from the inputs, and every binding of the sheet asks for them).
  QList<AddonGroup> groups() const;
  std::optional<AddonGroup> group(const QString& key) const;

  // The sheet closed: nothing written after this.
  Q_INVOKABLE void close() { closed_ = true; }
  Q_INVOKABLE void startPricing();
  Q_INVOKABLE void selectSize(const QString& label);
  Q_INVOKABLE void setQty(int qty);
  Q_INVOKABLE void toggleOptional(const QString& id);
  Q_INVOKABLE void toggleShowAll();
  Q_INVOKABLE void toggleRecipe();
  Q_INVOKABLE void toggleSingle(const QString& group_key, const QString& option_id);
  Q_INVOKABLE void toggleMulti(const QString& group_key, const QString& option_id);
  Q_INVOKABLE void incMulti(const QString& group_key, const QString& option_id);
  Q_INVOKABLE void decMulti(const QString& group_key, const QString& option_id);
  Q_INVOKABLE void applyLast();
  // Adds the line (or replaces the edited one); `done` gets whether the core took it. Nothing when
  // a commit is in flight (false at once).
  void commit(const std::optional<QString>& notes, bool stay, std::function<void(bool)> done = {});

  // Sync reads: the last configuration (new lines only, read once), the meal offer of the current
  // choices (not for a pick; asked again only when they changed).
  const std::optional<core_bridge::LastItemConfig>& last();
  std::optional<core_bridge::MealOffer> meal_offer();

  // The groups' toggles for a group the caller built (the combo's slot cards and tests).
  void toggle_single(const AddonGroup& group, const QString& option_id);
  void toggle_multi(const AddonGroup& group, const QString& option_id);

 signals:
  void changed();

 private:
  void write(ConfigState next);
  void write_multi(const QString& key, const Quantities& options);
  void refresh_price();
  void refresh_recipe();
  void maybe_refresh_recipe();
  QString text(const QString& key) const;

  QPointer<ItemArgsConfig> args_;
  QPointer<OrderNotifier> order_;
  ConfigState state_;
  bool closed_ = false;
  bool pricing_ = false;
  std::uint64_t price_seq_ = 0;
  bool last_read_ = false;
  std::optional<core_bridge::LastItemConfig> last_;
  struct MealKey {
    std::optional<QString> size;
    QList<core_bridge::AddonSelection> addons;
    QStringList optionals;
    bool operator==(const MealKey&) const = default;
  };
  std::optional<MealKey> meal_key_;
  std::optional<core_bridge::MealOffer> meal_;
  bool meal_awaited_ = false;  // the offer waits for the menu's build
  mutable std::array<std::optional<QList<AddonGroup>>, 2> groups_;  // without and with show-all
};

}  // namespace velto::ui::order
