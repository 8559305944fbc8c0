/*
 * Holds the picks and quantity of one combo and turns them into cards, a price and a cart line.
 * Changes to the picks pass through `set_picks`, which stores them, emits `changed` and asks for a
 * new quote; `setQty` does the same for the quantity. `changed` reaches `note_slots` first, which
 * rebuilds the cards. Answers come back through callbacks that check, by a QPointer and `closed_`,
 * that the sheet may still be written to. An accepted save closes the sheet.
 */
#include "order/combo_sheet.h"

#include <algorithm>

#include "core_bridge/gen/stubs.h"
#include "design_system/texts.h"
#include "design_system/motion.h"
#include "order/cart_notifier.h"
#include "order/item_rules.h"
#include "frame/calls.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

namespace api = core_bridge::api;

// A single size leaves nothing to choose, so sizes count from two. One size and no options gives
// false, until the quote names a need.
bool pick_shows_details(const core_bridge::ComboChoiceDetail& choice, bool has_need) {
  return choice.sizes.size() > 1 || choice.has_options || has_need;
}

// The names come from `extras`, so while that list is not loaded the line holds only the note, or
// is empty.
QString pick_extras_line(const core_bridge::ComboPickInput& pick, const QList<core_bridge::ItemAddonView>& extras) {
  QStringList parts;
  for (const auto& a : pick.addons) {
    const auto extra = std::find_if(extras.begin(), extras.end(), [&](const auto& e) { return e.addon_item_id == a.addon_item_id; });
    if (extra == extras.end()) continue;
    parts.append(a.qty >= 2 ? extra->name + QStringLiteral(" \u00d7") + QString::number(a.qty) : extra->name);
  }
  if (pick.notes && !pick.notes->isEmpty()) parts.append(*pick.notes);
  return parts.join(QStringLiteral(" \u00b7 "));
}

// `picks_` and `qty_` read the member `draft_`, since the parameter is already moved from; this
// needs `draft_` declared before them in the class. A draft quantity of 0 becomes 1, and 120
// becomes 99.
ComboSheet::ComboSheet(core_bridge::ComboDetail detail, core_bridge::ComboDraft draft, std::optional<QString> table_id,
                       OrderNotifier* order, QObject* parent)
    : QObject(parent),
      order_(order),
      detail_(std::move(detail)),
      draft_(std::move(draft)),
      table_id_(std::move(table_id)),
      picks_(draft_.picks),
      qty_(draft_.qty > 0 ? std::min<qint64>(draft_.qty, 99) : 1) {
  // Before any binding's connection: the revisions are new when the bindings read them.
  connect(this, &ComboSheet::changed, this, &ComboSheet::note_slots);
  // Notes the cards for the opening picks, as no `changed` has been emitted yet.
  note_slots();
}

void ComboSheet::note_slots() {
  if (cards_.update(slot_cards())) emit slotsChanged();
}

// The core's text of a catalog key; a key the core answers with itself (a core without the
// catalog) takes the kit's text, which the program also fills from the core.
QString ComboSheet::text(const QString& key) const {
  // Without an order notifier the key stands for itself, which leads to the kit's text below.
  const QString own = order_ ? order_->tr(key) : key;
  return own == key ? Texts::instance()->tr(key) : own;
}

void ComboSheet::haptic() const { Haptics::instance()->selection(); }

// Null for an unknown slot. The pointer goes into `detail_`, which is not changed after
// construction, so it stays valid across `set_picks`.
const core_bridge::ComboSlotDetail* ComboSheet::slot(const QString& slot_id) const {
  for (const auto& s : detail_.slots_) {
    if (s.slot_id == slot_id) return &s;
  }
  return nullptr;
}

// Adds quantities, not picks: two picks of 2 and 1 in the slot count 3.
qint64 ComboSheet::count_of(const QString& slot_id) const {
  qint64 n = 0;
  for (const auto& p : picks_) {
    if (p.slot_id == slot_id) n += p.quantity;
  }
  return n;
}

