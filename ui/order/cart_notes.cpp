/*
 * Keeps a cart's order note and kitchen note in step with the core, and turns the cart or one of
 * its lines into chits to print or preview. The calls to the core are asynchronous, so an answer
 * checks again that the cart is still alive before it touches anything. A save never shows the
 * typed text directly: it is sent, then the stored note is read back and shown. A whole-cart print
 * holds `printing_` from its start until the notes and lines have been read again, and a save is
 * refused in between.
 */
#include "order/cart_notes.h"

#include <optional>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "order/cart_line_list_model.h"
#include "order/cart_notifier.h"
#include "order/kitchen_chits.h"
#include "order/order_notifier.h"
#include "order/sell_rules.h"

namespace velto::ui::order {

using frame::finish;

namespace api = core_bridge::api;
using core_bridge::Reply;
using core_bridge::Unit;

namespace {

const QString kOrder = QStringLiteral("order");
const QString kKitchen = QStringLiteral("kitchen");
// A prefix, not a whole kind: "line:a1" means the kitchen note of the line whose key is "a1".
const QString kLine = QStringLiteral("line:");

// Used on the way in and on the way out, so a blank note means none in both directions: "  no ice
// " gives "no ice", and "   " gives none.
std::optional<QString> trimmed_or_none(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString t = text->trimmed();
  return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

}  // namespace

CartNotesNotifier::CartNotesNotifier(OrderNotifier* order, CartNotifier* cart) : QObject(cart), order_(order), cart_(cart) {
  // Lines added or gone (a fire or a charge resets the cart's notes too): both read again.
  connect(cart->lines(), &CartLineListModel::countChanged, this, &CartNotesNotifier::read);
}

// Two ways a cart ends: `cart_` turns null once it is deleted, and a cart disposed by a rebuild
// still exists for a while before that.
bool CartNotesNotifier::alive() const { return cart_ && !cart_->disposed(); }

// Dereferences the cart without a check, so callers test alive() first.
checkout::ChitContext CartNotesNotifier::context() const {
  checkout::ChitContext c;
  c.table_id = cart_->table_id();
  c.table_label = cart_table_label(c.table_id, order_->facts()->floor_layout(), cart_->meta());
  const auto ticket = cart_ticket(order_->facts()->open_tickets(), cart_->active_ticket_id(), c.table_id);
  if (ticket) c.ticket_ref = ticket->ticket_ref;
  c.dine_in = order_->dine_in()->of(c.table_id)->value();
  return c;
}

// `done` also runs after a failed read or for a cart that has ended; print_whole waits on it
// before it opens the editors again.
void CartNotesNotifier::read_one(bool kitchen, frame::Done done) {
  const auto core = order_->core();
  const auto table = cart_->table_id();
  auto future = kitchen ? api::cart_kitchen_note(core, table) : api::cart_note(core, table);
  frame::when(future, this, [this, kitchen, done](const Reply<std::optional<QString>>& r) {
    if (alive() && r.ok()) {
      (kitchen ? kitchen_note_ : order_note_) = trimmed_or_none(r.value());
      emit changed();
    }
    finish(done);
  });
}

void CartNotesNotifier::read() {
  if (!alive()) return;
  read_one(false);
  read_one(true);
}

void CartNotesNotifier::beginEdit(const QString& kind) {
  if (!alive()) return;
  if (kind.startsWith(kLine)) {
    const QString key = kind.mid(kLine.size());
    // The row already holds the line's note, so no call is made. A key whose line has gone opens
    // no editor.
    for (const auto& line : cart_->lines()->rows()) {
      if (line.key == key) return emit editorReady(kind, line.kitchen_note.value_or(QString()));
    }
    return;
  }
  if (kind != kOrder && kind != kKitchen) return;
  const auto core = order_->core();
  const auto table = cart_->table_id();
  const bool kitchen = kind == kKitchen;
  auto future = kitchen ? api::cart_kitchen_note(core, table) : api::cart_note(core, table);
  frame::when(future, this, [this, kind, kitchen](const Reply<std::optional<QString>>& r) {
    if (!alive()) return;
    if (const auto error = frame::failure_of(r)) return order_->fail(*error);
    (kitchen ? kitchen_note_ : order_note_) = trimmed_or_none(r.value());
    emit changed();
    // The shown note is trimmed, while the editor gets the core's text as it stands.
    emit editorReady(kind, r.value().value_or(QString()));
  });
}

bool CartNotesNotifier::save(const QString& kind, const QString& text, std::function<void(bool)> done) {
  if (!alive() || printing_) return false;
  const auto core = order_->core();
  const auto table = cart_->table_id();
  const std::optional<QString> note = trimmed_or_none(text);
  QFuture<Reply<Unit>> future;
  if (kind == kOrder) {
    future = api::cart_set_note(core, table, note);
  } else if (kind == kKitchen) {
    future = api::cart_set_kitchen_note(core, table, note);
  } else if (kind.startsWith(kLine)) {
    future = api::cart_set_line_kitchen_note(core, table, kind.mid(kLine.size()), note);
  } else {
    return false;
  }
  // `kind` and `text` are kept by copy so that a refused save can offer exactly what was typed
  // through `retry`.
  frame::when(future, this, [this, kind, text, done](const Reply<Unit>& r) {
    const auto answer = [done](bool stored) {
      if (done) done(stored);
    };
    if (!alive()) return answer(false);
    if (const auto error = frame::failure_of(r)) {
      order_->fail(*error);
      emit retry(kind, text);
      return answer(false);
    }
    // A line's note lives in its row, so the whole cart is loaded; the other two kinds read back
    // just their own note. Either way the caller hears true after that read, and a failed read
    // does not turn it into false, because the note was stored.
    if (kind.startsWith(kLine)) return cart_->load([answer] { answer(true); });
    read_one(kind == kKitchen, [answer] { answer(true); });
  });
  // True means the request was sent; whether it was stored comes through `done`.
  return true;
}

void CartNotesNotifier::print_whole(std::function<void(checkout::PrintState)> done) {
  const auto answer = [done](checkout::PrintState state) {
    if (done) done(state);
  };
  if (!alive() || printing_) return answer(checkout::PrintState::idle);
  // Set before the first call goes out, so a second print or a save asked from here on is turned
  // away.
  printing_ = true;
  emit changed();
  const auto core = order_->core();
  const auto table = cart_->table_id();
  const QPointer<CartNotesNotifier> self(this);
  // Ends the print: the notes and lines read again, the editors open again, the outcome said.
  const auto ended = [self, answer](checkout::PrintState state) {
    if (!self || !self->alive()) return answer(state);
    frame::Join both([self, answer, state] {
      if (!self || !self->alive()) return answer(state);
      // Cleared after both reads have ended, so the editors do not open again over notes the print
      // has just cleared.
      self->printing_ = false;
      emit self->changed();
      self->order_->chits()->say(state);
      answer(state);
    });
    self->read_one(true, both.part());
    self->cart_->load(both.part());
    both.seal();
  };
  // No owner object is passed to this wait, so its answer goes through `self`, which is null if
  // the notifier was deleted meanwhile.
  frame::when(
      checkout::print_cart_kitchen_chit(core, order_->chits()->printer(), *order_->timers(), context()),
      [self, core, table, ended](checkout::PrintState state) {
        // A chit that did not print skips the clearing, so its notes are still there for another
        // try.
        if (!self || state != checkout::PrintState::printed) return ended(state);
        frame::when(api::cart_clear_all_kitchen_notes(core, table), self.data(), [ended](const Reply<Unit>& r) {
          // When the chit printed but the notes could not be cleared, the outcome said is failed.
          ended(r.ok() ? checkout::PrintState::printed : checkout::PrintState::failed);
        });
      });
}

void CartNotesNotifier::printLine(const QString& line_key) {
  if (!alive()) return;
  for (const auto& line : cart_->lines()->rows()) {
    if (line.key != line_key) continue;
    // Built after the match, so an unknown key costs nothing. The chit comes from the row as
    // shown, whereas a preview asks the core to build it.
    const checkout::ChitContext c = context();
    return order_->chits()->print_line(line, c.table_id, c.table_label, c.ticket_ref);
  }
}

void CartNotesNotifier::printRecipe(const QString& line_key) {
  if (!alive()) return;
  for (const auto& line : cart_->lines()->rows()) {
    if (line.key != line_key) continue;
    const checkout::ChitContext c = context();
    return order_->chits()->print_recipe(line, c.table_id, c.table_label, c.ticket_ref);
  }
}

// A preview reads the chit as it would print (the cart's table, label, reference and dine-in
// choice); one the core cannot make says the failed print's words and opens nothing.
void CartNotesNotifier::previewLine(const QString& line_key) {
  if (!alive()) return;
  const checkout::ChitContext c = context();
  frame::when(checkout::build_cart_line_chit(order_->core(), c, line_key), this,
       [this, line_key, table_id = preview_table(c)](const Reply<core_bridge::CartLineChit>& chit) {
         if (!alive()) return;
         if (!chit.ok()) return order_->chits()->say(checkout::PrintState::failed);
         emit previewReady(QVariant::fromValue(chit.value()), line_key, table_id);
       });
}

void CartNotesNotifier::previewWhole() {
  if (!alive()) return;
  const checkout::ChitContext c = context();
  frame::when(checkout::build_cart_kitchen_chit(order_->core(), c), this,
       [this, table_id = preview_table(c)](const Reply<core_bridge::CartKitchenChit>& chit) {
         if (!alive()) return;
         if (!chit.ok()) return order_->chits()->say(checkout::PrintState::failed);
         emit previewReady(QVariant::fromValue(chit.value()), QString(), table_id);
       });
}

QVariant CartNotesNotifier::preview_table(const checkout::ChitContext& c) const {
  // The notes a send clears are this cart's: the core keys a cart by its table (none: the walk-in
  // cart), never by the bill on it.
  return c.table_id ? QVariant(*c.table_id) : QVariant();
}

bool CartNotesNotifier::hasRecipe(const QString& line_key) const {
  if (!alive()) return false;
  for (const auto& line : cart_->lines()->rows()) {
    if (line.key == line_key) return order_->chits()->has_recipe(line);
  }
  return false;
}

}  // namespace velto::ui::order
