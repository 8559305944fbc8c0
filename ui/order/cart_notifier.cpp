/*
 * Holds the sell screen's carts: the list model of a cart's lines, the cart itself, and the
 * registry that makes one cart per table on demand. Adds, quantities, removals and deals go
 * through change(), whose answer is the core's whole view of the cart, while load() reads that
 * view without changing it. Counters decide whether an answer is still the newest before it is
 * shown. Header edits run one at a time from a queue, and holding a cart waits for that queue.
 * Answers can arrive after a rebuild, so they look at `disposed_` before writing to the cart.
 */
#include "order/cart_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/texts.h"
#include "order/cart_line_list_model.h"
#include "order/cart_registry_notifier.h"
#include "order/held_orders.h"
#include "order/kitchen_chits.h"
#include "order/order_notifier.h"
#include "order/sell_rules.h"

namespace velto::ui::order {

using frame::finish;

namespace api = core_bridge::api;
using core_bridge::CartLineView;
using core_bridge::CartMeta;
using core_bridge::CartTotals;
using core_bridge::CartView;
using core_bridge::Reply;
using core_bridge::Unit;
using core_bridge::VeltoError;
using Lines = QList<CartLineView>;

// --- the lines ---

int CartLineListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CartLineListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const CartLineView& line = rows_[index.row()];
  switch (role) {
    case KeyRole: return line.key;
    case Qt::DisplayRole:
    case NameRole: return line.name;
    case QtyRole: return line.qty;
    case LineTotalRole: return line.line_total_minor;
    case KindRole: return line.kind;
    case LineRole: return QVariant::fromValue(line);
    default: return {};
  }
}

QHash<int, QByteArray> CartLineListModel::roleNames() const {
  return {{KeyRole, "lineKey"}, {NameRole, "name"}, {QtyRole, "qty"},
          {LineTotalRole, "lineTotalMinor"}, {KindRole, "kind"}, {LineRole, "line"}};
}

// After step i, rows 0 to i equal `next` 0 to i. With rows A, B, C and `next` C, A: C is found at
// 2 and moved to 0, giving C, A, B; A is already at 1; then row 2, B, is removed. Views keep their
// delegates for the rows that stay.
void CartLineListModel::apply(const Lines& next) {
  const int before = static_cast<int>(rows_.size());
  for (int i = 0; i < next.size(); ++i) {
    int at = -1;
    // Starts at i because the rows before it are settled. A key that comes twice in `next` is
    // therefore matched to a second row or inserted, never to the row already placed.
    for (int j = i; j < rows_.size(); ++j) {
      if (rows_[j].key == next[i].key) {
        at = j;
        break;
      }
    }
    if (at < 0) {
      beginInsertRows({}, i, i);
      rows_.insert(i, next[i]);
      endInsertRows();
      continue;
    }
    if (at != i) {
      // `at` is greater than i here, so the move is always upwards and the destination Qt expects
      // is simply i.
      beginMoveRows({}, at, at, {}, i);
      rows_.move(at, i);
      endMoveRows();
    }
    // An unchanged line sends no signal, so its delegate is not refreshed.
    if (!(rows_[i] == next[i])) {
      rows_[i] = next[i];
      emit dataChanged(index(i), index(i));
    }
  }
  // What is left past the end of `next` are rows it does not contain. An empty `next` arrives here
  // directly and removes them all in one step.
  if (rows_.size() > next.size()) {
    beginRemoveRows({}, static_cast<int>(next.size()), static_cast<int>(rows_.size()) - 1);
    rows_.resize(next.size());
    endRemoveRows();
  }
  // Compares the counts before and after, so changed quantities, moves or one line swapped for
  // another do not emit it.
  if (rows_.size() != before) emit countChanged();
}

// --- free rules ---

namespace {

// The other fields keep their defaults; each caller fills in those its kind of change needs.
core_bridge::CartChangeInput change_of(core_bridge::CoreEnums::CartChangeKind kind) {
  core_bridge::CartChangeInput input;
  input.kind = kind;
  return input;
}

// The deal notices a change answered; none for a refused one.
std::function<void(std::optional<CartNotifier::Notices>)> notices_to(std::function<void(CartNotifier::Notices)> done) {
  // To `done`, a refusal and a change without notices look the same: both give an empty list. A
  // caller that must tell them apart uses accepted_to.
  return [done = std::move(done)](std::optional<CartNotifier::Notices> notices) {
    if (done) done(notices.value_or(CartNotifier::Notices{}));
  };
}

// Whether the core took the change (a refusal was said already).
std::function<void(std::optional<CartNotifier::Notices>)> accepted_to(std::function<void(bool)> done) {
  return [done = std::move(done)](std::optional<CartNotifier::Notices> notices) {
    if (done) done(notices.has_value());
  };
}

}  // namespace


