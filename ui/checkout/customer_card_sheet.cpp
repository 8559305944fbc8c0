/*
 * Holds one customer and reads that customer's saved addresses from the core at most once, for QML
 * to show. The core and the customer may arrive in either order, so the setters and the
 * constructor that takes both call begin(), which does nothing until both are there. The
 * permission check is answered on the spot; the addresses come through a callback that fills
 * addresses_ or error_ and then emits changed(), the notify signal all the properties share.
 */
#include "checkout/customer_card_sheet.h"

#include <utility>

#include "checkout/charge_sheet.h"
#include "checkout/customer_sheet.h"
#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;

CustomerCardSheet::CustomerCardSheet(QObject* parent) : QObject(parent) {}
CustomerCardSheet::CustomerCardSheet(cb::CoreHandle core, cb::CustomerView customer, QObject* parent)
    : QObject(parent), core_(std::move(core)), customer_(std::move(customer)) {
  begin();
}
CustomerCardSheet::~CustomerCardSheet() { *alive_ = false; }

void CustomerCardSheet::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  begin();
  emit changed();
}

cb::CoreHandle CustomerCardSheet::core() const {
  // A valid core from the shared state wins over the one handed in, and the charge sheet's model
  // is asked last. With none of them the result is an invalid core_, so begin() tests valid().
  if (shared_ && shared_->core().valid()) return shared_->core();
  if (core_.valid() || !charge_ || !charge_->model()) return core_;
  return charge_->model()->core();
}

ChargeSheet* CustomerCardSheet::charge() const { return charge_; }

QString CustomerCardSheet::phone() const {
  return customer_ ? shown_phone(*customer_).value_or(QString()) : QString();
}

void CustomerCardSheet::set_charge(ChargeSheet* charge) {
  if (charge_ == charge) return;
  charge_ = charge;
  begin();
  emit changed();
}

void CustomerCardSheet::set_customer(const QVariant& customer) {
  if (!customer.canConvert<cb::CustomerView>()) return;
  customer_ = customer.value<cb::CustomerView>();
  begin();
  emit changed();
}

// Once, when both the core and the customer are there.
void CustomerCardSheet::begin() {
  if (started_ || !customer_ || !core().valid()) return;
  started_ = true;
  const auto allowed = api::can(core(), QStringLiteral("customers.addresses.view"));
  show_addresses_ = allowed.ok() && allowed.value();
  if (!show_addresses_ || customer_->pending) return;
  loading_ = true;
  // The callback keeps its own share of the flag. The destructor sets it false, so a late answer
  // returns before it touches a member.
  auto alive = alive_;
  QPointer<CustomerCardSheet> self(this);
  frame::when(api::customer_addresses(core(), customer_->id),
              [alive, self](const cb::Reply<QList<cb::CustomerAddressView>>& reply) {
        if (!*alive || !self) return;
        self->loading_ = false;
        if (reply.ok()) {
          self->addresses_ = reply.value();
        } else {
          const cb::VeltoError* e = reply.error();
          using Kind = cb::VeltoError::Kind;
          // A failed reply may carry no error, so null is tested before kind is read.
          if (e == nullptr) {
            self->error_ = cb::UiText::of_key(QStringLiteral("customers.addresses_failed"));
          } else if (e->kind == Kind::Offline || e->kind == Kind::Transient) {
            self->error_ = cb::UiText::of_key(QStringLiteral("customers.addresses_offline"));
          } else {
            self->error_ = cb::UiText::of_error(*e);
          }
        }
        emit self->changed();
      });
}

QVariantList CustomerCardSheet::addresses() const {
  QVariantList out;
  for (const cb::CustomerAddressView& a : addresses_) {
    out.append(QVariantMap{{QStringLiteral("label"), a.label.value_or(QString())},
                           {QStringLiteral("address"), a.text},
                           {QStringLiteral("detail"), a.notes.value_or(QString())},
                           {QStringLiteral("orderCount"), a.use_count}});
  }
  return out;
}

}  // namespace velto::ui::checkout
