/*
 * Runs the search for a sale's customer, the form that creates one, and the list model that shows
 * the matches. begin() and search() ask the core and hand the first rows to CustomerRows; from
 * there either pick() takes a row or openCreate() and save() make a new customer. Both ways end in
 * picked(), which passes the customer to one receiver and asks the sheet to close. Core calls here
 * return their result directly, and a failure is kept in error_ for the view.
 */
#include "checkout/customer_sheet.h"

#include <QJSEngine>
#include <QtQml/qqmlengine.h>

#include <algorithm>

#include "checkout/charge_sheet.h"
#include "checkout/customer_rows.h"
#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;

bool seeds_phone(const QString& trimmed) {
  qsizetype digits = 0;
  for (const QChar c : trimmed) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++digits;
  }
  // "0100 555" has 7 digits in 8 characters, and 14 >= 8, so it reads as a phone. "Ali 123" has 3
  // in 7, and 6 < 7, so it is a name. Spaces count towards the length.
  return digits >= 3 && digits * 2 >= trimmed.size();
}

std::optional<QString> shown_phone(const cb::CustomerView& customer) {
  // An empty string counts as no phone, so the shortened form still gets its turn.
  if (customer.phone && !customer.phone->isEmpty()) return customer.phone;
  if (customer.phone_hint && !customer.phone_hint->isEmpty()) return customer.phone_hint;
  return std::nullopt;
}

QVariant CustomerRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const cb::CustomerView& c = rows_[index.row()];
  switch (role) {
    case IdRole: return c.id;
    case NameRole: return c.name;
    case PhoneRole: return shown_phone(c).value_or(QString());
    case BalanceLabelRole: return c.balance_label.value_or(QString());
    case PendingRole: return c.pending;
    case MemberRole: return c.is_member;
    case CustomerRole: return QVariant::fromValue(c);
    default: return {};
  }
}

QHash<int, QByteArray> CustomerRows::roleNames() const {
  return {{IdRole, "id"},           {NameRole, "name"},       {PhoneRole, "phone"},      {BalanceLabelRole, "balanceLabel"},
          {PendingRole, "pending"}, {MemberRole, "isMember"}, {CustomerRole, "customer"}};
}

// Row by row: a key that brings other customers changes the tiles in place (they are remade
// only when their number changes), as a search's rows have no identity worth keeping in view.
void CustomerRows::apply(const QList<cb::CustomerView>& next) {
  const qsizetype before = rows_.size();
  // Going from 8 rows to 3 compares rows 0 to 2 in place and then removes 3 to 7; going from 3 to
  // 5 inserts 3 to 4. The model's ranges include their last row, hence the - 1.
  const qsizetype kept = std::min(before, next.size());
  for (qsizetype i = 0; i < kept; ++i) {
    if (rows_[i] == next[i]) continue;
    rows_[i] = next[i];
    emit dataChanged(index(int(i)), index(int(i)));
  }
  if (next.size() > before) {
    // Views rely on the count changing between the begin and end calls, so rows_ is resized only
    // there.
    beginInsertRows({}, int(before), int(next.size()) - 1);
    rows_.append(next.mid(before));
    endInsertRows();
  } else if (next.size() < before) {
    beginRemoveRows({}, int(next.size()), int(before) - 1);
    rows_.resize(next.size());
    endRemoveRows();
  }
  if (rows_.size() != before) emit countChanged();
}

CustomerSheet::CustomerSheet(QObject* parent) : QObject(parent), rows_(new CustomerRows(this)) {}
CustomerSheet::CustomerSheet(cb::CoreHandle core, QObject* parent)
    : QObject(parent), core_(std::move(core)), rows_(new CustomerRows(this)) {}

void CustomerSheet::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit changed();
}
ChargeSheet* CustomerSheet::charge() const { return charge_; }

void CustomerSheet::set_charge(ChargeSheet* charge) {
  if (charge_ == charge) return;
  charge_ = charge;
  emit changed();
}
void CustomerSheet::set_on_picked(const QJSValue& handler) {
  on_picked_ = handler;
  emit changed();
}

cb::CoreHandle CustomerSheet::core() const {
  if (shared_ && shared_->core().valid()) return shared_->core();
  if (core_.valid() || !charge_ || !charge_->model()) return core_;
  return charge_->model()->core();
}

bool CustomerSheet::can_create() const {
  const auto r = api::can(core(), QStringLiteral("customers.create"));
  return r.ok() && r.value();
}

void CustomerSheet::begin(const QString& seed) { search(seed.trimmed()); }

void CustomerSheet::search(const QString& text) {
  query_ = text;
  const auto r = api::search_customers(core(), text);
  if (r.ok()) {
    rows_->apply(r.value().mid(0, kCustomerRows));
  } else if (const cb::VeltoError* e = r.error()) {
    error_ = cb::UiText::of_error(*e);
  } else {
    error_ = cb::UiText::of_key(QStringLiteral("err.generic"));
  }
  emit changed();
}

void CustomerSheet::openCreate() {
  if (creating_) return;
  creating_ = true;
  error_.reset();
  const QString seed = query_.trimmed();
  (seeds_phone(seed) ? seed_phone_ : seed_name_) = seed;
  emit changed();
}

void CustomerSheet::save(const QString& name, const QString& phone) {
  const QString trimmed = phone.trimmed();
  const auto r = api::create_customer(core(), name, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
  if (!r.ok()) {
    const cb::VeltoError* e = r.error();
    error_ = e != nullptr ? cb::UiText::of_error(*e) : cb::UiText::of_key(QStringLiteral("err.generic"));
    emit changed();
    return;
  }
  picked(r.value());
}

void CustomerSheet::pick(int row) {
  // The row comes from QML and may no longer exist after a newer search, so one out of range is
  // ignored.
  if (row < 0 || row >= rows_->rows().size()) return;
  picked(rows_->rows()[row]);
}

void CustomerSheet::picked(const cb::CustomerView& customer) {
  // Just one receiver gets the customer: the C++ handler first, then QML's, then the charge sheet.
  // closeRequested comes last, after the receiver has returned.
  if (handler_) {
    handler_(customer);
  } else if (on_picked_.isCallable()) {
    // An object that belongs to no QML engine gives null here; the handler is then called with
    // undefined.
    QJSEngine* engine = qjsEngine(this);
    on_picked_.call({engine != nullptr ? engine->toScriptValue(customer) : QJSValue()});
  } else if (charge_) {
    charge_->attach_customer(customer);
  }
  emit closeRequested();
}

}  // namespace velto::ui::checkout