// An unset field of the edit keeps the cart's value. The name is nested one level deeper: none
// inside it also leaves the name alone, while an empty text inside it clears the name.
CartMeta cart_meta_with(const CartMeta& meta, const CartMetaEdit& edit) {
  CartMeta out = meta;
  if (edit.name && *edit.name) out.name = **edit.name;
  if (edit.draft_id) out.draft_id = *edit.draft_id;
  if (edit.booking_id) out.booking_id = *edit.booking_id;
  if (edit.table_label) out.table_label = *edit.table_label;
  if (edit.guest_name) out.guest_name = *edit.guest_name;
  if (edit.started_at) out.started_at = *edit.started_at;
  if (edit.customer_id) out.customer_id = *edit.customer_id;
  return out;
}

std::optional<core_bridge::TicketView> cart_ticket(const QList<core_bridge::TicketView>& open_tickets,
                                                   const std::optional<QString>& active_ticket_id,
                                                   const std::optional<QString>& table_id) {
  // The chosen ticket wins over the table's. If the chosen one is no longer open, the search falls
  // through to the first open ticket of the table, so a stale choice does no harm.
  if (active_ticket_id) {
    for (const auto& t : open_tickets) {
      if (t.id == *active_ticket_id) return t;
    }
  }
  // A cart without a table is not matched by table: it has a ticket just when one was chosen.
  if (table_id) {
    for (const auto& t : open_tickets) {
      if (t.table_id == table_id) return t;
    }
  }
  return std::nullopt;
}

// --- the cart ---

CartNotifier::CartNotifier(OrderNotifier* order, std::optional<QString> table_id, QObject* parent)
    : QObject(parent), order_(order), table_id_(std::move(table_id)), lines_(new CartLineListModel(this)) {
  // The core names the lines in the language in force: a language change (the texts' revision
  // moves with it) reads a loaded cart again, so no line keeps the language it was added in.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    if (loaded_ && !disposed_) load();
  });
}

// A blank name or one that looks like a time label counts as none, which lets fire_now fall back
// on the header's guest name.
std::optional<QString> CartNotifier::name() const {
  const QString n = meta_.name.trimmed();
  if (n.isEmpty() || looks_like_time_label(n)) return std::nullopt;
  return n;
}

// Adds up quantities per item over the lines: one line of 2 and another of 1 for the same item
// give 3.
QHash<QString, qint64> CartNotifier::counts() const {
  QHash<QString, qint64> out;
  for (const CartLineView& line : lines_->rows()) out[line.item_id] += line.qty;
  return out;
}

// True means value() may be read. A failure has been reported by the time this returns, so callers
// just stop or fall back.
template <class T>
bool CartNotifier::read_ok(const Reply<T>& reply) const {
  if (auto error = frame::failure_of(reply)) {
    order_->report(*error);
    return false;
  }
  return true;
}

// Stays chosen until a round is fired, which clears it.
void CartNotifier::select_ticket(const std::optional<QString>& ticket_id) {
  active_ticket_ = ticket_id;
  emit changed();
}

void CartNotifier::load(frame::Done done) {
  // Compared with `edits_` when the answer comes. If this read starts at 4 and a change raises the
  // count to 5 meanwhile, the view may predate that change and must not overwrite it.
  const quint64 noted = edits_;
  frame::when(api::cart_view(order_->core(), table_id_), this,
              [this, noted, done = std::move(done)](Reply<CartView> reply) {
    if (!read_ok(reply)) {
      // A failed read still counts as loaded; the lines, totals and header stay as they were.
      if (!disposed_) {
        loaded_ = true;
        emit changed();
      }
      return finish(done);
    }
    const CartView& view = reply.value();
    // The core handed the notices over with the view: each is said once, whatever comes of it.
    say_deal_drops_sync(view.staff_drink_notices, true);
    if (disposed_) return finish(done);
    if (edits_ != noted) {
      // A change started while this load read: its answer is newer than this view.
      say_deal_drops_sync(view.deal_notices, true);
      // `retries_` passes at 0, 1 and 2, so up to three more reads follow a stale one. After that
      // the load ends without showing its view and leaves the cart to the newer edit. A view that
      // is shown sets the count back to 0.
      if (retries_++ < 3) return load(done);
      return finish(done);
    }
    retries_ = 0;
    lines_->apply(view.lines);
    totals_ = view.totals;
    meta_ = view.meta;
    suggestions_ = view.deal_suggestions;
    applied_ = view.applied_deals;
    loaded_ = true;
    // Emitted after the lines, totals, header and deals are all set, so a listener reads them from
    // one and the same view.
    emit changed();
    say_deal_drops_sync(view.deal_notices, true);
    finish(done);
  });
}