// The first reason that applies wins: the combo cannot sell, then a choice the quote still needs,
// then the quote's own message. An invalid quote with neither falls through to add or update.
QString ComboSheet::primary_label() const {
  if (!detail_.sellable) return detail_.reason.value_or(text(QStringLiteral("combo.not_now")));
  if (quote_ && !quote_->valid) {
    if (quote_->error_code == QStringLiteral("COMBO_PICK_CHOICE_REQUIRED") && !quote_->needs.isEmpty()) {
      return quote_->needs.front().message;
    }
    if (quote_->message) return *quote_->message;
  }
  return text(draft_.line_key ? QStringLiteral("combo.update") : QStringLiteral("combo.add"));
}

QVariantList ComboSheet::slot_cards() const {
  QVariantList out;
  for (const auto& s : detail_.slots_) {
    QVariantList choices;
    for (const auto& c : s.choices) {
      // `pick` is the first matching pick, -1 when there is none, while `qty` sums them all: picks
      // of 1 and 2 of the same item give 3.
      int pick = -1;
      qint64 qty = 0;
      for (int i = 0; i < picks_.size(); ++i) {
        if (picks_[i].slot_id == s.slot_id && picks_[i].menu_item_id == c.item_id) {
          if (pick < 0) pick = i;
          qty += picks_[i].quantity;
        }
      }
      QString need;
      if (quote_) {
        for (const auto& n : quote_->needs) {
          if (n.slot_id == s.slot_id && n.item_id == c.item_id) need = n.message;
        }
      }
      choices.append(QVariantMap{{"id", c.item_id},
                                 {"name", c.item_name},
                                 {"surcharge", c.surcharge_minor},
                                 {"available", c.available},
                                 {"reason", c.available ? QString() : c.reason.value_or(text(QStringLiteral("combo.choice_unavailable")))},
                                 {"picked", pick >= 0},
                                 {"qty", qty},
                                 {"pick", pick},
                                 {"need", need},
                                 {"customisable", c.has_options}});
    }
    QVariantList details;
    // `i` counts over the picks of all slots, because `more`, `less`, `chooseSize` and `replace`
    // take that index.
    for (int i = 0; i < picks_.size(); ++i) {
      const auto& p = picks_[i];
      if (p.slot_id != s.slot_id) continue;
      const auto c = std::find_if(s.choices.begin(), s.choices.end(), [&](const auto& c) { return c.item_id == p.menu_item_id; });
      // A pick whose item is not among the slot's choices gets no details.
      if (c == s.choices.end()) continue;
      QString need;
      if (quote_) {
        for (const auto& n : quote_->needs) {
          if (n.slot_id == s.slot_id && n.item_id == p.menu_item_id) {
            need = n.message;
            break;
          }
        }
      }
      if (!pick_shows_details(*c, !need.isEmpty())) continue;
      // A pick on its default size stores no label, so the included size is marked as selected
      // instead.
      const QString chosen = p.size_label.value_or(c->included_size_label.value_or(QString()));
      QVariantList sizes;
      if (c->sizes.size() > 1) {
        for (const auto& o : c->sizes) {
          sizes.append(QVariantMap{{"label", o.size_label}, {"surcharge", o.surcharge_minor}, {"selected", o.size_label == chosen}});
        }
      }
      details.append(QVariantMap{{"key", QStringLiteral("pick-") + s.slot_id + QStringLiteral("-") + p.menu_item_id},
                                 {"pick", i},
                                 {"item", p.menu_item_id},
                                 {"name", c->item_name},
                                 {"need", need},
                                 {"sizes", sizes},
                                 {"extras", pick_extras_line(p, extras_.value(p.menu_item_id))},
                                 {"customisable", c->has_options}});
    }
    // The slot as the item sheet's group card shows a group: its choices as options.
    AddonGroup group{s.slot_id, s.slot_name, {}, s.max > 1};
    Quantities chosen;
    QVariantList options;
    for (const QVariant& v : choices) {
      const QVariantMap c = v.toMap();
      core_bridge::ItemAddonView option;
      option.addon_item_id = c.value("id").toString();
      option.name = c.value("name").toString();
      group.addons.append(option);
      // A slot of one shows a plain selection, so its quantity is 1 whatever the pick holds.
      if (c.value("picked").toBool()) chosen.set(option.addon_item_id, group.multi ? c.value("qty").toLongLong() : 1);
      options.append(QVariantMap{{"id", option.addon_item_id},
                                 {"name", option.name},
                                 {"price", c.value("surcharge")},
                                 {"selected", c.value("picked")},
                                 {"qty", c.value("qty")},
                                 {"unavailable", c.value("reason")}});
    }
    const int chosen_count = group.multi ? static_cast<int>(chosen.size()) : (chosen.empty() ? 0 : 1);
    out.append(QVariantMap{{"id", s.slot_id},
                           {"group", QVariantMap{{"key", s.slot_id},
                                                 {"label", s.slot_name},
                                                 {"multi", group.multi},
                                                 {"required", s.min > 0},
                                                 {"max", group.multi ? QVariant(s.max) : QVariant()},
                                                 {"options", options},
                                                 {"chosen", chosen_count},
                                                 {"highlighted", false},
                                                 {"summary", chosen_summary(group, chosen, text(QStringLiteral("order.none_chosen")))}}},
                           {"name", s.slot_name},
                           {"rule", s.label},
                           {"details", details},
                           {"required", s.min > 0},
                           {"multi", s.max > 1},
                           {"max", s.max},
                           {"choices", choices}});
  }
  return out;
}

