/*
 * Turns a tap on a tile into a cart call or a request for a sheet, one action at a time. A tap
 * copies its item and enters the guard; a combo then goes by its one-tap draft, another item by
 * the sheet decision, which is kept until the menu model changes. While the controller lives, a
 * path through an action has to call the `done` it was given, as that is what lowers the busy
 * flag. Each action has its own number, so a timer or a release left from an earlier one changes
 * nothing.
 */
#include "order/sell_controller.h"

#include <chrono>
#include <memory>

#include "core_bridge/gen/stubs.h"
#include "design_system/overlays.h"
#include "frame/menu_built.h"
#include "frame/timer_source.h"
#include "order/cart_notifier.h"
#include "order/item_sheet_opener.h"
#include "order/menu_item_list_model.h"
#include "order/order_notifier.h"

namespace velto::ui::order {

namespace api = core_bridge::api;

std::optional<QString> base_size_label(const core_bridge::MenuItemView& item) {
  for (const auto& size : item.sizes) {
    if (size.is_active) return size.label;
  }
  // Sizes that are all inactive still give a label, so no label means the item has no sizes;
  // quick_add chooses the plain add by that.
  if (!item.sizes.isEmpty()) return item.sizes.first().label;
  return std::nullopt;
}

bool size_must_be_picked(const core_bridge::MenuItemView& item) {
  int active = 0;
  for (const auto& size : item.sizes) active += size.is_active ? 1 : 0;
  return active > 1;
}

// `order` must not be null here, as its menu model is connected at once; later calls check
// `order_`, which empties itself when the notifier is destroyed.
SellController::SellController(OrderNotifier* order, std::optional<QString> table_id, frame::TimerSource* timers,
                               QObject* parent)
    : QObject(parent), order_(order), table_id_(std::move(table_id)), timers_(timers) {
  // A changed menu may change which items need their sheet.
  connect(order->menu_items(), &QAbstractItemModel::dataChanged, this, [this] { needs_sheet_.clear(); });
  connect(order->menu_items(), &QAbstractItemModel::rowsInserted, this, [this] { needs_sheet_.clear(); });
  connect(order->menu_items(), &QAbstractItemModel::rowsRemoved, this, [this] { needs_sheet_.clear(); });
}

ItemSheetOpener* SellController::item_opener() const { return item_opener_.data(); }

void SellController::set_item_opener(ItemSheetOpener* opener) {
  if (item_opener_ == opener) return;
  item_opener_ = opener;
  emit itemOpenerChanged();
}

CartNotifier* SellController::cart() const { return order_ ? order_->cart_of(table_id_) : nullptr; }

// `action` may call its argument before it returns, so the flag, the number, the timer and both
// callbacks are set up first. That argument goes through `wait` and does not release directly,
// which lets an open sheet keep the guard up.
void SellController::once(std::function<void(frame::Done)> action) {
  if (busy_) {
    if (slow_ && order_) {
      order_->show_toast(order_->tr(QStringLiteral("order.still_busy")), QStringLiteral("clock"));
    }
    return;
  }
  busy_ = true;
  const quint64 mine = ++action_;
  emit busyChanged();
  // Without a timer source `slow_` stays false, and dropped taps show no toast.
  if (timers_) {
    slow_timer_ = timers_->start(this, std::chrono::milliseconds(1500), [this, mine] {
      if (action_ == mine) slow_ = true;
    });
  }
  const QPointer<SellController> self(this);
  held_.clear();
  auto release = std::make_shared<std::function<void()>>();
  *release = [self, mine] {
    // A second call finds the flag down or a newer number and stops: a late call from action 3
    // does nothing once `action_` is 4.
    if (!self || self->action_ != mine || !self->busy_) return;
    if (self->timers_) self->timers_->cancel(self->slow_timer_);
    self->held_.clear();
    self->slow_ = false;
    self->busy_ = false;
    emit self->busyChanged();
  };
  // A sheet it opened is still open: the action ends when the sheet answers, or when the sheet
  // that took its place (a meal upgrade's combo sheet) does.
  auto wait = std::make_shared<std::function<void()>>();
  *wait = [self, mine, release, weak = std::weak_ptr<std::function<void()>>(wait)] {
    if (!self || self->action_ != mine || !self->busy_) return;
    auto* sheet = qobject_cast<OverlayAnswer*>(self->held_.data());
    // The function knows itself weakly, as a strong pointer would be a cycle that is never freed;
    // the connections below hold it while a sheet is open.
    const auto again = weak.lock();
    if (sheet != nullptr && !sheet->done() && again) {
      // Looked at again through a deferred call, not inside the signal, so a follow-up sheet can
      // reach holdWhileOpen first and be waited for in turn.
      QObject::connect(sheet, &OverlayAnswer::answered, self.data(), [again, owner = self.data()] { frame::defer(owner, [again] { (*again)(); }); });
      // Qt clears a QPointer before it emits destroyed, so a sheet deleted unanswered leaves
      // `held_` null and the guard is released.
      QObject::connect(sheet, &QObject::destroyed, self.data(), [again] { (*again)(); });
      return;
    }
    (*release)();
  };
  action([wait] { (*wait)(); });
}

// Has to come before the action's `done`: with nothing held, `done` releases at once and a later
// call is ignored.
void SellController::holdWhileOpen(QObject* answer) {
  if (!busy_ || answer == nullptr) return;
  held_ = answer;
}

void SellController::tapItem(const QString& item_id, QPointF from) {
  if (!order_) return;
  const core_bridge::MenuItemView* found = order_->menu_item(item_id);
  if (found == nullptr) return;
  // A copy, because the callbacks can run after this function has returned.
  const core_bridge::MenuItemView item = *found;
  once([this, item, from](frame::Done done) {
    if (item.kind == QLatin1String("combo")) {
      // The combo's quick reads answer from the built menu only: while a new language's or
      // catalog's menu is being built the tap waits for it, under the guard (a second tap
      // meanwhile adds nothing).
      frame::when_menu_built(order_->core(), order_->shared(), this, [this, item, done, from] {
        if (!order_) return done();
        const auto draft = api::combo_one_tap_draft(order_->core(), item.id);
        // A failed read and a combo without a draft end alike, in the combo sheet. The signal goes
        // out before `done`, so a directly connected handler can still hold the guard.
        if (!draft.ok() || !draft.value()) {
          emit comboSheetRequested(item.id);
          return done();
        }
        const core_bridge::ComboDraft d = *draft.value();
        cart()->save_combo(item.id, d.notes, d.picks, d.qty, std::nullopt,
                           [this, self = QPointer<SellController>(this), done, from](bool saved) {
                             if (self && saved) emit flown(from);
                             done();
                           });
      });
      return;
    }
    needs_sheet(item, [this, item, done, from](std::optional<bool> sheet) {
      if (!sheet) return done();  // the groups could not be read: already said
      if (*sheet) {
        // The sheet's own reads (add-ons, groups) stay under the guard: a second tap meanwhile
        // opens no second sheet.
        if (item_opener_) return item_opener_->open_then(item.id, table_id_, done);
        emit itemSheetRequested(item.id);
        return done();
      }
      quick_add(item, done, from);
    });
  });
}

void SellController::pressItem(const QString& item_id) {
  if (!order_) return;
  const core_bridge::MenuItemView* item = order_->menu_item(item_id);
  if (item == nullptr) return;
  if (item->kind == QLatin1String("combo")) {
    emit comboSheetRequested(item->id);
  } else {
    emit itemSheetRequested(item->id);
  }
}

// Answers at once from the cache or the sizes, else after the group read. A failed read answers
// nullopt and is not cached, so the next tap reads again.
void SellController::needs_sheet(const core_bridge::MenuItemView& item, std::function<void(std::optional<bool>)> done) {
  if (needs_sheet_.contains(item.id)) return done(needs_sheet_.value(item.id));
  if (size_must_be_picked(item)) {
    needs_sheet_.insert(item.id, true);
    return done(true);
  }
  const QPointer<SellController> self(this);
  order_->try_load_item_modifier_groups(item.id, [self, id = item.id, done](auto groups) {
    // tapItem's continuation uses its bare `this`, so it must not run once the controller is gone.
    if (!self) return;
    if (!groups) return done(std::nullopt);
    bool required = false;
    for (const auto& g : *groups) required = required || g.is_required || g.min_selections > 0;
    self->needs_sheet_.insert(id, required);
    done(required);
  });
}

void SellController::quick_add(const core_bridge::MenuItemView& item, frame::Done done, QPointF from) {
  const std::optional<QString> size = base_size_label(item);
  const QPointer<SellController> self(this);
  if (!item.default_milk_addon_id && !size) {
    // `done` is handed over twice, inside the callback and as the last argument; the guard ignores
    // the extra call.
    return cart()->add(
        item,
        [self, done, from](auto) {
          if (self) emit self->flown(from);
          done();
        },
        done);
  }
  QList<core_bridge::AddonSelection> addons;
  if (item.default_milk_addon_id) {
    core_bridge::AddonSelection milk;
    milk.addon_item_id = *item.default_milk_addon_id;
    milk.qty = 1;
    addons.append(milk);
  }
  cart()->add_configured(
      item.id, size, addons, {}, 1, std::nullopt, std::nullopt,
      [self, done, from](bool added) {
        if (self && added) emit self->flown(from);
        done();
      },
      done);
}

}  // namespace velto::ui::order