// Loads whether or not the core cleared the cart, so what is shown is what the core has; `done`
// runs after that load.
void CartNotifier::clear(frame::Done done) {
  frame::when(api::cart_clear(order_->core(), table_id_), this, [this, done = std::move(done)](Reply<Unit> r) {
    read_ok(r);
    load(done);
  });
}

// Returns the notices even when `say` is false: swipe_remove asks for silence here and puts them
// in its own toast.
CartNotifier::Notices CartNotifier::say_deal_drops_sync(const QList<QString>& notices, bool say) {
  if (say) {
    for (const QString& notice : notices) order_->show_toast(notice, {}, QStringLiteral("warning"), 4.0);
  }
  return notices;
}

// Each edit is a read, a modification and a write, so two at once could overwrite each other; the
// queue runs them in turn. `edit` gets the header as read at its turn, not as it was when asked: a
// name set just before a customer is already in the header the customer's step reads.
void CartNotifier::update_meta(std::function<CartMeta(CartMeta)> edit, frame::Done done) {
  meta_steps_.push_back({std::move(edit), std::move(done)});
  if (!meta_running_) run_meta_step();
}

void CartNotifier::run_meta_step() {
  if (meta_steps_.empty()) {
    meta_running_ = false;
    return;
  }
  // Stays true while a step's calls are under way, even with nothing left in the queue. Idle
  // therefore means both not running and empty, which is what change() and after_meta test.
  meta_running_ = true;
  MetaStep step = std::move(meta_steps_.front());
  meta_steps_.pop_front();
  if (!step.edit) {
    // A wait point: what waited for the header changes before it runs now.
    finish(step.done);
    // `meta_running_` is still true while `done` runs, so an edit it asks for joins the queue
    // instead of starting a second chain.
    return run_meta_step();
  }
  // Counts as an edit, so a load already under way does not put the old header back.
  ++edits_;
  frame::when(api::cart_meta(order_->core(), table_id_), this, [this, step](Reply<CartMeta> read) {
    // If the header cannot be read, the one shown serves as the base, so the edit is still
    // attempted.
    const CartMeta base = read_ok(read) ? read.value() : meta_;
    const CartMeta next = step.edit(base);
    // Shown before it is stored; the failure branch below reads the core's header back. A disposed
    // cart shows nothing, but its write is still sent.
    if (!disposed_) {
      meta_ = next;
      emit changed();
    }
    frame::when(api::cart_set_meta(order_->core(), table_id_, next), this, [this, step](Reply<Unit> written) {
      // Must be reached on every outcome, failed writes and failed re-reads included: otherwise
      // the queue would stop with `meta_running_` set and later header edits would wait for good.
      const auto next_step = [this, step] {
        finish(step.done);
        run_meta_step();
      };
      if (auto error = frame::failure_of(written)) {
        // The core kept its own header: show that one, and say the change was not stored.
        order_->report(*error);
        order_->fail(*error);
        return frame::when(api::cart_meta(order_->core(), table_id_), this, [this, next_step](Reply<CartMeta> back) {
          if (read_ok(back) && !disposed_) {
            meta_ = back.value();
            emit changed();
          }
          next_step();
        });
      }
      next_step();
    });
  });
}

