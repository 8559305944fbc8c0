// The item sheet's screen state over one `ItemConfig`: what its header, size row, group cards,
// optionals, steps, summary chips and footer show, the hardware keys, guidance to open groups and
// how it ends (the selection check, add, replace, add-and-stay, a combo pick's result).
//
// Keys (`key`):
// | key                              | condition                         | does                  |
// |----------------------------------|-----------------------------------|-----------------------|
// | Escape                           | first press (also from a field)   | closes the sheet      |
// | Escape                           | repeat                            | nothing (handled)     |
// | anything else                    | a text field has focus            | nothing (not handled) |
// | Enter                            | repeat, or a commit in flight     | nothing (handled)     |
// | Enter                            | an open group                     | guides to it          |
// | Enter                            | otherwise                         | commits               |
// | anything else                    | a combo pick                      | nothing (not handled) |
// | 1-9 (ASCII, Arabic-Indic, ext.)  | first press                       | sets the quantity     |
// | plus / minus ("+", "-", "−")     | also on repeat                    | quantity ± 1          |
// Guidance highlights a group for 1,400 ms on the frame's timers. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

#include "order/item_config.h"
#include "order/item_rules.h"

namespace velto::ui::frame {
class TimerSource;
}

namespace velto::ui::order {

class OrderNotifier;

enum class SheetKey { none, close, guide, commit, set_qty, more, less };
struct SheetKeyAction {
  SheetKey action = SheetKey::none;
  bool handled = false;
  int qty = 0;  // for set_qty
};
// What a key does: `key` is the Qt key, `text` the event's text.
SheetKeyAction sheet_key_action(int key, const QString& text, bool repeat, bool typing, bool committing,
                                bool has_open_group, bool pick);
// 1..9 of ASCII, Arabic-Indic or extended Arabic-Indic digits (the text first, then the key), else 0.
int digit_of(int key, const QString& text);

class ItemSheet : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the item sheet opener")
  // The menu item's name as the catalog gives it.
  Q_PROPERTY(QString title READ title CONSTANT)
  // The menu item's description; "" when it has none.
  Q_PROPERTY(QString description READ description CONSTANT)
  // The order's currency code (ISO 4217, "SAR"); "" without an order.
  Q_PROPERTY(QString currency READ currency CONSTANT)
  // The sheet picks a combo slot's item: it prices extras only and ends with the pick, not a cart line.
  Q_PROPERTY(bool pick READ pick CONSTANT)
  // The sheet edits a cart line already there (its button replaces it) rather than adding one.
  Q_PROPERTY(bool editing READ editing CONSTANT)
  // The sheet stands in a side panel's page: guidance walks the required groups; false in a dialog.
  Q_PROPERTY(bool panel READ panel WRITE set_panel NOTIFY changed)
  // One item's price in minor units with the current choices; the menu's base price until priced.
  Q_PROPERTY(qint64 unitPrice READ unit_price NOTIFY changed)
  // The footer's amount in minor units: the line's total (qty included), or a pick's extras (0 until priced).
  Q_PROPERTY(qint64 total READ total NOTIFY changed)
  // The footer amount's caption in the language in force: the order total, or a pick's extras.
  Q_PROPERTY(QString totalLabel READ total_label NOTIFY changed)
  // [{label, price (minor units), selected}] of the item's sizes; empty for a pick or an item with no choice of size.
  Q_PROPERTY(QVariantList sizes READ sizes NOTIFY changed)
  // [{key, label, multi, required, max (undefined: none), options: [{id, name, price, selected, qty}], chosen,
  // highlighted, extrasRow, summary}] of the option groups shown, in display order.
  Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
  // One number per group of `groups`, new whenever that group's row changed (its options, choices,
  // guidance or summary): a card rebinds only when its own group changed, not on every price.
  Q_PROPERTY(QVariantList groupRevisions READ group_revisions NOTIFY groupsChanged)
  // [{id, name, price (minor units), selected}] of the item's active optional fields.
  Q_PROPERTY(QVariantList optionals READ optionals NOTIFY changed)
  // [{label, amount (minor units), signed, strong, ruleBefore}]: base, size, priced rows, then totals;
  // empty for a pick or before the first price.
  Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY changed)
  // The chips of the priced choices: [{kind ("addon", "optional", "size"), id, label, removable,
  // reveal (what a tap opens: the group's key, "optionals", "size-" + the size)}]; empty before pricing.
  Q_PROPERTY(QVariantList summary READ summary NOTIFY changed)
  // The item's preparation steps: [{number (from 1), name, title, note, animation (a file URL; "":
  // none), firstSelected (the first animated one)}].
  Q_PROPERTY(QVariantList steps READ steps CONSTANT)
  // [{qty, unit, name, source (upper case), base}] of the recipe for the current choices; empty while it is hidden.
  Q_PROPERTY(QVariantList recipe READ recipe NOTIFY changed)
  // The primary button's words: "select" and the size or first open group, else done, update or add to cart.
  Q_PROPERTY(QString primaryLabel READ primary_label NOTIFY changed)
  // A size is chosen and no required group is open: the primary button works.
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  // A commit or the selection check is in flight: the buttons wait.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // On a panel page, ready with required groups answered: the primary button stands out.
  Q_PROPERTY(bool emphasis READ emphasis NOTIFY changed)
  // How many of the item the line holds, from 1.
  Q_PROPERTY(int qty READ qty NOTIFY changed)
  // The key of the group guidance highlights for 1,400 ms; "" when none.
  Q_PROPERTY(QString guided READ guided NOTIFY changed)
  // The label of the item's last configuration; "" for a pick, an edited line or when there is none.
  Q_PROPERTY(QString lastLabel READ last_label NOTIFY changed)
  // The note the sheet opens with: the pick's or the edited line's; "" for a new line.
  Q_PROPERTY(QString notes READ notes CONSTANT)
  // The item has recipe lines to show.
  Q_PROPERTY(bool hasRecipe READ has_recipe CONSTANT)
  // The recipe is shown under the options.
  Q_PROPERTY(bool showRecipe READ show_recipe NOTIFY changed)
  // The item has add-ons beyond its own groups, so "show all" is offered.
  Q_PROPERTY(bool showAllOffered READ show_all_toggle CONSTANT)
  // Every add-on type the item may take is shown, not only its own groups.
  Q_PROPERTY(bool showAll READ show_all NOTIFY changed)
  // The meal banner's offer {combo, name, withSlots, extra, save} (minor units); empty for a pick or when none.
  Q_PROPERTY(QVariantMap meal READ mealOffer NOTIFY changed)
  // The sheet's choices and pricing, its own object for the screen to read.
  Q_PROPERTY(velto::ui::order::ItemConfig* config READ config CONSTANT)
 public:
  ItemSheet(ItemInputs inputs, OrderNotifier* order, frame::TimerSource* timers, QString store_folder = {},
            QObject* parent = nullptr);

  ItemConfig* config() const { return config_; }
  QString title() const { return config_->inputs().item.name; }
  QString description() const { return config_->inputs().item.description.value_or(QString()); }
  QString currency() const;
  bool pick() const { return config_->inputs().pick.has_value(); }
  bool editing() const { return config_->inputs().line.has_value(); }
  bool panel() const { return panel_; }
  void set_panel(bool panel);
  qint64 unit_price() const;
  qint64 total() const;
  QString total_label() const;
  QVariantList sizes() const;
  QVariantList groups() const;
  QVariantList group_revisions() const { return groups_.revisions(); }
  // The row of group `index` of `groups` as last noted, or none.
  Q_INVOKABLE QVariant groupAt(int index) const { return groups_.at(index); }
  QVariantList optionals() const;
  QVariantList breakdown() const;
  QVariantList summary() const;
  QVariantList steps() const { return steps_; }
  QVariantList recipe() const;
  QString primary_label() const;
  bool ready() const;
  bool busy() const { return config_->committing() || checking_; }
  bool emphasis() const;
  int qty() const { return config_->qty(); }
  QString guided() const { return guided_; }
  QString last_label();
  QString notes() const;
  bool has_recipe() const { return !config_->inputs().item.recipe_lines.isEmpty(); }
  bool show_recipe() const { return config_->show_recipe(); }
  bool show_all_toggle() const { return show_all_offered(config_->inputs()); }
  bool show_all() const { return config_->show_all(); }

  Q_INVOKABLE void start() { config_->startPricing(); }
  Q_INVOKABLE void chooseSize(const QString& label) { config_->selectSize(label); }
  // A tap on an option chip: a single group's choice (then, on a panel page, guidance to the next
  // open group), or a quantity group's toggle.
  Q_INVOKABLE bool optionShown(const QString& search, const QString& name, bool chosen) const {
    return option_shown(search, name, chosen);
  }
  Q_INVOKABLE void tapOption(const QString& group_key, const QString& option_id);
  Q_INVOKABLE void more(const QString& group_key, const QString& option_id) { config_->incMulti(group_key, option_id); }
  Q_INVOKABLE void less(const QString& group_key, const QString& option_id) { config_->decMulti(group_key, option_id); }
  Q_INVOKABLE void toggleOptional(const QString& id) { config_->toggleOptional(id); }
  Q_INVOKABLE void setQty(int qty) { config_->setQty(qty); }
  Q_INVOKABLE void applyLast() { config_->applyLast(); }
  Q_INVOKABLE void toggleRecipe() { config_->toggleRecipe(); }
  Q_INVOKABLE void toggleShowAll() { config_->toggleShowAll(); }
  Q_INVOKABLE void removeSummary(const QString& kind, const QString& id);
  // A hardware key; true when handled.
  Q_INVOKABLE bool key(int key, const QString& text, bool repeat, bool typing, const QString& notes);
  // The primary button (stay: its long press, new lines only).
  Q_INVOKABLE void commit(const QString& notes, bool stay = false);
  // A tap on the disabled primary button: on a panel page, guidance to the first open group.
  Q_INVOKABLE void explain();
  Q_INVOKABLE void guideTo(const QString& group_key);
  // The meal banner's offer for the current choices (none for a pick), as {combo, name, withSlots,
  // extra, save}.
  Q_INVOKABLE QVariantMap mealOffer();
  // Makes the item a meal: a new line from the current choices, an edited line as the cart stores
  // it. The sheet closes with the combo draft; a refusal says the core's text.
  Q_INVOKABLE void makeItAMeal(const QString& notes);
  // The sheet closed without a result (or with one): nothing more is written.
  Q_INVOKABLE void closed() { config_->close(); }

 signals:
  void changed();
  void groupsChanged();
  // The sheet asks to close; `result` is a combo pick (as a map) or undefined.
  void closeRequested(const QVariant& result);
  // A new line went into the cart: the flight starts from the footer.
  void flightRequested();

 private:
  QList<AddonGroup> shown() const { return config_->groups(); }
  QList<AddonGroup> open() const;
  QString text(const QString& key) const;
  void check(std::function<void(bool)> done);
  void answered(const AddonGroup& group);
  // The groups' rows worked out again after a change; the revisions of those that differ renewed.
  void note_groups();

  QPointer<OrderNotifier> order_;
  QPointer<frame::TimerSource> timers_;
  std::unique_ptr<ItemArgsConfig> args_;
  ItemConfig* config_ = nullptr;
  bool panel_ = false;
  bool checking_ = false;
  QString guided_;
  std::uint64_t guide_timer_ = 0;
  QVariantList steps_;
  RowRevisions groups_;
};

}  // namespace velto::ui::order
