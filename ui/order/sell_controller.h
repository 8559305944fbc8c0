// What a tap on the sell screen does, for one cart: a tile adds its item at once or asks for the
// item sheet (or the combo sheet), a long press always asks for the sheet, and one action runs at a
// time.
//
// | tile                                   | what happens                                        |
// |----------------------------------------|-----------------------------------------------------|
// | a combo with a one-tap draft           | saved into the cart; flown when the core took it    |
// | a combo without one                    | the combo sheet is asked for                         |
// | more than one active size              | the item sheet (no option groups read)              |
// | a required group, or one with a minimum| the item sheet                                      |
// | groups that cannot be read             | nothing more ("order.options_unavailable" shown)    |
// | otherwise: a default milk or a size    | added configured (the milk once, the base size)     |
// | otherwise                              | added plainly                                       |
// The sheet answer of an item is remembered until the menu changes.
//
// The guard: while an action runs, a further tap is dropped; after 1,500 ms of it running, a
// further tap shows "order.still_busy". An add's action ends once the cart shows the line (the
// deal notices and the cart's start time that follow keep no tap out: a tap made after the count
// went up is taken); a tap that opened a modal sheet ends when that sheet closes. Its timer is the
// frame's timer source. GUI thread only.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core_bridge/gen/records.h"
#include "frame/timer_source.h"
#include "frame/calls.h"

namespace velto::ui::order {

class CartNotifier;
class ItemSheetOpener;
class OrderNotifier;

// The base size of an item: the first active size's label, else the first size's, else none.
std::optional<QString> base_size_label(const core_bridge::MenuItemView& item);
// More than one active size: the teller must pick one.
bool size_must_be_picked(const core_bridge::MenuItemView& item);

class SellController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made with its order notifier")
  // A tile's action runs (or its modal sheet is open): further taps open nothing until it ends.
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  // The screen's item sheet opener: a tap that needs the sheet opens it through this one and the
  // guard holds until the item's reads are done and the sheet handed on. None: the tap asks for the
  // sheet by `itemSheetRequested` and its action ends there.
  Q_PROPERTY(velto::ui::order::ItemSheetOpener* itemOpener READ item_opener WRITE set_item_opener NOTIFY itemOpenerChanged)
 public:
  SellController(OrderNotifier* order, std::optional<QString> table_id, frame::TimerSource* timers,
                 QObject* parent = nullptr);

  bool busy() const { return busy_; }
  ItemSheetOpener* item_opener() const;
  void set_item_opener(ItemSheetOpener* opener);
  CartNotifier* cart() const;

  // A tile's tap at `from` (the point a flight starts at).
  Q_INVOKABLE void tapItem(const QString& item_id, QPointF from = {});
  // A long press: the item's (or combo's) sheet, without the guard.
  Q_INVOKABLE void pressItem(const QString& item_id);
  // The sheet answers forgotten (the catalog changed: an item's groups may have).
  void forget_sheets() { needs_sheet_.clear(); }
  // Runs `action` under the guard; it calls its argument once when it ended.
  void once(std::function<void(frame::Done)> action);
  // The sheet the running action opened (its overlay answer) stands as a modal sheet: the guard
  // holds until it answers (or is gone), so a tap meanwhile opens nothing. Nothing running: no
  // effect. Fast-sell's side-panel pages are not held (the screen does not wait for them).
  Q_INVOKABLE void holdWhileOpen(QObject* answer);

 signals:
  void busyChanged();
  void itemOpenerChanged();
  // The item sheet for a new line of `itemId`.
  void itemSheetRequested(const QString& itemId);
  // The combo sheet for `comboId`.
  void comboSheetRequested(const QString& comboId);
  // An item went into the cart: a flight from `from` to the cart.
  void flown(QPointF from);

 private:
  void needs_sheet(const core_bridge::MenuItemView& item, std::function<void(std::optional<bool>)> done);
  void quick_add(const core_bridge::MenuItemView& item, frame::Done done, QPointF from);

  QPointer<OrderNotifier> order_;
  std::optional<QString> table_id_;
  QPointer<frame::TimerSource> timers_;
  QPointer<ItemSheetOpener> item_opener_;
  bool busy_ = false;
  bool slow_ = false;
  std::uint64_t slow_timer_ = 0;
  quint64 action_ = 0;
  QHash<QString, bool> needs_sheet_;
  QPointer<QObject> held_;  // the open sheet's answer the running action waits for
};

}  // namespace velto::ui::order