void CartNotifier::change(core_bridge::CartChangeInput input, bool say_deals,
                          std::function<void(std::optional<Notices>)> done, frame::Done shown) {
  ++edits_;
  // Numbers the changes in the order they were sent. If 1 and 2 are under way and 2 answers first,
  // `changes_written_` becomes 2; when 1 arrives, 1 > 2 is false and its view is not shown. Its
  // notices are still handled and its caller still gets an answer.
  const quint64 number = ++changes_started_;
  const auto answer = [done = std::move(done)](std::optional<Notices> notices) {
    if (done) done(std::move(notices));
  };
  // The stamp a first line gives the header; the core keeps the header right in the same call.
  input.started_at = order_->now_utc().toString(Qt::ISODateWithMs);
  frame::when(api::cart_change(order_->core(), table_id_, input), this,
       [this, number, say_deals, answer, shown = std::move(shown)](Reply<core_bridge::CartView> reply) {
         if (auto error = frame::failure_of(reply)) {
           order_->fail(*error);
           // None stands for a refusal. The error has been shown here, so callers need not show it
           // again.
           return answer(std::nullopt);
         }
         const core_bridge::CartView& view = reply.value();
         say_deal_drops_sync(view.staff_drink_notices, true);
         // An empty list rather than none: the core did take the change, although this cart no
         // longer shows it.
         if (disposed_) return answer(Notices{});
         // Only the newest change's answer is shown: an older one arriving late is dropped.
         const bool newest = number > changes_written_;
         if (newest) {
           changes_written_ = number;
           lines_->apply(view.lines);
           totals_ = view.totals;
           suggestions_ = view.deal_suggestions;
           applied_ = view.applied_deals;
           // A header change of this cart on its way writes after this answer: it keeps its own.
           const bool header_pending = meta_running_ || !meta_steps_.empty();
           if (!header_pending) meta_ = view.meta;
           emit changed();
           // Runs as soon as the lines are on show, before the notices and any header repair that
           // `answer` waits for. It does not run for a refused change or one overtaken by a newer
           // answer.
           if (shown) shown();
         }
         const Notices notices = say_deal_drops_sync(view.deal_notices, say_deals);
         if (meta_running_ || !meta_steps_.empty()) {
           // That header change may have stored the header it read before this change kept it
           // right: keep it right again once it has run, over the lines then shown.
           return update_meta(
               [this](CartMeta m) { return header_after_change(std::move(m)); },
               [answer, notices] { answer(notices); });
         }
         answer(notices);
       });
}

// Looks at the lines shown when its step runs, not at those of the change that asked for it. An
// empty cart loses its name, draft, start and customer, while the other header fields stay. A cart
// with lines gets a start time if it has none, and an existing one is kept.
CartMeta CartNotifier::header_after_change(CartMeta m) const {
  if (lines_->rows().isEmpty()) {
    m.name.clear();
    m.draft_id.reset();
    m.started_at.reset();
    m.customer_id.reset();
  } else if (!m.started_at) {
    m.started_at = order_->now_utc().toString(Qt::ISODateWithMs);
  }
  return m;
}

// Carries the item's name and base price as the menu view has them; a size or add-ons go through
// add_configured instead.
void CartNotifier::add(const core_bridge::MenuItemView& item, std::function<void(Notices)> done, frame::Done shown) {
  core_bridge::CartChangeInput input = change_of(core_bridge::CoreEnums::CartChangeKind::AddItem);
  input.item_id = item.id;
  input.name = item.name;
  input.unit_price_minor = item.base_price_minor;
  change(std::move(input), true, notices_to(std::move(done)), std::move(shown));
}

void CartNotifier::add_configured(const QString& item_id, const std::optional<QString>& size_label,
                                  const QList<core_bridge::AddonSelection>& addons, const QList<QString>& optional_ids,
                                  qint64 qty, const std::optional<QString>& notes,
                                  const std::optional<QString>& replace_line_key, std::function<void(bool)> done,
                                  frame::Done shown) {
  // The key decides between the two kinds: with one, that line is replaced; without, a new
  // configuration is added. `done` hears false for a refusal, so the caller can tell that nothing
  // was stored.
  core_bridge::CartChangeInput input = change_of(replace_line_key ? core_bridge::CoreEnums::CartChangeKind::ReplaceConfigured
                                                                  : core_bridge::CoreEnums::CartChangeKind::AddConfigured);
  input.item_id = item_id;
  input.size_label = size_label;
  input.addons = addons;
  input.optional_field_ids = optional_ids;
  input.qty = qty;
  input.notes = notes;
  if (replace_line_key) input.line_key = *replace_line_key;
  change(std::move(input), true, accepted_to(std::move(done)), std::move(shown));
}

void CartNotifier::save_combo(const QString& combo_id, const std::optional<QString>& notes,
                              const QList<core_bridge::ComboPickInput>& picks, qint64 qty,
                              const std::optional<QString>& replace_line_key, std::function<void(bool)> done) {
  // Same choice as for a configured item: a line key replaces that combo, none adds one.
  core_bridge::CartChangeInput input = change_of(replace_line_key ? core_bridge::CoreEnums::CartChangeKind::ReplaceCombo
                                                                  : core_bridge::CoreEnums::CartChangeKind::AddCombo);
  input.combo_id = combo_id;
  input.picks = picks;
  input.qty = qty;
  input.notes = notes;
  if (replace_line_key) input.line_key = *replace_line_key;
  change(std::move(input), true, accepted_to(std::move(done)));
}

