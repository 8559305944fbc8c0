/*
 * Runs the two guarded reads, the close figures and the cash spot view, through one path:
 * unlocked_read asks unlock for access, passes on the approval if a PIN gave one, and hands the
 * caller the value or none. `asking_` covers the wait for access and `busy_` the read itself, and
 * either one turns a second read away. The QML entry points wrap the callback versions and emit a
 * signal only when there is a value.
 */
#include "till/cash_spot_flow.h"

#include <utility>

#include "core_bridge/gen/stubs.h"
#include "design_system/toasts.h"
#include "frame/calls.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using core_bridge::ApprovalView;
using core_bridge::Reply;

namespace {

// Falls back to the key itself when the translation call fails, so there is still something to
// show.
QString text_of(const core_bridge::CoreHandle& core, const QString& key) {
  const Reply<QString> r = api::tr(core, key);
  return r.ok() ? r.value() : key;
}

}  // namespace

void CashSpotFlow::set_busy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

template <class T>
void CashSpotFlow::failed(const Reply<T>& reply) const {
  if (reply.error()) return;  // the core's refusal: the screen stays as it was
  AppToastNotifier::instance()->show(text_of(core(), QStringLiteral("err.generic")), QStringLiteral("xmark.circle"), QStringLiteral("danger"),
                                     AppToastNotifier::Options{});
}

void CashSpotFlow::unlock(Access done) {
  const Reply<core_bridge::ActDecisionView> access = api::cash_spot_access(core());
  // Here `done` runs before unlock returns. A failed access check is treated like a refusal and
  // leads to the PIN.
  if (access.ok() && access.value().decision == QLatin1String("allow")) return done(true, std::nullopt);
  QPointer<CashSpotFlow> self(this);
  history::ManagerPrompt* prompt = history::ask_cash_spot_pin(
      core(), text_of(core(), QStringLiteral("spot.needs_pin")),
      [self, done](const std::optional<ApprovalView>& approval) {
        // The prompt may be answered after the flow is gone; the callback is then dropped.
        if (!self) return;
        done(approval.has_value(), approval);
      },
      this);
  emit pinNeeded(prompt);
}

template <class View, class Read>
void CashSpotFlow::unlocked_read(Read read, std::function<void(std::optional<View>)> done) {
  if (busy_ || asking_) return done(std::nullopt);
  // Set before unlock, which may call back at once; set afterwards, it would stay true and block
  // every later read.
  asking_ = true;
  unlock([this, read = std::move(read), done](bool granted, const std::optional<ApprovalView>& approval) {
    asking_ = false;
    if (!granted) return done(std::nullopt);
    set_busy(true);
    frame::when(read(approval), this, [this, done](Reply<View> r) {
      // Cleared before `done`, so the callback can start another read.
      set_busy(false);
      if (!r.ok()) {
        failed(r);
        return done(std::nullopt);
      }
      done(r.value());
    });
  });
}

void CashSpotFlow::unlock_close_figures(std::function<void(std::optional<core_bridge::CloseTillPreviewView>)> done) {
  unlocked_read<core_bridge::CloseTillPreviewView>(
      [this](const std::optional<ApprovalView>& approval) { return api::close_figures(core(), approval); },
      std::move(done));
}

void CashSpotFlow::open_cash_spot(std::function<void(std::optional<core_bridge::CashSpotView>)> done) {
  unlocked_read<core_bridge::CashSpotView>(
      [this](const std::optional<ApprovalView>& approval) { return api::cash_spot_view(core(), approval); },
      std::move(done));
}

void CashSpotFlow::unlockCloseFigures() {
  unlock_close_figures([this](std::optional<core_bridge::CloseTillPreviewView> figures) {
    if (figures) emit figuresUnlocked(QVariant::fromValue(*figures));
  });
}

void CashSpotFlow::openCashSpot() {
  open_cash_spot([this](std::optional<core_bridge::CashSpotView> spot) {
    if (spot) emit spotOpened(QVariant::fromValue(spot->report), spot->id);
  });
}

void CashSpotFlow::recordPrint(const QString& view_id) {
  if (view_id.isEmpty()) return;
  // Its answer, and its failure, change nothing: the report was printed all the same.
  (void)api::record_cash_spot_print(core(), view_id);
}

void CashSpotFlow::looked() {
  if (shared_) shared_->ticks()->drawer()->bump();
}

}  // namespace velto::ui::till