// False before the first valid quote, and so also without an order notifier, since no quote is
// then asked for.
bool ComboSheet::ready() const { return detail_.sellable && quote_ && quote_->valid && !busy_; }

// `changed` goes out before the quote is asked for, so the new picks show at once and the price
// follows with the answer.
void ComboSheet::set_picks(QList<core_bridge::ComboPickInput> picks) {
  if (closed_) return;
  picks_ = std::move(picks);
  emit changed();
  requote();
}

void ComboSheet::tapChoice(const QString& slot_id, const QString& item_id) {
  const core_bridge::ComboSlotDetail* s = slot(slot_id);
  if (!s) return;
  const auto choice = std::find_if(s->choices.begin(), s->choices.end(), [&](const auto& c) { return c.item_id == item_id; });
  if (choice == s->choices.end() || !choice->available) return;
  const bool picked = std::any_of(picks_.begin(), picks_.end(),
                                  [&](const auto& p) { return p.slot_id == slot_id && p.menu_item_id == item_id; });
  core_bridge::ComboPickInput fresh;
  fresh.slot_id = slot_id;
  fresh.menu_item_id = item_id;
  fresh.quantity = 1;
  // The change is made on a copy, so `picks_` is replaced in one go and signalled once.
  QList<core_bridge::ComboPickInput> next = picks_;
  // In a slot of several, a tap on a picked choice drops it with its whole quantity; a new one is
  // added only while the slot has room.
  if (s->max > 1) {
    if (picked) {
      next.removeIf([&](const auto& p) { return p.slot_id == slot_id && p.menu_item_id == item_id; });
      return set_picks(next);
    }
    if (count_of(slot_id) >= s->max) return haptic();
  } else {
    // A required slot of one keeps its pick when that is tapped again. An optional one is emptied,
    // and a different choice takes the old one's place.
    if (picked && s->min > 0) return;
    next.removeIf([&](const auto& p) { return p.slot_id == slot_id; });
    if (picked) return set_picks(next);
  }
  next.append(fresh);
  set_picks(next);
  // The fresh pick was appended, so it is the last one: with three picks the index is 2.
  if (choice->needs_choice) emit customiseRequested(static_cast<int>(picks_.size()) - 1);
}

void ComboSheet::more(int index) {
  if (index < 0 || index >= picks_.size()) return;
  const core_bridge::ComboSlotDetail* s = slot(picks_[index].slot_id);
  // The limit is the slot's, over all its picks: with a maximum of 3, picks of 2 and 1 refuse
  // another. A slot of one is full with its single pick.
  if (!s || count_of(s->slot_id) >= s->max) return haptic();
  auto next = picks_;
  next[index].quantity += 1;
  set_picks(next);
}

void ComboSheet::less(int index) {
  if (index < 0 || index >= picks_.size()) return;
  auto next = picks_;
  if (next[index].quantity > 1) {
    next[index].quantity -= 1;
  } else {
    // Removing the last unit removes the pick, so the indexes of later picks drop by one.
    next.removeAt(index);
  }
  set_picks(next);
}