// The quantity goes to the core as given, and the row changes with the answer rather than ahead of
// it.
void CartNotifier::set_qty(const QString& line_key, qint64 qty, std::function<void(Notices)> done) {
  core_bridge::CartChangeInput input = change_of(core_bridge::CoreEnums::CartChangeKind::SetQty);
  input.line_key = line_key;
  input.qty = qty;
  change(std::move(input), true, notices_to(std::move(done)));
}

void CartNotifier::swipe_remove(const CartLineView& asked, frame::Done done) {
  // Raised before the line is hidden, so a load already under way cannot bring it back.
  ++edits_;
  // A copy: `asked` may be a row of the list itself, which hiding it moves (the next line would
  // take its place, and be the one removed and named).
  const CartLineView line = asked;
  // The line leaves the list at once; the core's answer then sets the lines.
  Lines hidden = lines_->rows();
  hidden.removeIf([&](const CartLineView& l) { return l.key == line.key; });
  lines_->apply(hidden);
  emit changed();
  core_bridge::CartChangeInput input = change_of(core_bridge::CoreEnums::CartChangeKind::RemoveLine);
  input.line_key = line.key;
  // Asks change() not to say the deal notices, because the toast below carries them together with
  // the removal.
  change(
      std::move(input), false,
      [this, self = QPointer<CartNotifier>(this), name = line.name, done](std::optional<Notices> answered) {
        if (!self) return;
        if (!answered) {
          // Refused: the error was shown; the core still has the line, so show the core's cart.
          return load(done);
        }
        const Notices notices = *answered;
        QStringList parts{order_->tr(QStringLiteral("order.removed")) + QLatin1Char(' ') + name};
        parts.append(notices);
        // A removal that cost the cart a deal is shown as a warning and with the longer time, 6.0
        // instead of 4.0.
        const bool dropped = !notices.isEmpty();
        order_->show_toast(parts.join(QStringLiteral(" · ")), QStringLiteral("trash"),
                           dropped ? QStringLiteral("warning") : QStringLiteral("neutral"), dropped ? 6.0 : 4.0,
                           order_->tr(QStringLiteral("order.undo")), [self] {
                             // The undo button can be pressed after the cart was rebuilt or
                             // deleted, so the cart is checked again at that moment.
                             if (self && !self->disposed()) self->undo_remove();
                           });
        finish(done);
      });
}

void CartNotifier::removeLine(const QString& line_key) {
  for (const CartLineView& line : lines_->rows()) {
    // Returns at once because swipe_remove changes the list this loop is walking.
    if (line.key == line_key) return swipe_remove(line);
  }
}

// Gives a copy of the line, or an invalid value, undefined in QML, when no line has the key.
QVariant CartNotifier::lineOf(const QString& line_key) const {
  for (const CartLineView& line : lines_->rows()) {
    if (line.key == line_key) return QVariant::fromValue(line);
  }
  return {};
}

bool CartNotifier::has_staff_marks() const {
  for (const CartLineView& line : lines_->rows()) {
    if (line.staff_drink) return true;
  }
  return false;
}

void CartNotifier::drop_staff_marks_for_bill(frame::Done done) {
  // Without a marked line neither the core nor the screen is touched, and `done` runs straight
  // away.
  if (!has_staff_marks()) return finish(done);
  // A sync call: its notices are also queued with the cart's view, where the reload says them.
  if (!api::drop_staff_marks_for_bill(order_->core(), table_id_).ok() || disposed_) return finish(done);
  // Raised before the reload takes its note of the count: an older load still under way is then
  // seen as stale, while this one is not.
  ++edits_;
  load(std::move(done));
}

// Sends no line key: the core itself knows what was removed last.
void CartNotifier::undo_remove(std::function<void(Notices)> done) {
  change(change_of(core_bridge::CoreEnums::CartChangeKind::RestoreRemoved), true, notices_to(std::move(done)));
}

// Trimmed when asked. A blank name is stored as an empty one, which name() reads as none.
void CartNotifier::set_name(const QString& name, frame::Done done) {
  update_meta(
      [name = name.trimmed()](CartMeta m) {
        m.name = name;
        return m;
      },
      std::move(done));
}

void CartNotifier::set_customer(const std::optional<core_bridge::CustomerView>& customer, frame::Done done) {
  update_meta(
      [customer](CartMeta m) {
        // Choosing a customer also overwrites the cart's name with theirs. Taking the customer off
        // drops the id alone, so the name stays.
        if (customer) {
          m.customer_id = customer->id;
          m.name = customer->name.trimmed();
        } else {
          m.customer_id = std::nullopt;
        }
        return m;
      },
      std::move(done));
}

