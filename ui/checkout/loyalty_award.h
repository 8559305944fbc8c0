// Points for a finished sale: the award sheet's model (opened from the done card's "Add points"
// and from the order history) and the wording of an award and a member.
//
// Faces: "waiting" (a member known for the sale, awarding at once, no input), "input" (a card or a
// phone, through a LoyaltyCaptureController), "result" (the outcome). A failed award returns to "input" with
// its error; the staff member can scan or type instead. GUI thread only.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"

// The capture `bindCapture` takes, for its own meta-object (ui/CMakeLists.txt).
#ifdef VELTO_OWN_CHECKOUT
Q_MOC_INCLUDE("loyalty_capture.h")
#endif

namespace velto::ui::checkout {

class LoyaltyCaptureController;

// A count in the programme's unit with its plural form ("loyalty.orders_count" for a visits
// programme, else "loyalty.points_count"): "1 point", "120 points" (Arabic "120 نقطة"), the count
// left to right.
QString loyalty_count(const core_bridge::Translate& tr, const QString& mode, qint64 count);
// "Reward earned" once the goal is reached, else "<balance> / <goal>" (left to right).
QString loyalty_progress(const core_bridge::Translate& tr, const core_bridge::LoyaltyMemberView& member);
// The headline's key, in this order: queued, already collected, points added, no points.
QString loyalty_award_headline_key(const core_bridge::LoyaltyAwardOutcome& outcome);
// The icon of that headline.
QString loyalty_award_icon(const core_bridge::LoyaltyAwardOutcome& outcome);
// The offline hint without a member; else "<name> — <balance with its unit> · <progress>", the
// name in a first-strong isolate and the balance left to right.
QString loyalty_award_detail(const core_bridge::Translate& tr, const core_bridge::LoyaltyAwardOutcome& outcome);

class PointsGiven;

class LoyaltyAwardSheet : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the done card or the order history")
  // The face shown: "waiting" (awarding a known member), "input" (scan or phone) or "result".
  Q_PROPERTY(QString face READ face NOTIFY changed)
  // True while an award is with the core; input is ignored meanwhile.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // Why the last award failed (a UiText), shown on the input face; undefined otherwise.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
  // The result's catalog key (queued, already collected, added, no points); "" before a result.
  Q_PROPERTY(QString headlineKey READ headline_key NOTIFY changed)
  // The result headline's icon name; "" before a result.
  Q_PROPERTY(QString icon READ icon NOTIFY changed)
  // The result's member line ("<name> — <balance> · <progress>", else the offline hint); "" before.
  Q_PROPERTY(QString detail READ detail NOTIFY changed)

 public:
  struct Sale {
    QString sold_at;  // RFC 3339
    std::optional<QString> order_id, local_order_id, member_id;
    // The order's reference: the sale is known by it once the service has it under its own id.
    std::optional<QString> order_ref;
  };
  LoyaltyAwardSheet(core_bridge::CoreHandle core, Sale sale, QObject* parent = nullptr);
  // Where an award that went on (added, queued, or collected before) is noted for the sale.
  void set_points_given(PointsGiven* given);

  // Right after the sheet's first frame: the award for a known member, without input.
  Q_INVOKABLE void begin();
  // The capture of the input face hands its card or phone here.
  Q_INVOKABLE void bindCapture(velto::ui::checkout::LoyaltyCaptureController* capture, QObject* timers = nullptr);
  QFuture<bool> award(const std::optional<QString>& token, const std::optional<QString>& phone);

  QString face() const;
  bool busy() const { return busy_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  const std::optional<core_bridge::LoyaltyAwardOutcome>& outcome() const { return outcome_; }
  QString headline_key() const { return outcome_ ? loyalty_award_headline_key(*outcome_) : QString(); }
  QString icon() const { return outcome_ ? loyalty_award_icon(*outcome_) : QString(); }
  QString detail() const;

 signals:
  void changed();

 private:
  core_bridge::CoreHandle core_;
  Sale sale_;
  bool busy_ = false, begun_ = false;
  std::optional<core_bridge::UiText> error_;
  std::optional<core_bridge::LoyaltyAwardOutcome> outcome_;
  QPointer<PointsGiven> given_;
};

}  // namespace velto::ui::checkout