void ComboSheet::chooseSize(int index, const QString& label) {
  if (index < 0 || index >= picks_.size()) return;
  const core_bridge::ComboSlotDetail* s = slot(picks_[index].slot_id);
  if (!s) return;
  // The label is stored unless it names the included size of the picked item, in which case the
  // pick goes back to holding none.
  std::optional<QString> size = label;
  for (const auto& c : s->choices) {
    if (c.item_id != picks_[index].menu_item_id) continue;
    for (const auto& o : c.sizes) {
      if (o.size_label == label && o.included) size.reset();  // the default size stores none
    }
  }
  auto next = picks_;
  next[index].size_label = size;
  set_picks(next);
}

// Held to 1 to 99, so 150 becomes 99. An unchanged result returns early and asks for no new quote.
void ComboSheet::setQty(int qty) {
  const qint64 clamped = std::clamp(qty, 1, 99);
  if (clamped == qty_ || closed_) return;
  qty_ = clamped;
  emit changed();
  requote();
}

// The index was given when the item sheet opened and the picks may be fewer by now, so it is
// checked again.
void ComboSheet::replace(int index, const std::optional<core_bridge::ComboPickInput>& pick) {
  if (index < 0 || index >= picks_.size() || !pick) return;
  auto next = picks_;
  next[index] = *pick;
  set_picks(next);
}

void ComboSheet::load_extras() {
  if (!order_) return;
  for (const auto& p : picks_) {
    if (p.addons.isEmpty() || extras_asked_.contains(p.menu_item_id)) continue;
    // Marked before the call, so a later requote, or a second pick of the same item, does not ask
    // again.
    extras_asked_.insert(p.menu_item_id);
    const QPointer<ComboSheet> self(this);
    order_->load_item_addons(p.menu_item_id, [self, id = p.menu_item_id](QList<core_bridge::ItemAddonView> extras) {
      if (!self || self->closed_) return;
      self->extras_.insert(id, std::move(extras));
      emit self->changed();
    });
  }
}

// Runs after every change, so it is also where extras for newly customised picks are asked for.
void ComboSheet::requote() {
  if (closed_ || !order_) return;
  load_extras();
  // Each request takes a new number and its answer counts only if that is still the latest: after
  // requests 1 and 2, answer 1 is dropped even if it comes last. A failed answer leaves the
  // previous quote standing.
  const std::uint64_t seq = ++quote_seq_;
  const QPointer<ComboSheet> self(this);
  frame::when(api::combo_quote(order_->core(), table_id_, detail_.combo_id, picks_, qty_), this,
       [self, seq](core_bridge::Reply<core_bridge::ComboQuoteView> r) {
         if (!self || self->closed_ || seq != self->quote_seq_ || !r.ok()) return;
         self->quote_ = r.value();
         emit self->changed();
       });
}

// `done` may be empty. When given, it is called with false at once if a save is running, the sheet
// is closed, the order notifier is gone or the combo cannot sell.
void ComboSheet::save(const QString& notes, std::function<void(bool)> done) {
  if (busy_ || closed_ || !order_ || !detail_.sellable) {
    if (done) done(false);
    return;
  }
  // Set before the cart is called, so a second tap is turned away while the first save runs.
  busy_ = true;
  emit changed();
  const QString trimmed = notes.trimmed();
  // A note of only spaces is saved as no note.
  const std::optional<QString> note = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  const QPointer<ComboSheet> self(this);
  order_->cart_of(table_id_)->save_combo(detail_.combo_id, note, picks_, qty_, draft_.line_key,
                                         [self, done = std::move(done)](bool accepted) {
                                           if (self && !self->closed_) {
                                             if (accepted) {
                                               // Closed before the signal, so quote and extras
                                               // answers still on their way write nothing. `busy_`
                                               // stays set, as the sheet is finished.
                                               self->closed_ = true;
                                               emit self->closeRequested();
                                             } else {
                                               self->busy_ = false;
                                               emit self->changed();
                                             }
                                           }
                                           // Outside the check on the sheet, so the caller hears
                                           // the outcome even when the sheet has gone.
                                           if (done) done(accepted);
                                         });
}

}  // namespace velto::ui::order