// Any value that is not a customer, undefined and null included, takes the customer off.
void CartNotifier::setCustomer(const QVariant& customer) {
  if (customer.canConvert<core_bridge::CustomerView>()) {
    set_customer(customer.value<core_bridge::CustomerView>());
  } else {
    set_customer(std::nullopt);
  }
}

// Asks the core for the header instead of trusting the one shown, which may be ahead of or behind
// what is stored. A failed read falls back on the shown one. `done` is required.
void CartNotifier::charge_customer(std::function<void(std::optional<QString>)> done) {
  frame::when(api::cart_meta(order_->core(), table_id_), this, [this, done = std::move(done)](Reply<CartMeta> read) {
    done(read.ok() ? read.value().customer_id : meta_.customer_id);
  });
}

void CartNotifier::chargeCustomerThen(const QJSValue& done) {
  charge_customer([done](const std::optional<QString>& id) mutable {
    if (done.isCallable()) done.call({id ? QJSValue(*id) : QJSValue()});
  });
}

void CartNotifier::holdOnTable(const QVariant& table_id, const QVariant& table_label) {
  // QML may pass undefined, null or an empty text; all three mean none.
  const auto text = [](const QVariant& v) -> std::optional<QString> {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    const QString s = v.toString();
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
  };
  const std::optional<QString> table = text(table_id);
  // A label without a table is dropped.
  hold_on(table, table ? text(table_label) : std::nullopt);
}

QVariant CartNotifier::tableLabel() const {
  const std::optional<QString> label = cart_table_label(table_id_, order_->facts()->floor_layout(), meta_);
  return label ? QVariant(*label) : QVariant();
}

void CartNotifier::fire_or_add_round(std::function<void(bool)> done) {
  const auto answer = [done](bool fired) {
    if (done) done(fired);
  };
  // `busy_` stays set from here until the fire has been answered, so a second tap meanwhile
  // answers false instead of firing the same lines twice.
  if (busy_ || lines_->rowCount() == 0) return answer(false);
  const std::optional<core_bridge::TicketView> ticket = cart_ticket(order_->facts()->open_tickets(), active_ticket_, table_id_);
  const std::optional<QString> label = cart_table_label(table_id_, order_->facts()->floor_layout(), meta_);
  // A copy, because the fire empties the cart and roundFired still has to hand these lines to the
  // chit printing.
  const Lines fired = lines_->rows();
  busy_ = true;
  emit changed();
  const QPointer<CartNotifier> self(this);
  // Each line's kitchen printer is asked first, while the lines are still in the cart; then the fire.
  const std::optional<QString> ref = ticket ? ticket->ticket_ref : std::nullopt;
  order_->chits()->round_targets(table_id_, fired, label, ref,
                                 [self, answer, fired, label, ticket](QList<core_bridge::ChitPrinterTarget> printers) {
                                   if (!self) return answer(false);
                                   if (self->disposed_) {
                                     // Released here since fire_now, which otherwise releases it,
                                     // is not reached.
                                     self->busy_ = false;
                                     emit self->changed();
                                     return answer(false);
                                   }
                                   self->fire_now(fired, std::move(printers), label, ticket, answer);
                                 });
}

