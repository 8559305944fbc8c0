// The combo sheet's state: the picks of each slot (one pick replaces the other in a slot of one;
// up to its maximum in a slot of several, refused with a haptic only), the line quantity, the
// core's quote after every change (newest wins, a failed quote keeps the last), the main button's
// label and readiness, and the save into the cart (a refusal keeps the sheet open with its picks).
// An unavailable combo is never saved. After `closed()` no answer writes. GUI thread only.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core_bridge/gen/records.h"
#include "order/item_rules.h"

namespace velto::ui::order {

class OrderNotifier;

// Whether a pick shows its details block: its choice offers more than one size, can be customised,
// or the quote names a need for it.
bool pick_shows_details(const core_bridge::ComboChoiceDetail& choice, bool has_need);
// The pick's extras as "name · name ×2 · note": selections whose extra is not in `extras` are left out.
QString pick_extras_line(const core_bridge::ComboPickInput& pick, const QList<core_bridge::ItemAddonView>& extras);

class ComboSheet : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the combo sheet opener")
  // The main button's words: why the combo cannot sell, what the quote still needs, else add or update.
  Q_PROPERTY(QString primaryLabel READ primary_label NOTIFY changed)
  // The quote is valid, the combo sells and no save is in flight: the main button works.
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  // The combo is being saved into the cart.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // How many of the combo the line holds, from 1.
  Q_PROPERTY(int qty READ qty NOTIFY changed)
  // The line's total in minor units, qty included: the quote's, else the base price times qty.
  Q_PROPERTY(qint64 total READ total NOTIFY changed)
  // One combo's price in minor units: the quote's, else the base price.
  Q_PROPERTY(qint64 unitPrice READ unit_price NOTIFY changed)
  // What the combo saves against its parts, in minor units; 0 before a quote.
  Q_PROPERTY(qint64 saving READ saving NOTIFY changed)
  // The combo's name as the catalog gives it.
  Q_PROPERTY(QString title READ title CONSTANT)
  // Why the combo cannot sell now, in words; "" while it sells.
  Q_PROPERTY(QString unavailable READ unavailable CONSTANT)
  // Each slot as a card with its choices and its picks' details (the fields are listed at `slot_cards`).
  Q_PROPERTY(QVariantList slots READ slot_cards NOTIFY changed)
  // A number per slot card, new when its card changed: each card reads its own row only then.
  Q_PROPERTY(QVariantList slotRevisions READ slot_revisions NOTIFY slotsChanged)
 public:
  ComboSheet(core_bridge::ComboDetail detail, core_bridge::ComboDraft draft, std::optional<QString> table_id,
             OrderNotifier* order, QObject* parent = nullptr);

  const QList<core_bridge::ComboPickInput>& picks() const { return picks_; }
  const std::optional<core_bridge::ComboQuoteView>& quote() const { return quote_; }
  const core_bridge::ComboDetail& detail() const { return detail_; }
  QString primary_label() const;
  bool ready() const;
  bool busy() const { return busy_; }
  int qty() const { return static_cast<int>(qty_); }
  qint64 total() const { return quote_ ? quote_->total_minor : detail_.base_price_minor * qty_; }
  qint64 unit_price() const { return quote_ ? quote_->unit_minor : detail_.base_price_minor; }
  qint64 saving() const { return quote_ ? quote_->savings_minor : 0; }
  QString title() const { return detail_.name; }
  // The warning tag of an unavailable combo ("" while it sells).
  QString unavailable() const { return detail_.sellable ? QString() : detail_.reason.value_or(text(QStringLiteral("combo.not_now"))); }
  // Each slot as a card: {id, name, rule, required, multi, max, choices: [{id, name, surcharge,
  // available, reason, picked, qty, pick (index or -1), need}], details: one per pick that shows
  // them, in pick order: {key, pick, item, name, need, sizes: [{label, surcharge, selected}],
  // extras, customisable}}.
  QVariantList slot_cards() const;
  QVariantList slot_revisions() const { return cards_.revisions(); }
  // The card of slot `index` of `slots` as last noted, or none.
  Q_INVOKABLE QVariant slotAt(int index) const { return cards_.at(index); }

  Q_INVOKABLE void start() { requote(); }
  Q_INVOKABLE void tapChoice(const QString& slot_id, const QString& item_id);
  // Plus and minus on the pick at `index` of `picks()`.
  Q_INVOKABLE void more(int index);
  Q_INVOKABLE void less(int index);
  // A size for the pick at `index` (its default size stores none).
  Q_INVOKABLE void chooseSize(int index, const QString& label);
  Q_INVOKABLE void setQty(int qty);
  // The pick at `index` replaced by a customised one (from the item sheet).
  void replace(int index, const std::optional<core_bridge::ComboPickInput>& pick);
  // The item sheet's answer for the pick at `index`: a pick replaces it; anything else keeps it.
  Q_INVOKABLE void replaceWith(int index, const QVariant& result) {
    if (result.metaType() == QMetaType::fromType<core_bridge::ComboPickInput>()) {
      replace(index, result.value<core_bridge::ComboPickInput>());
    }
  }
  Q_INVOKABLE void save(const QString& notes, std::function<void(bool)> done = {});
  Q_INVOKABLE void closed() { closed_ = true; }

 signals:
  void changed();
  void slotsChanged();
  // A pick that must be customised at once was made; the sheet opens the item sheet for it.
  void customiseRequested(int index);
  void closeRequested();

 private:
  const core_bridge::ComboSlotDetail* slot(const QString& slot_id) const;
  qint64 count_of(const QString& slot_id) const;
  void set_picks(QList<core_bridge::ComboPickInput> picks);
  void requote();
  void haptic() const;
  void load_extras();
  void note_slots();
  QString text(const QString& key) const;

  QPointer<OrderNotifier> order_;
  core_bridge::ComboDetail detail_;
  core_bridge::ComboDraft draft_;
  std::optional<QString> table_id_;
  QList<core_bridge::ComboPickInput> picks_;
  qint64 qty_ = 1;
  std::optional<core_bridge::ComboQuoteView> quote_;
  bool busy_ = false;
  bool closed_ = false;
  std::uint64_t quote_seq_ = 0;
  // The extras of each picked item, by item id, to name a pick's extras (asked once per item).
  QHash<QString, QList<core_bridge::ItemAddonView>> extras_;
  QSet<QString> extras_asked_;
  RowRevisions cards_;
};

}  // namespace velto::ui::order
