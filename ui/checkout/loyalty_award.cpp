/*
 * Words the outcome of a loyalty award and runs the award itself. begin() or the bound capture
 * leads to award(), whose reply sets either `outcome_` or `error_`; `changed` then makes the view
 * read the face and texts derived from them. An award that went on is also noted in PointsGiven,
 * one object per SharedState, so other views of the same sale can tell.
 */
#include "checkout/loyalty_award.h"

#include <QPointer>
#include <QPromise>

#include "checkout/loyalty_capture.h"
#include "checkout/points_given.h"
#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/motion.h"
#include "design_system/texts.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;

QString loyalty_count(const cb::Translate& tr, const QString& mode, qint64 count) {
  const QString language = VeltoLocale::instance()->code();
  if (mode == QLatin1String("visits")) return counted_with(tr, language, QStringLiteral("loyalty.orders_count"), count);
  return counted_with(tr, language, QStringLiteral("loyalty.points_count"), count);
}

QString loyalty_progress(const cb::Translate& tr, const cb::LoyaltyMemberView& m) {
  const qint64 goal = m.next_reward_cost;
  // Without the test for a goal above 0, a programme with no goal would always read as earned. A
  // balance of 120 with a goal of 100 is earned; 40 gives "40 / 100".
  if (goal > 0 && m.balance >= goal) return tr(QStringLiteral("loyalty.reward_earned"));
  return ltr(QString::number(m.balance) + QStringLiteral(" / ") + QString::number(goal));
}

QString loyalty_award_headline_key(const cb::LoyaltyAwardOutcome& o) {
  if (o.queued) return QStringLiteral("loyalty.points_queued");
  if (o.already_awarded) return QStringLiteral("loyalty.already_collected");
  if (o.points_awarded != 0) return QStringLiteral("loyalty.points_added");
  return QStringLiteral("loyalty.no_points");
}

// Tests in the same order as loyalty_award_headline_key. Change both together, or icon and
// headline will disagree.
QString loyalty_award_icon(const cb::LoyaltyAwardOutcome& o) {
  if (o.queued) return QStringLiteral("icloud.and.arrow.up");
  if (o.already_awarded) return QStringLiteral("checkmark.seal");
  if (o.points_awarded != 0) return QStringLiteral("checkmark.circle.fill");
  return QStringLiteral("exclamationmark.circle");
}

QString loyalty_award_detail(const cb::Translate& tr, const cb::LoyaltyAwardOutcome& o) {
  // The missing member decides here, not `queued`.
  if (!o.member) return tr(QStringLiteral("loyalty.queued_hint"));
  const cb::LoyaltyMemberView& m = *o.member;
  // The name and the figures in isolates: an Arabic detail reads right to left from the unit's
  // word, a Latin name or the figures do not turn it round.
  return isolate(m.name) + QStringLiteral(" \u2014 ") + loyalty_count(tr, m.mode, m.balance) + QStringLiteral(" \u00b7 ") +
         loyalty_progress(tr, m);
}

LoyaltyAwardSheet::LoyaltyAwardSheet(cb::CoreHandle core, Sale sale, QObject* parent)
    : QObject(parent), core_(std::move(core)), sale_(std::move(sale)) {}

void LoyaltyAwardSheet::set_points_given(PointsGiven* given) { given_ = given; }

QString LoyaltyAwardSheet::face() const {
  if (outcome_) return QStringLiteral("result");
  // A new try clears `error_`, so a sale with a known member shows "waiting" again while a scanned
  // card is being awarded.
  if (sale_.member_id && !error_) return QStringLiteral("waiting");
  return QStringLiteral("input");
}

QString LoyaltyAwardSheet::detail() const {
  if (!outcome_) return QString();
  return loyalty_award_detail([](const QString& key) { return Texts::instance()->tr(key); }, *outcome_);
}

void LoyaltyAwardSheet::begin() {
  // Latched even without a known member, so a repeated call never sends a second award.
  if (begun_) return;
  begun_ = true;
  if (sale_.member_id) award(std::nullopt, std::nullopt);
}