void CartNotifier::fire_now(const Lines& fired, const QList<core_bridge::ChitPrinterTarget>& printers,
                            const std::optional<QString>& label, const std::optional<core_bridge::TicketView>& ticket,
                            std::function<void(bool)> answer) {
  const QPointer<CartNotifier> self(this);
  // Both kinds of fire end here, with an error or without; this is what clears `busy_`, so a new
  // way out of fire_now must call it too.
  const auto after = [this, self, answer, fired, printers, label, ticket](std::optional<VeltoError> error) {
    if (!self) return answer(false);
    busy_ = false;
    emit changed();
    if (error) {
      order_->fail(*error);
      return answer(false);
    }
    if (disposed_) return answer(false);
    // The round is announced after the cart and the open tickets have been read again, so whoever
    // hears roundFired finds them up to date. A failed fire never gets here and keeps its lines
    // and chosen ticket.
    frame::Join both([this, self, answer, fired, printers, label, ticket] {
      if (!self || disposed_) return answer(false);
      active_ticket_.reset();
      ++fired_seq_;
      emit changed();
      emit roundFired(fired, printers, label ? QVariant(*label) : QVariant(),
                      ticket && ticket->ticket_ref ? QVariant(*ticket->ticket_ref) : QVariant());
      emit order_->shellRefreshRequested();
      answer(true);
    });
    load(both.part());
    order_->facts()->load_open_tickets(both.part());
    both.seal();
  };
  const core_bridge::CoreHandle core = order_->core();
  // With an open ticket the lines become another round on it; without one, a new ticket is opened
  // below.
  if (ticket) {
    return frame::when(api::add_ticket_round(core, table_id_, ticket->id), this,
                       [this, after](Reply<core_bridge::TicketFiredView> r) {
      const std::optional<VeltoError> error = frame::failure_of(r);
      if (!error) order_->show_toast(order_->tr(QStringLiteral("waiter.fired")), QStringLiteral("checkmark.circle"),
                                     QStringLiteral("success"));
      after(error);
    });
  }
  // The cart's own name comes first, then the header's guest name.
  std::optional<QString> guest = name();
  if (!guest) guest = meta_.guest_name;
  std::optional<qint32> covers = meta_.covers;
  if (table_id_) {
    // Given an empty header on purpose, so that the floor and the covers typed while seating
    // decide. With 2 in the header and 4 on the table, 4 is sent; with none on the table, the
    // header's 2 stands.
    const std::optional<int> on_table = cart_guests(std::nullopt, table_id_, order_->facts()->floor_layout(),
                                                    order_->facts()->pending_covers(), core_bridge::CartMeta{});
    if (on_table) covers = *on_table;
  }
  frame::when(api::fire_ticket(core, table_id_, guest, std::nullopt, covers, meta_.booking_id, meta_.customer_id), this,
       [this, after](Reply<core_bridge::TicketFiredView> r) {
         const std::optional<VeltoError> error = frame::failure_of(r);
         if (!error) {
           // The guests typed while seating now live on the ticket.
           order_->facts()->drop_pending_covers(table_id_);
           QString text = order_->tr(QStringLiteral("waiter.fired"));
           // A round is always queued when it is answered; with the service in reach the drain
           // sends it a moment later, so it waits to sync only when the core knows it is not.
           const Reply<core_bridge::SyncStatusView> status = api::sync_status(order_->core());
           const bool on_its_way = status.ok() && status.value().online;
           if (r.value().queued && !on_its_way) text += QStringLiteral(" · ") + order_->tr(QStringLiteral("waiter.queued"));
           order_->show_toast(text, QStringLiteral("checkmark.circle"), QStringLiteral("success"));
         }
         after(error);
       });
}

void CartNotifier::apply_deal(const QString& deal_id, std::function<void(Notices)> done) {
  core_bridge::CartChangeInput input = change_of(core_bridge::CoreEnums::CartChangeKind::ApplyDeal);
  input.deal_id = deal_id;
  change(std::move(input), true,
         [this, self = QPointer<CartNotifier>(this), done = std::move(done)](std::optional<Notices> answered) {
           if (!self) return;
           // `done` waits for the reload, then gets an empty list.
           if (!answered) {
             // Refused (no longer qualifies, not allowed): the error was shown; read the cart as it is.
             return load([done] {
               if (done) done({});
             });
           }
           if (done) done(*answered);
         });
}

void CartNotifier::remove_deal(const QString& applied_deal_id, std::function<void(Notices)> done) {
  core_bridge::CartChangeInput input = change_of(core_bridge::CoreEnums::CartChangeKind::RemoveDeal);
  // The same field as in apply_deal but another id: here that of the deal as applied to this cart,
  // there that of the deal itself.
  input.deal_id = applied_deal_id;
  change(std::move(input), true, notices_to(std::move(done)));
}

QVariantList CartNotifier::qml_suggestions() const {
  QVariantList out;
  for (const core_bridge::DealSuggestion& s : suggestions_) out.append(QVariant::fromValue(s));
  return out;
}

QVariantList CartNotifier::qml_applied() const {
  QVariantList out;
  for (const core_bridge::AppliedDealView& a : applied_) out.append(QVariant::fromValue(a));
  return out;
}

// Runs `done` at once when no header edit is pending. Otherwise it queues a step without an edit,
// which run_meta_step treats as a wait point. Nothing has to be started, as a queue with steps in
// it is already running.
void CartNotifier::after_meta(frame::Done done) {
  if (!meta_running_ && meta_steps_.empty()) return finish(done);
  meta_steps_.push_back({nullptr, std::move(done)});
}

void CartNotifier::park_on(const std::optional<QString>& target, std::function<void(bool)> done) {
  // The header parked is the one the core has once the header changes asked before have run.
  const QPointer<CartNotifier> self(this);
  after_meta([self, target, done] {
    if (!self || self->disposed_) return done(false);
    self->park_now(target, done);
  });
}

