/*
 * Turns one menu item's choices into rows and labels a QML screen can bind to, and turns taps and
 * hardware keys into changes of those choices. The getters compute their answers from the state
 * held by `config_`, so a change there is passed on as `changed` and the screen reads again.
 * Guidance keeps one highlighted group key and one timer. Ending the sheet runs from `commit`
 * through `check` to either a pick handed back in `closeRequested` or a cart commit. Replies
 * arrive later, so each callback first tests that the sheet still exists, and results that would
 * end the sheet also test that it isn't closed.
 */
#include "order/item_sheet.h"

#include <QHash>
#include <QUrl>

#include <chrono>

#include "core_bridge/gen/stubs.h"
#include "design_system/texts.h"
#include "frame/timer_source.h"
#include "frame/calls.h"
#include "order/item_args_config.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

namespace {

// The typographic minus, a different character from the ASCII hyphen, so a key that types it needs
// its own comparison.
const char16_t kMinusSign = 0x2212;

// Qt gives the main Enter key and the keypad's one separate codes.
bool is_enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// Each base is the code of a script's zero, so the difference is the digit. The text U+0663 has
// code 1635: 1635 - 48 is out of range, then 1635 - 1632 gives 3.
int digit_of(int key, const QString& text) {
  if (text.size() == 1) {
    const int code = text.front().unicode();
    for (int base : {48, 1632, 1776}) {
      const int d = code - base;
      if (d >= 1 && d <= 9) return d;
      // A typed zero ends the search here, so the key code below can't turn it into another digit.
      if (d == 0) return 0;
    }
  }
  // Reached when the text isn't a single digit, for example when it is empty. Qt's digit key codes
  // are consecutive, so the subtraction gives the digit.
  if (key >= Qt::Key_1 && key <= Qt::Key_9) return key - Qt::Key_0;
  return 0;
}

// Works from its arguments alone and changes nothing; `key` carries out the answer. The order of
// the tests is the precedence, so moving one changes which keys work while typing, committing or
// picking.
SheetKeyAction sheet_key_action(int key, const QString& text, bool repeat, bool typing, bool committing,
                                bool has_open_group, bool pick) {
  // Tested before `typing`, or Escape would do nothing while a text field has focus. A held key
  // counts as handled but closes only once.
  if (key == Qt::Key_Escape) return {repeat ? SheetKey::none : SheetKey::close, true};
  if (typing) return {};
  if (is_enter(key)) {
    // The key is still reported as handled, so a held Enter is consumed rather than offered on as
    // unhandled.
    if (repeat || committing) return {SheetKey::none, true};
    return {has_open_group ? SheetKey::guide : SheetKey::commit, true};
  }
  // Stands after Enter, so a pick can be confirmed from the keyboard while the quantity keys below
  // stay out of reach.
  if (pick) return {};
  if (key == Qt::Key_Plus || text == QStringLiteral("+")) return {SheetKey::more, true};
  if (key == Qt::Key_Minus || text == QStringLiteral("-") || text == QString(QChar(kMinusSign))) {
    return {SheetKey::less, true};
  }
  // A result of 0 means either zero or no digit at all; both fall through as not handled, so no
  // key sets a quantity of 0.
  if (const int d = digit_of(key, text); d > 0) {
    if (repeat) return {};
    return {SheetKey::set_qty, true, d};
  }
  return {};
}

// Members are initialised in the order the class declares them, so `args_` must stay declared
// before `config_`, which takes its pointer here.
ItemSheet::ItemSheet(ItemInputs inputs, OrderNotifier* order, frame::TimerSource* timers, QString store_folder,
                     QObject* parent)
    : QObject(parent),
      order_(order),
      timers_(timers),
      args_(std::make_unique<ItemArgsConfig>(std::move(inputs))),
      config_(new ItemConfig(args_.get(), order, this)) {
  // Before any binding's connection: the revisions are new when the bindings read them.
  connect(this, &ItemSheet::changed, this, &ItemSheet::note_groups);
  // Qt calls slots in the order they were connected, so a change in the configuration reaches
  // `note_groups` first and the screen's bindings after it.
  connect(config_, &ItemConfig::changed, this, &ItemSheet::changed);
  // Fills the revisions once by hand, since no change has been signalled yet.
  note_groups();
  const auto& item = config_->inputs().item;
  // Stays -1 when no step has an animation file, and then no step is marked as first selected.
  int first_animated = -1;
  for (int i = 0; i < item.recipe_steps.size(); ++i) {
    const auto& step = item.recipe_steps[i];
    const auto file = step_animation_file(step.image_path, store_folder);
    if (file && first_animated < 0) first_animated = i;
    // Only a step with an animation carries its number in the title: the second step, named
    // "Stir", becomes "2. Stir", or plain "Stir" without a file.
    steps_.append(QVariantMap{{"number", i + 1},
                              {"name", step.name},
                              {"title", file ? QString::number(i + 1) + QStringLiteral(". ") + step.name : step.name},
                              {"note", step.note.value_or(QString())},
                              {"animation", file ? QUrl::fromLocalFile(*file).toString() : QString()}});
  }
  for (int i = 0; i < steps_.size(); ++i) {
    // `toMap` returns a copy, so the changed map has to be stored back into the list.
    QVariantMap m = steps_[i].toMap();
    m.insert("firstSelected", i == first_animated);
    steps_[i] = m;
  }
}

// The core's text of a catalog key; a key the core answers with itself (a core without the
// catalog) takes the kit's text, which the program also fills from the core.
QString ItemSheet::text(const QString& key) const {
  // Without an order the key stands as its own answer, so the comparison below sends it to the
  // kit's text.
  const QString own = order_ ? order_->tr(key) : key;
  return own == key ? Texts::instance()->tr(key) : own;
}

QString ItemSheet::currency() const { return order_ ? order_->currency() : QString(); }

void ItemSheet::set_panel(bool panel) {
  // Setting the same value again must not emit, because each `changed` rebuilds the rows of all
  // shown groups.
  if (panel_ == panel) return;
  panel_ = panel;
  emit changed();
}

qint64 ItemSheet::unit_price() const {
  const auto& price = config_->state().price;
  return price ? price->unit_price_minor : config_->inputs().item.base_price_minor;
}

// A pick shows only what its extras add, and 0 before pricing. A line falls back to the menu's
// base price until the first price arrives.
qint64 ItemSheet::total() const {
  const auto& price = config_->state().price;
  if (pick()) return price ? price->extras_minor : 0;
  return price ? price->line_total_minor : config_->inputs().item.base_price_minor;
}

QString ItemSheet::total_label() const {
  return text(pick() ? QStringLiteral("combo.extras") : QStringLiteral("order.total"));
}

QVariantList ItemSheet::sizes() const {
  QVariantList out;
  const auto& item = config_->inputs().item;
  if (pick() || !has_size_choice(item.sizes)) return out;
  for (const auto& s : item.sizes) {
    // An override counts only above zero. With a base price of 1500, an override of 0 shows 1500
    // and one of 1800 shows 1800.
    out.append(QVariantMap{{"label", s.label},
                           {"price", s.price_override_minor > 0 ? s.price_override_minor : item.base_price_minor},
                           {"selected", config_->state().size == s.label}});
  }
  return out;
}

QVariantList ItemSheet::groups() const {
  // Made again on every change of the sheet, for every option of every group: the keys are made
  // once, and each option's price is looked up in one table (as `charged` finds it: the first
  // add-on of that id) rather than by a walk of the add-ons an option.
  static const QString kId = QStringLiteral("id"), kName = QStringLiteral("name"), kPrice = QStringLiteral("price"),
                       kSelected = QStringLiteral("selected"), kQty = QStringLiteral("qty");
  static const QString kKey = QStringLiteral("key"), kLabel = QStringLiteral("label"), kMulti = QStringLiteral("multi"),
                       kRequired = QStringLiteral("required"), kMax = QStringLiteral("max"),
                       kOptions = QStringLiteral("options"), kChosen = QStringLiteral("chosen"),
                       kHighlighted = QStringLiteral("highlighted"), kExtrasRow = QStringLiteral("extrasRow"),
                       kSummary = QStringLiteral("summary");
  QHash<QString, qint64> prices;
  for (const auto& a : config_->inputs().addons) {
    // `insert` would replace an earlier value, so the test keeps the first: an id listed at 200
    // and again at 300 stays at 200.
    if (!prices.contains(a.addon_item_id)) prices.insert(a.addon_item_id, a.price_minor);
  }
  QVariantList out;
  const ConfigState& state = config_->state();
  const QString none_chosen = text(QStringLiteral("order.none_chosen"));
  for (const auto& g : shown()) {
    QVariantList options;
    options.reserve(g.addons.size());
    // Either pointer is null when the group has no entry of that sort, which the rows below read
    // as nothing chosen.
    const Quantities* chosen = state.multi.find(g.key);
    const QString* single = state.single.find(g.key);
    for (const auto& o : g.addons) {
      // In a quantity group, having an entry is what makes an option selected; the number itself
      // is only passed on as `qty`.
      const qint64* qty = chosen ? chosen->find(o.addon_item_id) : nullptr;
      options.append(QVariantMap{{kId, o.addon_item_id},
                                 {kName, o.name},
                                 {kPrice, prices.value(o.addon_item_id, 0)},
                                 {kSelected, g.multi ? qty != nullptr : (single && *single == o.addon_item_id)},
                                 {kQty, qty ? *qty : 0}});
    }
    // An empty QVariant reaches QML as undefined, which keeps "no maximum" apart from a maximum of
    // 0. The highlight and the extras row depend on `guided_` and `panel_`, so changes to those
    // must emit `changed` too.
    out.append(QVariantMap{{kKey, g.key},
                           {kLabel, g.label},
                           {kMulti, g.multi},
                           {kRequired, g.required},
                           {kMax, g.max ? QVariant(*g.max) : QVariant()},
                           {kOptions, options},
                           {kChosen, chosen_count(g, state)},
                           {kHighlighted, g.key == guided_},
                           {kExtrasRow, panel_ && g.multi && g.addon_type() == QStringLiteral("extra")},
                           {kSummary, chosen_summary(g, chosen ? *chosen : Quantities{}, none_chosen)}});
  }
  return out;
}

// Runs on every `changed`, but signals only when `update` reports a difference, so cards are left
// alone when just a price moved.
void ItemSheet::note_groups() {
  if (groups_.update(groups())) emit groupsChanged();
}

QVariantList ItemSheet::optionals() const {
  QVariantList out;
  for (const auto& o : config_->inputs().item.optional_fields) {
    if (!o.is_active) continue;
    out.append(QVariantMap{
        {"id", o.id}, {"name", o.name}, {"price", o.price_minor}, {"selected", config_->state().optionals.contains(o.id)}});
  }
  return out;
}

QVariantList ItemSheet::breakdown() const {
  QVariantList out;
  const auto& price = config_->state().price;
  if (!price || pick()) return out;
  for (const auto& r : breakdown_rows(*price, [this](const QString& k) { return text(k); })) {
    out.append(QVariantMap{
        {"label", r.label}, {"amount", r.amount}, {"signed", r.signed_}, {"strong", r.strong}, {"ruleBefore", r.rule_before}});
  }
  return out;
}

// Builds chips from the priced parts, then matches add-ons against the current choices to learn
// which group each came from. An add-on found in no shown group gets an empty `reveal` and can't
// be removed.
QVariantList ItemSheet::summary() const {
  QVariantList out;
  const auto& price = config_->state().price;
  if (!price) return out;
  const ConfigState& state = config_->state();
  const QList<AddonGroup> groups = shown();
  for (const auto& part : price->parts) {
    bool removable = false;
    QString reveal;
    if (part.kind == QStringLiteral("addon")) {
      // The first shown group whose choice holds the add-on wins, as a single choice or as an
      // entry with a quantity.
      for (const auto& g : groups) {
        const QString* single = state.single.find(g.key);
        const Quantities* multi = state.multi.find(g.key);
        if ((single && *single == part.key) || (multi && multi->contains(part.key))) {
          reveal = g.key;
          // A required group's choice has no remove action, since taking it away would leave the
          // group open again. An add-on for which `family_of` finds a match is also kept.
          removable = !g.required && !family_of(config_->inputs(), part.key, &g);
          break;
        }
      }
    } else if (part.kind == QStringLiteral("optional")) {
      removable = true;
      reveal = QStringLiteral("optionals");
    } else {
      // Parts that are neither add-ons nor optionals can't be removed; a part with the key "Large"
      // reveals "size-Large".
      reveal = QStringLiteral("size-") + part.key;
    }
    out.append(QVariantMap{{"kind", part.kind}, {"id", part.key}, {"label", part.text}, {"removable", removable},
                           {"reveal", reveal}});
  }
  return out;
}

void ItemSheet::removeSummary(const QString& kind, const QString& id) {
  if (kind == QStringLiteral("optional")) return config_->toggleOptional(id);
  // Works out the chips afresh, so a tap on an outdated chip finds no match and does nothing. The
  // loop walks its own list, which the toggles below can't disturb.
  for (const QVariant& v : summary()) {
    const QVariantMap word = v.toMap();
    if (word.value("kind").toString() != kind || word.value("id").toString() != id || !word.value("removable").toBool()) {
      continue;
    }
    // For an add-on chip `reveal` is the group's key. Toggling here rather than through
    // `tapOption` removes the choice without starting guidance.
    if (auto g = config_->group(word.value("reveal").toString())) {
      if (g->multi) {
        config_->toggle_multi(*g, id);
      } else {
        config_->toggle_single(*g, id);
      }
    }
    return;
  }
}

QVariantList ItemSheet::recipe() const {
  QVariantList out;
  if (!config_->state().show_recipe) return out;
  for (const auto& l : config_->state().recipe_lines) {
    out.append(QVariantMap{{"qty", fmt_qty(l.quantity)},
                           {"unit", l.ingredient_unit},
                           {"name", l.ingredient_name},
                           {"source", l.source.toUpper()},
                           {"base", l.is_base}});
  }
  return out;
}

// Only groups on show are asked, so one that isn't shown can't hold back the primary button.
QList<AddonGroup> ItemSheet::open() const { return unanswered(shown(), config_->state()); }

QString ItemSheet::primary_label() const {
  // The namespace is needed: the bare name would find this member function instead of the free
  // one.
  return order::primary_label(config_->inputs(), config_->state(), open(), [this](const QString& k) { return text(k); });
}

bool ItemSheet::ready() const { return !size_open(config_->inputs(), config_->state()) && open().isEmpty(); }

bool ItemSheet::emphasis() const {
  if (!panel_ || !ready()) return false;
  const auto groups = shown();
  // Being ready isn't enough; an item with no required group on show never makes the button stand
  // out.
  return std::any_of(groups.begin(), groups.end(), [](const AddonGroup& g) { return g.required; });
}

QString ItemSheet::last_label() {
  const auto& last = config_->last();
  return last ? last->label : QString();
}

QString ItemSheet::notes() const {
  const ItemInputs& in = config_->inputs();
  if (in.pick && in.pick->notes) return *in.pick->notes;
  if (in.line && in.line->notes) return *in.line->notes;
  return {};
}

void ItemSheet::tapOption(const QString& group_key, const QString& option_id) {
  const auto g = config_->group(group_key);
  if (!g) return;
  // Quantity groups return here, so adding several options never moves the highlight on.
  if (g->multi) return config_->toggle_multi(*g, option_id);
  config_->toggle_single(*g, option_id);
  // Must follow the toggle, because `answered` looks for open groups in the new state.
  if (panel_ && g->required) answered(*g);
}

// Looks for the next open group after this one in display order, then wraps to the first open one.
// With A, B, C and D shown and A and D open, answering B leads to D; answering D with only A open
// leads back to A.
void ItemSheet::answered(const AddonGroup& group) {
  const QList<AddonGroup> groups = shown();
  const QList<AddonGroup> still = unanswered(groups, config_->state());
  if (still.isEmpty()) return;
  qsizetype at = -1;
  for (qsizetype i = 0; i < groups.size(); ++i) {
    if (groups[i].key == group.key) at = i;
  }
  // If the group is no longer shown, `at` is -1 and the loop is skipped, leaving the first open
  // group as the target.
  for (qsizetype i = at + 1; i < groups.size() && at >= 0; ++i) {
    for (const auto& o : still) {
      if (o.key == groups[i].key) return guideTo(o.key);
    }
  }
  guideTo(still.front().key);
}

void ItemSheet::guideTo(const QString& group_key) {
  // An older timer must not clear a newer highlight. With A guided at 0 ms and B at 1000 ms, A's
  // timer would otherwise end B's highlight after only 400 ms.
  if (timers_ && guide_timer_) timers_->cancel(guide_timer_);
  guide_timer_ = 0;
  guided_ = group_key;
  emit changed();
  // With no timer source the highlight stays until guidance moves to another group.
  if (!timers_) return;
  guide_timer_ = timers_->start(this, std::chrono::milliseconds(1400), [this] {
    // Zero means no timer is running, so the next `guideTo` won't try to cancel one that has
    // already fired.
    guide_timer_ = 0;
    guided_.clear();
    emit changed();
  });
}

void ItemSheet::explain() {
  if (!panel_ || busy() || ready()) return;
  const auto still = open();
  // The sheet can be unready for want of a size alone; then no group is open and nothing is
  // highlighted.
  if (!still.isEmpty()) guideTo(still.front().key);
}

bool ItemSheet::key(int key, const QString& text, bool repeat, bool typing, const QString& notes) {
  // Read once for both the decision and the `guide` case: that action is returned only when this
  // list has an entry, so `front` below is valid.
  const auto still = open();
  const SheetKeyAction a = sheet_key_action(key, text, repeat, typing, busy(), !still.isEmpty(), pick());
  switch (a.action) {
    case SheetKey::close:
      // Closed before the signal goes out, so a check still in flight finds the sheet closed and
      // commits nothing.
      config_->close();
      emit closeRequested(QVariant());
      break;
    case SheetKey::guide:
      guideTo(still.front().key);
      break;
    case SheetKey::commit:
      // Open groups were ruled out above but a missing size was not; `check` catches that and
      // shows a toast.
      commit(notes);
      break;
    case SheetKey::set_qty:
      config_->setQty(a.qty);
      break;
    case SheetKey::more:
      config_->setQty(config_->qty() + 1);
      break;
    case SheetKey::less:
      config_->setQty(config_->qty() - 1);
      break;
    case SheetKey::none:
      break;
  }
  return a.handled;
}

// `done` gets false at once when the size is open or there is no order. Otherwise it runs when the
// validation reply arrives, and not at all if the sheet has been destroyed by then.
void ItemSheet::check(std::function<void(bool)> done) {
  const ItemInputs& in = config_->inputs();
  if (size_open(in, config_->state())) {
    if (order_) {
      order_->show_toast(text("order.size") + QStringLiteral(": ") + text("order.required"), QStringLiteral("hand.raised"),
                         QStringLiteral("warning"));
    }
    return done(false);
  }
  if (!order_) return done(false);
  // Makes `busy` true until the reply, so a second commit is turned away and the buttons wait.
  checking_ = true;
  emit changed();
  const QPointer<ItemSheet> self(this);
  order_->validate_item_selections(
      in.item.id, selected_addons(config_->state()), config_->state().optionals,
      [self, done = std::move(done)](QList<core_bridge::GroupViolationView> violations) {
        if (!self) return;
        self->checking_ = false;
        emit self->changed();
        if (violations.isEmpty()) return done(true);
        // Only the first violation is reported, one toast for each attempt.
        const auto& v = violations.front();
        // With a minimum of 2 and 1 selected, the "at least" text is used and its {count} becomes
        // 2. Any other violation is worded as too many and shows the maximum.
        const bool few = v.selected < v.min_required;
        QString detail = self->text(few ? QStringLiteral("order.at_least") : QStringLiteral("order.at_most"));
        detail.replace(QStringLiteral("{count}"), QString::number(few ? v.min_required : v.max_allowed.value_or(0)));
        if (self->order_) {
          self->order_->show_toast(v.group_name + QStringLiteral(": ") +
                                       self->text(few ? QStringLiteral("order.required") : QStringLiteral("order.max_reached")) +
                                       QStringLiteral(" · ") + detail,
                                   QStringLiteral("hand.raised"), QStringLiteral("warning"));
        }
        done(false);
      });
}

void ItemSheet::commit(const QString& notes, bool stay) {
  if (busy() || config_->closed()) return;
  // Staying open is for new lines; a pick or an edited line drops the flag and closes on success.
  stay = stay && !pick() && !editing();
  const QString trimmed = notes.trimmed();
  // A note of nothing but spaces counts as no note.
  const std::optional<QString> note = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  const QPointer<ItemSheet> self(this);
  check([self, note, stay](bool valid) {
    // The sheet may have been closed while the check ran, so the test made on entry is repeated
    // here.
    if (!self || !valid || self->config_->closed()) return;
    const ItemInputs& in = self->config_->inputs();
    if (in.pick) {
      // A pick never reaches the cart: a copy of the incoming pick takes the current choices and
      // note, and travels back in the signal.
      core_bridge::ComboPickInput pick = *in.pick;
      pick.addons = selected_addons(self->config_->state());
      pick.optional_field_ids = self->config_->state().optionals;
      pick.notes = note;
      self->config_->close();
      emit self->closeRequested(QVariant::fromValue(pick));
      return;
    }
    const bool new_line = !in.line;
    self->config_->commit(note, stay, [self, stay, new_line](bool ok) {
      // A failed commit leaves the sheet open with its choices, so the user can try again.
      if (!self || !ok) return;
      if (stay) {
        if (self->order_) {
          self->order_->show_toast(self->text("order.added_add_another"), QStringLiteral("checkmark.circle"),
                                   QStringLiteral("success"));
        }
        return;
      }
      // Goes out before the close request, and only for a line that wasn't in the cart before. The
      // stay path returned above, so it starts no flight.
      if (new_line) emit self->flightRequested();
      self->config_->close();
      emit self->closeRequested(QVariant());
    });
  });
}

}  // namespace velto::ui::order

