// The sales of a scope whose points went on (by order id, local order id and order reference):
// "Add points" is offered for them no more. A sale charged here is listed in Orders under the
// service's id once it has reached the service, and its reference names it in both places. One per
// shared state (`of`).
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

#include "core_bridge/gen/records.h"
#include "frame/providers.h"
#include "loyalty_award.h"

namespace velto::ui::checkout {

class PointsGiven : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  static PointsGiven* of(frame::SharedState& shared);
  void mark(const LoyaltyAwardSheet::Sale& sale);
  // Whether either id (those present) names a sale whose points went on.
  bool given(const std::optional<QString>& id, const std::optional<QString>& other = std::nullopt) const;
  // The key of an order reference among the ids (none for none or an empty one).
  static std::optional<QString> ref_key(const std::optional<QString>& order_ref);

 signals:
  void changed();

 private:
  QSet<QString> ids_;
};

}  // namespace velto::ui::checkout