void CartNotifier::park_now(const std::optional<QString>& target, std::function<void(bool)> done) {
  // Tested after the wait, since the cart may have been emptied in the meantime.
  if (lines_->rowCount() == 0) return done(false);
  frame::when(api::hold_cart_on_table(order_->core(), table_id_, meta_.name, meta_.draft_id, meta_.started_at, target), this,
       [this, done = std::move(done)](Reply<bool> r) {
         if (auto error = frame::failure_of(r)) {
           order_->fail(*error);
           return done(false);
         }
         // True from the core means the target was occupied and the cart was not parked there;
         // that is why `done` gets the opposite.
         const bool taken = r.value();
         if (taken) {
           order_->show_toast(order_->tr(QStringLiteral("tables.taken")), QStringLiteral("table"),
                              QStringLiteral("warning"));
         }
         // The load below ends later, so the order is held by a guarded pointer and checked before
         // its lists are read.
         const QPointer<OrderNotifier> order(order_);
         load([order, done, taken] {
           if (!order) return done(false);
           // `done` waits for both the held orders and the floor, so the caller goes on with fresh
           // lists. They are read again for an occupied table as well.
           frame::Join both([done, taken] { done(!taken); });
           order->held()->load(both.part());
           order->facts()->load_floor(both.part());
           both.seal();
         });
       });
}

// Parks the cart on its own table, or on none for the walk-in cart. `end` is called on each path,
// also for a cart that has gone, so that the task is always closed.
void CartNotifier::hold(frame::Done done) {
  const QPointer<CartNotifier> self(this);
  order_->held()->once(
      [self](frame::Done end) {
        if (!self || self->disposed_) return end();
        self->park_on(self->table_id_, [end](bool) { end(); });
      },
      std::move(done));
}

void CartNotifier::hold_on(const std::optional<QString>& table_id, const std::optional<QString>& table_label,
                           frame::Done done) {
  const QPointer<CartNotifier> self(this);
  order_->held()->once(
      [self, table_id, table_label](frame::Done end) {
        if (!self || self->disposed_) return end();
        self->park_on(table_id, [self, table_id, table_label, end](bool parked) {
          // The success toast needs both a table and a cart that was parked: an occupied table has
          // its own warning, and a hold without a table says nothing here.
          if (parked && table_id && self) {
            self->order_->show_toast(self->order_->tr(QStringLiteral("drafts.on_table"))
                                         .replace(QLatin1String("{table}"), table_label.value_or(QString())),
                                     QStringLiteral("checkmark.circle"), QStringLiteral("success"));
          }
          end();
        });
      },
      std::move(done));
}

// --- the registry ---

CartRegistryNotifier::CartRegistryNotifier(OrderNotifier* order) : QObject(order), order_(order) {}

CartNotifier* CartRegistryNotifier::of(const std::optional<QString>& table_id) {
  // A reference to the registry's own entry, so assigning to it below registers the new cart.
  CartNotifier*& slot = table_id ? tables_[*table_id] : walk_in_;
  // Made on the first request and owned by the registry; later requests return the same cart until
  // rebuild().
  if (slot == nullptr) {
    if (table_id) table_order_.append(*table_id);
    slot = new CartNotifier(order_, table_id, this);
    // A fired round's chits print after it, whatever they come to: the round stands.
    connect(slot, &CartNotifier::roundFired, order_,
            [order = order_](const QList<core_bridge::CartLineView>& lines,
                             const QList<core_bridge::ChitPrinterTarget>& printers, const QVariant& label,
                             const QVariant& ref) {
              order->chits()->print_round(lines, printers,
                                          label.isNull() ? std::nullopt : std::optional<QString>(label.toString()),
                                          ref.isNull() ? std::nullopt : std::optional<QString>(ref.toString()));
            });
    // Started after the connection is made and without waiting: the caller gets a cart that is
    // still empty and fills when the core answers.
    slot->load();
  }
  return slot;
}

// The walk-in cart first, then the tables in the order they were first asked for.
QList<CartNotifier*> CartRegistryNotifier::all() const {
  QList<CartNotifier*> out;
  if (walk_in_ != nullptr) out.append(walk_in_);
  for (const QString& id : table_order_) out.append(tables_.value(id));
  return out;
}

void CartRegistryNotifier::rebuild() {
  for (CartNotifier* cart : all()) {
    // Disposed first because deletion waits for the event loop: answers that arrive in between
    // find `disposed_` set and leave the old cart alone.
    cart->dispose();
    cart->deleteLater();
  }
  // Emptied before `rebuilt` is emitted, so a listener that calls of() gets a new cart. Pointers
  // to carts taken earlier must not be kept past this signal.
  walk_in_ = nullptr;
  tables_.clear();
  table_order_.clear();
  ++generation_;
  emit rebuilt();
}

}  // namespace velto::ui::order