namespace velto::ui::order {

QVariantMap ItemSheet::mealOffer() {
  const auto offer = config_->meal_offer();
  if (!offer) return {};
  return {{"combo", offer->combo_id},
          {"name", offer->combo_name},
          {"withSlots", offer->with_slots.trimmed()},
          {"extra", offer->upgrade_price_minor},
          {"save", offer->savings_minor}};
}

void ItemSheet::makeItAMeal(const QString& notes) {
  if (!order_ || pick() || busy() || config_->closed()) return;
  const ItemInputs& in = config_->inputs();
  const ConfigState& state = config_->state();
  const QString trimmed = notes.trimmed();
  // Both calls reply with the same draft type, so one handler serves them. For an edited line only
  // the table and line key are sent, so choices and notes changed in the sheet but not committed
  // play no part.
  auto call = in.line ? core_bridge::api::cart_make_it_a_meal(order_->core(), in.table_id, in.line->key)
                      : core_bridge::api::item_meal_draft(order_->core(), in.item.id, state.size, selected_addons(state),
                                                          state.optionals, state.qty,
                                                          trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
  const QPointer<ItemSheet> self(this);
  frame::when(std::move(call), this, [self](core_bridge::Reply<core_bridge::ComboDraft> r) {
    // A draft that arrives after the sheet was closed is dropped.
    if (!self || self->config_->closed()) return;
    // A refusal shows its text and leaves the sheet open as it was.
    if (auto error = frame::failure_of(r)) {
      if (self->order_) {
        self->order_->show_toast(self->order_->error_text(*error), QStringLiteral("xmark.circle"), QStringLiteral("danger"));
      }
      return;
    }
    self->config_->close();
    // The draft uses the same signal as a combo pick, so a receiver has to tell the two apart by
    // the type inside the QVariant.
    emit self->closeRequested(QVariant::fromValue(r.value()));
  });
}

}  // namespace velto::ui::order
