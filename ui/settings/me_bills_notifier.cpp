/*
 * Reads the open tickets from the core, keeps those whose opener matches the session's display
 * name, and derives one title for each kept bill. Ticket ticks, load() and rereadWith() lead to
 * read(), whose accepted answer replaces the list and then runs retitle(). Floor and language
 * changes run retitle() alone, without asking the core again. Bills and currency share changed(),
 * titles have titlesChanged(), and both fire only when a value differs.
 */
#include "settings/me_bills_notifier.h"

#include <QPromise>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "design_system/texts.h"
#include "frame/scope_facts.h"
#include "settings/sync_notifier.h"

namespace velto::ui::settings {

using core_bridge::Reply;
using core_bridge::TicketView;

MeBillsNotifier::MeBillsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent)
    : QObject(parent), core_(std::move(core)), shared_(shared) {
  // The "no table" word follows the language.
  connect(Texts::instance(), &Texts::revisionChanged, this, &MeBillsNotifier::retitle);
  follow(shared_);
}

MeBillsNotifier::MeBillsNotifier(QObject* parent) : QObject(parent) {
  connect(Texts::instance(), &Texts::revisionChanged, this, &MeBillsNotifier::retitle);
}

void MeBillsNotifier::set_shared(frame::SharedState* shared) {
  // A new state starts no read here: the bills stay until the next tick or load(), and only their
  // titles are worked out against the new floor.
  if (shared_ == shared) return;
  shared_ = shared;
  follow(shared_);
  emit sharedChanged();
  retitle();
}

// Follows one shared state's ticket tick and floor at a time: a state left behind moves nothing here.
void MeBillsNotifier::follow(frame::SharedState* shared) {
  // On the first call the links are still empty, and disconnecting an empty connection does
  // nothing.
  for (QMetaObject::Connection& link : links_) disconnect(link);
  links_ = {};
  if (!shared) return;
  links_[0] = connect(shared->ticks()->ticket(), &frame::TickNotifier::changed, this, &MeBillsNotifier::load);
  links_[1] = connect(shared->facts(), &frame::ScopeFacts::floorChanged, this, &MeBillsNotifier::retitle);
}

// Worked out when the bills, the floor or the language change, not on every read of a row.
void MeBillsNotifier::retitle() {
  const frame::ScopeFacts* facts = shared_ ? shared_->facts() : nullptr;
  QStringList titles;
  for (const TicketView& bill : bills_) {
    // An empty string counts as missing: a bill with customer_name "" and ticket_ref "A12" is
    // titled "A12".
    if (bill.customer_name && !bill.customer_name->isEmpty()) {
      titles.append(*bill.customer_name);
    } else if (bill.ticket_ref && !bill.ticket_ref->isEmpty()) {
      titles.append(*bill.ticket_ref);
    } else if (const std::optional<QString> label = facts ? facts->table_label(bill.table_id) : std::nullopt;
               label && !label->isEmpty()) {
      titles.append(*label);
    } else {
      titles.append(Texts::instance()->tr(QStringLiteral("queue.no_table")));
    }
  }
  if (titles == titles_) return;
  titles_ = titles;
  emit titlesChanged();
}

QVariantList MeBillsNotifier::qml_bills() const {
  QVariantList out;
  for (const auto& bill : bills_) out.append(QVariant::fromValue(bill));
  return out;
}

int MeBillsNotifier::roundOf(const QVariant& bill) const {
  if (!bill.canConvert<TicketView>()) return 0;
  int round = 0;
  // Lines of rounds 1, 3 and 2 give 3.
  for (const auto& line : bill.value<TicketView>().items) round = std::max(round, static_cast<int>(line.round_number));
  return round;
}

QFuture<void> MeBillsNotifier::read() {
  const std::uint64_t read = ++reads_;
  const auto session = core_bridge::api::current_session(scope_core());
  // No session leaves this empty rather than "", so a bill whose opener's name is "" is not
  // matched by accident.
  const std::optional<QString> name =
      session.ok() && session.value() ? std::optional<QString>(session.value()->display_name) : std::nullopt;
  const QString currency = session.ok() && session.value() ? session.value()->currency_code : QString();
  // Taken before the tickets are asked for, so a new currency stands even when that request fails.
  if (currency != currency_) {
    currency_ = currency;
    emit changed();
  }
  // A QPromise can only be moved, so the shared pointer lets the callback and its guard hold the
  // same one.
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> finished = done->future();
  QPointer<MeBillsNotifier> self(this);
  frame::when(core_bridge::api::list_open_tickets(scope_core()),
              [self, read, name, done](Reply<QList<TicketView>> reply) {
    // Finishes the future on each return below, dropped and failed answers included; without it
    // rereadWith() would wait forever.
    const auto finish = qScopeGuard([done] { done->finish(); });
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
    // Titles need no refresh here, since floor and language changes already run retitle()
    // themselves.
    if (mine == self->bills_) return;
    self->bills_ = mine;
    emit self->changed();
    self->retitle();
  });
  return finished;
}

void MeBillsNotifier::rereadWith(QObject* sync, const QJSValue& done) {
  QList<QFuture<void>> waits{read()};
  // A null or an object of another type casts to null, and then only the bills are waited for.
  if (auto* other = qobject_cast<SyncNotifier*>(sync)) waits.append(other->load());
  QJSValue call = done;
  frame::when(QtFuture::whenAll(waits.begin(), waits.end()), this, [call](const QList<QFuture<void>>&) mutable {
        if (call.isCallable()) call.call();
      });
}

}  // namespace velto::ui::settings