void LoyaltyAwardSheet::bindCapture(LoyaltyCaptureController* capture, QObject* timers) {
  if (!capture) return;
  capture->set_core(core_);
  // A null or foreign object fails the cast, and the capture keeps the timers it has.
  if (auto* t = qobject_cast<frame::TimerSource*>(timers)) capture->set_timers(t);
  QPointer<LoyaltyAwardSheet> self(this);
  // The capture may outlive the sheet, so the resolver holds a guarded pointer and answers false
  // once the sheet is gone.
  capture->set_resolver([self](const std::optional<QString>& token, const std::optional<QString>& phone) {
    return self ? self->award(token, phone) : QtFuture::makeReadyFuture(false);
  });
  connect(this, &LoyaltyAwardSheet::changed, capture, [capture, this] { capture->set_busy(busy_); });
}

QFuture<bool> LoyaltyAwardSheet::award(const std::optional<QString>& token, const std::optional<QString>& phone) {
  // A call during a running award is turned away at once and leaves the state untouched.
  if (busy_) return QtFuture::makeReadyFuture(false);
  busy_ = true;
  error_.reset();
  emit changed();
  // A scanned card or typed phone takes the place of the known member, so the staff can award
  // someone else after a failure.
  const std::optional<QString> known = !token && !phone ? sale_.member_id : std::nullopt;
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> out = promise->future();
  QPointer<LoyaltyAwardSheet> self(this);
  frame::when(api::loyalty_award(core_, sale_.order_id, sale_.local_order_id, sale_.sold_at, token, phone, known),
              [self, promise](const cb::Reply<cb::LoyaltyAwardOutcome>& reply) {
        bool done = false;
        // The promise is finished below even when the sheet is gone, so whoever waits on the
        // future still gets an answer.
        if (self) {
          if (reply.ok()) {
            self->outcome_ = reply.value();
            const cb::LoyaltyAwardOutcome& o = *self->outcome_;
            // An award that gave no points is not marked, so the sale can still be offered; the
            // future yields true all the same.
            if (self->given_ && (o.queued || o.already_awarded || o.points_awarded != 0)) self->given_->mark(self->sale_);
            Haptics::instance()->impact();
            done = true;
          } else {
            const cb::VeltoError* e = reply.error();
            self->error_ = e ? cb::UiText::of_error(*e) : cb::UiText::of_key(QStringLiteral("err.generic"));
          }
          // Cleared before `changed`, because the listener set in bindCapture copies `busy_` into
          // the capture at that signal.
          self->busy_ = false;
          emit self->changed();
        }
        promise->addResult(done);
        promise->finish();
      });
  return out;
}

PointsGiven* PointsGiven::of(frame::SharedState& shared) {
  const QString name = QStringLiteral("points-given");
  if (auto* found = shared.findChild<PointsGiven*>(name, Qt::FindDirectChildrenOnly)) return found;
  auto* made = new PointsGiven(&shared);
  // The name is what the next call finds; without it each caller would get a separate, empty
  // record.
  made->setObjectName(name);
  return made;
}

void PointsGiven::mark(const LoyaltyAwardSheet::Sale& sale) {
  const qsizetype before = ids_.size();
  for (const auto& id : {sale.order_id, sale.local_order_id, ref_key(sale.order_ref)}) {
    if (id && !id->isEmpty()) ids_.insert(*id);
  }
  // The set ignores ids it already holds, so marking a sale twice emits nothing the second time.
  if (ids_.size() != before) emit changed();
}

std::optional<QString> PointsGiven::ref_key(const std::optional<QString>& order_ref) {
  if (!order_ref || order_ref->isEmpty()) return std::nullopt;
  // The prefix keeps a reference from matching an id with the same text: "A7" is stored as
  // "ref:A7".
  return QStringLiteral("ref:") + *order_ref;
}

bool PointsGiven::given(const std::optional<QString>& id, const std::optional<QString>& other) const {
  return (id && ids_.contains(*id)) || (other && ids_.contains(*other));
}

}  // namespace velto::ui::checkout
