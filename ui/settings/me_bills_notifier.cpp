#include "settings/me_bills_notifier.h"

#include <algorithm>

#include "core_bridge/gen/stubs.h"

namespace velto::ui::settings {

using core_bridge::Reply;
using core_bridge::TicketView;

MeBillsNotifier::MeBillsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent)
    : QObject(parent), core_(std::move(core)), shared_(shared) {
  if (shared_) connect(shared_->ticks()->ticket(), &frame::TickNotifier::changed, this, &MeBillsNotifier::load);
}

void MeBillsNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  if (shared_) connect(shared_->ticks()->ticket(), &frame::TickNotifier::changed, this, &MeBillsNotifier::load);
  emit sharedChanged();
}

QVariantList MeBillsNotifier::qml_bills() const {
  QVariantList out;
  for (const auto& bill : bills_) out.append(QVariant::fromValue(bill));
  return out;
}

int MeBillsNotifier::roundOf(const QVariant& bill) const {
  if (!bill.canConvert<TicketView>()) return 0;
  int round = 0;
  for (const auto& line : bill.value<TicketView>().items) round = std::max(round, static_cast<int>(line.round_number));
  return round;
}

void MeBillsNotifier::load() {
  const std::uint64_t read = ++reads_;
  const auto session = core_bridge::api::current_session(scope_core());
  const std::optional<QString> name =
      session.ok() && session.value() ? std::optional<QString>(session.value()->display_name) : std::nullopt;
  const QString currency = session.ok() && session.value() ? session.value()->currency_code : QString();
  if (currency != currency_) {
    currency_ = currency;
    emit changed();
  }
  QPointer<MeBillsNotifier> self(this);
  core_bridge::api::list_open_tickets(scope_core()).then(QtFuture::Launch::Sync, [self, read, name](Reply<QList<TicketView>> reply) {
    if (!self || read != self->reads_) return;
    if (!reply.ok()) {
      if (reply.error() && self->shared_) self->shared_->connectivity_refresh()->report_error(*reply.error());
      return;
    }
    QList<TicketView> mine;
    if (name) {
      for (const auto& bill : reply.value()) {
        if (bill.opened_by_name && *bill.opened_by_name == *name) mine.append(bill);
      }
    }
    if (mine == self->bills_) return;
    self->bills_ = mine;
    emit self->changed();
  });
}

}  // namespace velto::ui::settings
