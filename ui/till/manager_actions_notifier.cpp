/*
 * Holds the pending manager actions for display, tracks which are chosen, and gets them signed off
 * by either of two routes. authorize takes a typed PIN and drives busy_ and error_ itself, while
 * askManager hands the work to a prompt that reports back through a callback. Both freeze their
 * ids in batch_ and on success end in signed_off, which clears the selection and refreshes. Ticks,
 * language changes and deferred refreshes reach view_ through reread, which emits changed only
 * when the content differs.
 */
#include "till/manager_actions_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/motion.h"
#include "design_system/texts.h"
#include "frame/timer_source.h"
#include "frame/calls.h"
#include "till/punch_notifier.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using core_bridge::BatchAuthorizeView;
using core_bridge::Reply;
using core_bridge::UiText;
using core_bridge::VeltoError;

ManagerActionsNotifier::ManagerActionsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent)
    : QObject(parent), core_(std::move(core)) {
  follow_language();
  set_shared(shared);
  if (!shared) {
    reread();
    frame::defer(this, [this] { refresh(); });
  }
}

void ManagerActionsNotifier::follow_language() {
  // The headline, the acts' names and reasons are the core's words in the language in force.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    // A language change can arrive while the core handle is not valid, and then nothing is reread.
    if (core().valid()) reread();
  });
}

void ManagerActionsNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  // Old connections go first; otherwise ticks from the previous shared state would keep calling
  // refresh.
  for (const auto& c : watches_) disconnect(c);
  watches_.clear();
  shared_ = shared;
  if (shared_) {
    watches_ << connect(shared_->ticks()->drawer(), &frame::TickNotifier::changed, this, &ManagerActionsNotifier::refresh);
    watches_ << connect(shared_->connectivity_pulse(), &frame::TickNotifier::changed, this,
                        &ManagerActionsNotifier::refresh);
    // The banner shows at once (a sync read); the server's flags follow.
    reread();
    frame::defer(this, [this] { refresh(); });
  }
  emit sharedChanged();
}

void ManagerActionsNotifier::reread() {
  const Reply<core_bridge::ManagerActionsView> r = api::pending_manager_actions(core());
  if (!r.ok() || r.value() == view_) return;
  view_ = r.value();
  emit changed();
}

void ManagerActionsNotifier::refresh() {
  const auto session = api::current_session(core());
  // Offline or without a session, only the core's pending list is reread and no flags are
  // requested.
  if (!session.ok() || !session.value() || !session.value()->online) return reread();
  frame::when(api::refresh_review_flags(core()), this, [this](auto) { reread(); });
}

void ManagerActionsNotifier::toggle(const QString& id) {
  // Empty counts as all chosen, so it is filled before the one id is dropped: with A and B listed,
  // toggling A leaves B.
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

void ManagerActionsNotifier::beginBatch() {
  batch_.clear();
  for (const auto& a : view_.actions) {
    if (isChosen(a.id)) batch_.append(a.id);
  }
}

void ManagerActionsNotifier::authorize(const QString& typed) {
  if (busy_) return;
  const QString pin = pin_digits(typed.trimmed());
  if (pin.size() < 4) return;
  if (batch_.isEmpty()) beginBatch();
  // Nothing shown, nothing to sign off (an empty list would mean every act the core holds).
  if (batch_.isEmpty()) return;
  busy_ = true;
  error_.reset();
  emit changed();
  frame::when(api::authorize_manager_actions(core(), pin, batch_), this, [this](Reply<BatchAuthorizeView> r) {
    busy_ = false;
    if (r.ok()) return signed_off(r.value());
    if (const VeltoError* e = r.error()) {
      Haptics::instance()->warning();
      // A Forbidden error with a non-blank action shows that text as it stands; other errors go
      // through of_error. batch_ is kept, so another attempt sends the same ids.
      error_ = e->kind == VeltoError::Kind::Forbidden && !e->action.trimmed().isEmpty() ? UiText::of_literal(e->action)
                                                                                          : UiText::of_error(*e);
    } else {
      // Not the core's refusal: the sheet must not stay busy.
      error_ = UiText::of_key(QStringLiteral("err.generic"));
    }
    emit changed();
  });
}

// Both routes finish here. Selection and batch are emptied before changed is emitted, so listeners
// see the cleared state, and refresh then brings the list up to date.
void ManagerActionsNotifier::signed_off(const BatchAuthorizeView& result) {
  last_ = result;
  chosen_.clear();
  batch_.clear();
  emit changed();
  refresh();
}

QString ManagerActionsNotifier::meta(int row) const {
  // A row outside the current list yields an empty string instead of an out-of-range read.
  if (row < 0 || row >= view_.actions.size()) return {};
  const core_bridge::ManagerActionView& a = view_.actions[row];
  QStringList parts;
  if (!a.author_name.trimmed().isEmpty()) parts << isolate(a.author_name);
  if (!a.occurred_at.isEmpty()) {
    const Reply<QString> stamp = api::format_stamp(core(), a.occurred_at);
    // A stamp the core cannot read is left out rather than shown raw.
    if (stamp.ok() && !stamp.value().isEmpty()) parts << isolate(stamp.value());
  }
  return line_of(parts, VeltoLocale::instance()->code());
}

history::ManagerPrompt* ManagerActionsNotifier::askManager(const QString& reason) {
  if (busy_) return nullptr;
  beginBatch();
  if (batch_.isEmpty()) return nullptr;
  answered_.reset();
  // The callbacks may run after this object is gone; the QPointer then reads null and they leave
  // its members alone.
  QPointer<ManagerActionsNotifier> self(this);
  // The prompt works on its own copy of the ids, so later changes to batch_ cannot alter what the
  // PIN signs.
  const QList<QString> ids = batch_;
  history::ManagerAsk ask{QStringLiteral("review.authorize"), reason, std::nullopt, std::nullopt,
                          [self, ids](const core_bridge::CoreHandle& c, const QString& pin) {
                            return frame::mapped(api::authorize_manager_actions(c, pin_digits(pin.trimmed()), ids),
                                                 [self](Reply<BatchAuthorizeView> r) {
                                  if (r.ok()) {
                                    // The prompt deals in ApprovalView, so the batch result is
                                    // parked in answered_ for the completion callback, and the
                                    // empty ApprovalView only signals success.
                                    if (self) self->answered_ = r.value();
                                    return Reply<core_bridge::ApprovalView>::success(core_bridge::ApprovalView{});
                                  }
                                  if (self) Haptics::instance()->warning();
                                  if (const VeltoError* e = r.error()) return Reply<core_bridge::ApprovalView>::failure(*e);
                                  if (const auto* f = r.fault()) return Reply<core_bridge::ApprovalView>::failed(*f);
                                  return Reply<core_bridge::ApprovalView>();
                                });
                          }};
  return history::ask_manager(
      core(), std::move(ask),
      [self](const std::optional<core_bridge::ApprovalView>& approval) {
        if (!self) return;
        if (approval && self->answered_) {
          // Copied out first, because reset destroys the value that signed_off needs.
          const BatchAuthorizeView result = *self->answered_;
          self->answered_.reset();
          self->signed_off(result);
        } else {
          // Dismissed: the next sheet fixes its batch afresh.
          self->batch_.clear();
        }
      },
      this);
}

}  // namespace velto::ui::till
