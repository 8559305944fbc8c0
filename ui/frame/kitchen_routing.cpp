#include "frame/kitchen_routing.h"

#include <QPointer>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::frame {

bool till_shows_kitchen(const std::optional<QString>& mode) {
  return mode == QStringLiteral("till") || mode == QStringLiteral("both");
}

KitchenRoutingModeNotifier::KitchenRoutingModeNotifier(core_bridge::CoreHandle core, SharedState& shared, QObject* parent)
    : QObject(parent), core_(std::move(core)), shared_(shared) {
  connect(shared_.connectivity_pulse(), &TickNotifier::changed, this, &KitchenRoutingModeNotifier::refresh);
  // The mode comes with the pull's branch settings or the core's own fetch of it, both after the
  // first read (before the sign-in there is none): each moves the sync tick.
  connect(shared_.ticks()->sync(), &TickNotifier::changed, this, &KitchenRoutingModeNotifier::refresh);
  refresh();
}

void KitchenRoutingModeNotifier::refresh() {
  const std::uint64_t request = ++latest_;
  QPointer<KitchenRoutingModeNotifier> self(this);
  frame::when(core_bridge::api::kitchen_routing_mode(core_),
              [self, request](core_bridge::Reply<std::optional<QString>> reply) {
        if (!self || request != self->latest_) return;
        if (reply.ok()) {
          if (reply.value() == self->mode_) return;
          self->mode_ = reply.value();
          emit self->changed();
        } else if (const auto* error = reply.error()) {
          self->shared_.connectivity_refresh()->report_error(*error);
        }
        // A bridge fault keeps the mode as well: the queue goes on without the board.
      });
}

void DineInNotifier::set(bool value) {
  if (value == value_) return;
  value_ = value;
  emit changed();
}

bool DineInNotifier::reset() {
  set(start_value());
  return value_;
}

DineInNotifier* DineInFlags::of(const std::optional<QString>& table_id) {
  if (!table_id) {
    if (walk_in_ == nullptr) walk_in_ = new DineInNotifier(std::nullopt, this);
    return walk_in_;
  }
  DineInNotifier*& flag = tables_[*table_id];
  if (flag == nullptr) flag = new DineInNotifier(table_id, this);
  return flag;
}

DineInNotifier* DineInFlags::forTable(const QVariant& table_id) {
  if (table_id.isNull() || !table_id.isValid()) return of(std::nullopt);
  return of(table_id.toString());
}

}  // namespace velto::ui::frame
