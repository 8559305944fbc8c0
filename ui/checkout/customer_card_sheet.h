// One customer's card, as the customer sheet, the order screen and the sale panel open it:
// `customer_addresses` once, only when `can("customers.addresses.view")` and the customer is on the
// server (a pending one has none to ask for); offline and network failures show
// "customers.addresses_offline", another refusal its text, anything else
// "customers.addresses_failed". An answer after the card is gone is dropped. GUI thread only.
#pragma once

#include <QList>
#include <QString>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"

namespace velto::ui::checkout {

class ChargeSheet;

// The customer as handed, and the saved addresses when they may be seen.
class CustomerCardSheet : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state the card reaches the core through; set by the host.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY changed)
  // The customer shown (a customerView), as the caller hands it; undefined until set.
  Q_PROPERTY(QVariant customer READ customer WRITE set_customer NOTIFY changed)
  // Where the core comes from without a shared state.
  Q_PROPERTY(velto::ui::checkout::ChargeSheet* charge READ charge WRITE set_charge NOTIFY changed)
  // The phone the card shows: the customer's phone, else the core's shortened form; "" if neither.
  Q_PROPERTY(QString phone READ phone NOTIFY changed)
  // True when the user may see saved addresses ("customers.addresses.view").
  Q_PROPERTY(bool showAddresses READ show_addresses NOTIFY changed)
  // True while the customer's saved addresses are being read.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // {label, address, detail, orderCount}, in the order received.
  Q_PROPERTY(QVariantList addresses READ addresses NOTIFY changed)
  // Why the saved addresses could not be read (a UiText); undefined otherwise.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
 public:
  explicit CustomerCardSheet(QObject* parent = nullptr);
  CustomerCardSheet(core_bridge::CoreHandle core, core_bridge::CustomerView customer, QObject* parent = nullptr);
  ~CustomerCardSheet() override;

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QVariant customer() const { return customer_ ? QVariant::fromValue(*customer_) : QVariant(); }
  void set_customer(const QVariant& customer);
  ChargeSheet* charge() const;
  void set_charge(ChargeSheet* charge);
  QString phone() const;
  bool show_addresses() const { return show_addresses_; }
  bool loading() const { return loading_; }
  QVariantList addresses() const;
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

 signals:
  void changed();

 private:
  core_bridge::CoreHandle core() const;
  void begin();

  QPointer<frame::SharedState> shared_;
  QPointer<ChargeSheet> charge_;
  core_bridge::CoreHandle core_;
  std::optional<core_bridge::CustomerView> customer_;
  bool started_ = false, show_addresses_ = false, loading_ = false;
  QList<core_bridge::CustomerAddressView> addresses_;
  std::optional<core_bridge::UiText> error_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velto::ui::checkout
