/*
 * Previews staff drinks through the core and drives the sheet that marks, edits or unmarks one
 * cart line. Tiles read previews with an empty note from a cache shared with the sheet, while the
 * sheet asks again for each new note. Its three actions each set busy and end in one shared step,
 * which clears the cache, reloads the cart if there is one, closes the sheet and shows a toast. A
 * failure instead leaves the sheet open with an error text. Recording may first pause for a
 * manager's approval.
 */
#include "order/staff_drink.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/motion.h"
#include "order/cart_notifier.h"
#include "frame/calls.h"
#include "order/order_notifier.h"
#include "order/staff_drink_previews.h"

namespace velto::ui::order {

namespace api = core_bridge::api;
using core_bridge::VeltoError;

// The has_value() flags feed the hash as well, so a missing size label and an empty one hash from
// different input although value_or turns both into an empty string.
size_t qHash(const StaffPreviewKey& key, size_t seed) {
  return ::qHashMulti(seed, key.item_id, key.size_label.value_or(QString()), key.size_label.has_value(), key.qty,
                      key.line_key.value_or(QString()), key.line_key.has_value());
}

StaffPreviewKey staff_preview_key(const core_bridge::CartLineView& line, bool with_line_key) {
  StaffPreviewKey key;
  key.item_id = line.item_id;
  key.size_label = line.size_label;
  // A negative quantity becomes 0 before the unsigned cast: -1 gives 0 here, where a bare cast
  // would give 4294967295.
  key.qty = static_cast<quint32>(std::max<qint64>(line.qty, 0));
  if (with_line_key) key.line_key = line.key;
  return key;
}

std::optional<core_bridge::StaffDrinkPreviewView> ask_staff_preview(const core_bridge::CoreHandle& core,
                                                                    const StaffPreviewKey& key, const QString& note) {
  core_bridge::StaffDrinkInput input;
  input.menu_item_id = key.item_id;
  input.size_label = key.size_label;
  input.quantity = key.qty;
  input.note = note;
  input.line_key = key.line_key;
  auto reply = api::preview_staff_drink(core, input);
  if (!reply.ok()) return std::nullopt;
  return reply.value();
}

std::optional<core_bridge::StaffDrinkPreviewView> StaffDrinkPreviews::preview(const StaffPreviewKey& key) {
  auto it = cache_.find(key);
  // A failed ask is stored too, as an empty optional, so the same key is not asked again until
  // clear() runs.
  if (it == cache_.end()) it = cache_.insert(key, ask_staff_preview(core_, key, QString()));
  return *it;
}

void StaffDrinkPreviews::clear() {
  cache_.clear();
  // Emitted after the cache is emptied, so a listener that asks again from its slot gets a new
  // answer.
  emit cleared();
}

void StaffDrinkPreviews::set_core(core_bridge::CoreHandle core) {
  // The new core must be in place before clear() emits, or listeners would refill the cache from
  // the old one.
  core_ = std::move(core);
  clear();
}

bool staff_drink_tile_shows(const core_bridge::CartLineView& line, bool staff_allowed,
                            const std::optional<QString>& table_id, StaffDrinkPreviews& previews) {
  if (!staff_allowed || table_id || line.staff_drink) return false;
  // The line is known to be unmarked here, so the key goes without a line key. A failed preview
  // hides the tile.
  const auto preview = previews.preview(staff_preview_key(line, false));
  return preview && preview->can_record;
}

QString staff_drink_error_text(const VeltoError& error, const OrderNotifier& order) {
  if (error.kind == VeltoError::Kind::Forbidden) return error.action;
  if (error.kind == VeltoError::Kind::Validation) return error.detail;
  return order.error_text(error);
}

StaffDrinkSheet::StaffDrinkSheet(OrderNotifier* order, CartNotifier* cart, StaffDrinkPreviews* previews,
                                 core_bridge::CartLineView line, QObject* parent)
    : QObject(parent), order_(order), cart_(cart), previews_(previews), line_(std::move(line)) {
  // The note has to be filled in first, because refresh_preview() sends it with the ask.
  if (line_.staff_drink) note_ = line_.staff_drink->note;
  refresh_preview();
}

void StaffDrinkSheet::set_note(const QString& note) {
  if (note == note_) return;
  note_ = note;
  refresh_preview();
  emit changed();
}

void StaffDrinkSheet::refresh_preview() {
  if (!order_) return;
  const StaffPreviewKey key = staff_preview_key(line_, marked());
  // The note as typed; the cached empty-note answer when the direct one fails.
  preview_ = ask_staff_preview(order_->core(), key, note_);
  if (!preview_ && previews_) preview_ = previews_->preview(key);
}

QString StaffDrinkSheet::refusal() const {
  // An error already set takes precedence, and with an empty note no refusal is shown.
  if (!error_.isEmpty() || !preview_ || note_.isEmpty()) return {};
  return preview_->refusal_text;
}

void StaffDrinkSheet::stop_busy() {
  if (!open_) return;
  busy_ = false;
  emit changed();
}

void StaffDrinkSheet::refused(const VeltoError& error) {
  Haptics::instance()->warning();
  if (!open_ || !order_) return;
  busy_ = false;
  error_ = staff_drink_error_text(error, *order_);
  emit changed();
}

void StaffDrinkSheet::record(history::ManagerPrompts* prompts) {
  if (busy_ || asking_ || marked() || !order_ || !preview_) return;
  // A copy, since slots run by changed() can replace preview_ while this method still reads the
  // decision and its reason.
  const core_bridge::StaffDrinkPreviewView shown = *preview_;
  busy_ = true;
  error_.clear();
  emit changed();
  const QString& word = shown.access.decision;
  if (word == QStringLiteral("allow")) return mark(std::nullopt, shown.decision.over_allowance);
  // Any word other than the two known ones counts as a refusal, with the core's reason as the
  // error.
  if (word != QStringLiteral("needs_approval")) {
    busy_ = false;
    error_ = shown.access.reason;
    emit changed();
    return;
  }
  const QPointer<StaffDrinkSheet> self(this);
  if (!prompts) return stop_busy();
  history::ManagerAsk ask;
  ask.act = QStringLiteral("orders.staff_drink.record");
  ask.text = shown.access.reason;
  ask.approve = [](const core_bridge::CoreHandle& c, const QString& pin) { return api::approve_staff_drink(c, pin); };
  const bool over = shown.decision.over_allowance;
  // While the manager is asked nothing spins: the PIN's sheet stands over this one, and a spinner
  // behind it would draw for as long as nobody answers.
  asking_ = true;
  // With busy_ off, asking_ is what still blocks a second record() until the manager's answer
  // arrives.
  busy_ = false;
  emit changed();
  prompts->show(history::ask_manager(
      order_->core(), std::move(ask),
      [self, over](const std::optional<core_bridge::ApprovalView>& approval) {
        if (!self) return;
        self->asking_ = false;
        // No approval returns the sheet to idle without an error, so the user can try again.
        if (!approval) return self->stop_busy();
        self->busy_ = true;
        emit self->changed();
        self->mark(approval, over);
      },
      prompts));
}

void StaffDrinkSheet::mark(const std::optional<core_bridge::ApprovalView>& approval, bool over) {
  if (!order_) return;
  // Being over the allowance does not stop the mark; it only turns the toast's tone to warning.
  // For a line named Latte the toast ends in " · Latte".
  run(api::mark_staff_drink(order_->core(), cart_ ? cart_->table_id() : std::nullopt, line_.key, note_, approval),
      QStringLiteral("staff_pool.recorded"), over ? QStringLiteral("warning") : QStringLiteral("success"),
      QStringLiteral(" · ") + line_.name);
}

void StaffDrinkSheet::saveNote() {
  if (busy_ || !can_save_note() || !order_) return;
  busy_ = true;
  error_.clear();
  emit changed();
  run(api::edit_staff_drink_note(order_->core(), cart_ ? cart_->table_id() : std::nullopt, line_.key, note_),
      QStringLiteral("staff_pool.note_saved"), QStringLiteral("success"));
}

void StaffDrinkSheet::remove() {
  if (busy_ || !marked() || !order_) return;
  busy_ = true;
  error_.clear();
  emit changed();
  run(api::unmark_staff_drink(order_->core(), cart_ ? cart_->table_id() : std::nullopt, line_.key),
      QStringLiteral("staff_pool.removed"), QStringLiteral("neutral"));
}

void StaffDrinkSheet::run(QFuture<core_bridge::Reply<QList<core_bridge::CartLineView>>> call, const QString& toast_key,
                          const QString& tone, const QString& suffix) {
  frame::when(std::move(call), this,
              [this, toast_key, tone, suffix](core_bridge::Reply<QList<core_bridge::CartLineView>> reply) {
    if (auto error = frame::failure_of(reply)) return refused(*error);
    Haptics::instance()->impact();
    // Cached previews were worked out before this change, so they are dropped before the cart
    // reloads and tiles ask again.
    if (previews_) previews_->clear();
    const QPointer<StaffDrinkSheet> self(this);
    auto finish_up = [self, toast_key, tone, suffix] {
      // The sheet may have been closed or destroyed during the reload; the change stands, but no
      // landed() or toast follows.
      if (!self || !self->open_ || !self->order_) return;
      self->open_ = false;
      emit self->changed();
      emit self->landed();
      self->order_->show_toast(self->order_->tr(toast_key) + suffix, QStringLiteral("users"), tone);
    };
    if (cart_) return cart_->load(finish_up);
    finish_up();
  });
}

void StaffDrinkSheet::close() {
  // Closing does not cancel a call under way; it only silences the sheet's later signals, and a
  // second close() does nothing.
  if (!open_) return;
  open_ = false;
  emit changed();
}

}  // namespace velto::ui::order
