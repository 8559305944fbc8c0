/*
 * Keeps the list of manager actions awaiting sign-off, the selection among them, and the one
 * PIN-authorised batch in flight. Drawer and connectivity ticks lead to refresh, which asks for
 * the server's flags when a session is online and then goes through reread, where view_ is
 * replaced. Authorizing freezes the chosen ids in batch_, sends them with the PIN, and on success
 * clears the selection and refreshes again.
 */
#include "till/manager_actions_model.h"

#include <QTimer>

#include "core_bridge/gen/stubs.h"
#include "design_system/motion.h"
#include "order/order_calls.h"
#include "till/punch_model.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using core_bridge::BatchAuthorizeView;
using core_bridge::Reply;
using core_bridge::UiText;
using core_bridge::VeltoError;
using order::when;

ManagerActionsModel::ManagerActionsModel(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent)
    : QObject(parent), core_(std::move(core)) {
  set_shared(shared);
  // Without shared state set_shared connects no ticks and reads nothing, so the first read and the
  // deferred refresh happen here.
  if (!shared) {
    reread();
    QTimer::singleShot(0, this, [this] { refresh(); });
  }
}

void ManagerActionsModel::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  for (const auto& c : watches_) disconnect(c);
  watches_.clear();
  shared_ = shared;
  if (shared_) {
    watches_ << connect(shared_->ticks()->drawer(), &frame::TickNotifier::changed, this, &ManagerActionsModel::refresh);
    watches_ << connect(shared_->connectivity_pulse(), &frame::TickNotifier::changed, this,
                        &ManagerActionsModel::refresh);
    // The banner shows at once (a sync read); the server's flags follow.
    reread();
    QTimer::singleShot(0, this, [this] { refresh(); });
  }
  emit sharedChanged();
}

void ManagerActionsModel::reread() {
  const Reply<core_bridge::ManagerActionsView> r = api::pending_manager_actions(core());
  // A failed read keeps the last good view, and an equal one emits nothing, so repeated ticks
  // cause no needless updates.
  if (!r.ok() || r.value() == view_) return;
  view_ = r.value();
  emit changed();
}

void ManagerActionsModel::refresh() {
  const auto session = api::current_session(core());
  if (!session.ok() || !session.value() || !session.value()->online) return reread();
  when(api::refresh_review_flags(core()), this, [this](auto) { reread(); });
}

void ManagerActionsModel::toggle(const QString& id) {
  // An empty chosen_ stands for everything shown, so it is expanded before the id is removed: with
  // A, B and C listed, toggling B leaves A and C.
  if (chosen_.isEmpty()) {
    for (const auto& a : view_.actions) chosen_.insert(a.id);
    chosen_.remove(id);
  } else if (chosen_.contains(id)) {
    chosen_.remove(id);
  } else {
    chosen_.insert(id);
  }
  emit changed();
}

void ManagerActionsModel::beginBatch() {
  batch_.clear();
  for (const auto& a : view_.actions) {
    if (isChosen(a.id)) batch_.append(a.id);
  }
}

void ManagerActionsModel::authorize(const QString& typed) {
  if (busy_) return;
  const QString pin = pin_digits(typed.trimmed());
  if (pin.size() < 4) return;
  // A batch already fixed, by beginBatch or by a failed attempt, is reused, so a retry sends the
  // same ids even if the list has changed since.
  if (batch_.isEmpty()) beginBatch();
  // Nothing shown, nothing to sign off (an empty list would mean every act the core holds).
  if (batch_.isEmpty()) return;
  busy_ = true;
  error_.reset();
  emit changed();
  when(api::authorize_manager_actions(core(), pin, batch_), this, [this](Reply<BatchAuthorizeView> r) {
    busy_ = false;
    if (r.ok()) {
      last_ = r.value();
      chosen_.clear();
      batch_.clear();
      emit changed();
      emit authorized(last_->summary, !last_->left.isEmpty());
      refresh();
      return;
    }
    if (const VeltoError* e = r.error()) {
      Haptics::instance()->warning();
      error_ = e->kind == VeltoError::Kind::Forbidden && !e->action.trimmed().isEmpty() ? UiText::of_literal(e->action)
                                                                                          : UiText::of_error(*e);
    } else {
      // Not the core's refusal: the sheet must not stay busy.
      error_ = UiText::of_key(QStringLiteral("err.generic"));
    }
    emit changed();
  });
}

}  // namespace velto::ui::till
