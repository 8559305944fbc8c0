// The sheet that finds or creates the customer of a sale; reusable by the later screens (the order
// screen's customer row and the history's sale panel hand it their own pick handler). The card that
// shows one customer is `customer_card_sheet.h`, the look-up of an order's customer
// `linked_customer_notifier.h`.
//
// CustomerSheet (search view, then the create form, one way):
//   - every change of the search text asks `search_customers` with the text as typed; the rows are
//     the first 8 answered, in the core's order. A failure shows its text, the rows stay; a later
//     search does not clear it, opening the form does.
//   - opening the form seeds it from the search text, trimmed: at least 3 ASCII digits making up at
//     least half of it go to the phone, anything else to the name (`seeds_phone`).
//   - saving: `create_customer` with the name as typed and the phone trimmed (none when empty); the
//     created customer is picked, a refusal shows its text and the form stays filled.
//   - a pick goes to the handler when one is set, else to the charge sheet's `attachCustomer`; then
//     `closeRequested`.
// GUI thread only.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

#include "checkout/customer_rows.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"

namespace velto::ui::checkout {

class ChargeSheet;

// At most this many matches are listed.
inline constexpr int kCustomerRows = 8;
// The create form's seed goes to the phone field (else to the name field).
bool seeds_phone(const QString& trimmed);
// The phone a tile or the card shows: the phone, else the core's shortened form, else none.
std::optional<QString> shown_phone(const core_bridge::CustomerView& customer);

class CustomerSheet : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state the sheet reaches the core through; set by the host.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY changed)
  // Where a pick goes without a handler.
  Q_PROPERTY(velto::ui::checkout::ChargeSheet* charge READ charge WRITE set_charge NOTIFY changed)
  // Called with the picked customerView instead of the charge sheet's attach.
  Q_PROPERTY(QJSValue pickHandler READ on_picked WRITE set_on_picked NOTIFY changed)
  // The matches of the last search as list rows (fields above); the same model for the sheet's life.
  Q_PROPERTY(velto::ui::checkout::CustomerRows* results READ results CONSTANT)
  // The search text as last typed, or the opening seed trimmed; "" at first.
  Q_PROPERTY(QString query READ query NOTIFY changed)
  // True once the create form is open; the sheet never goes back to the search.
  Q_PROPERTY(bool creating READ creating NOTIFY changed)
  // The create form's name to start with: the search text when it is no phone; "" otherwise.
  Q_PROPERTY(QString seedName READ seed_name NOTIFY changed)
  // The create form's phone to start with: the search text when it reads as one; "" otherwise.
  Q_PROPERTY(QString seedPhone READ seed_phone NOTIFY changed)
  // True when the signed-in user may create customers ("customers.create").
  Q_PROPERTY(bool canCreate READ can_create NOTIFY changed)
  // A UiText, or undefined.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
 public:
  explicit CustomerSheet(QObject* parent = nullptr);
  explicit CustomerSheet(core_bridge::CoreHandle core, QObject* parent = nullptr);

  // The sheet's start: the seed, trimmed, searched at once.
  Q_INVOKABLE void begin(const QString& seed);
  Q_INVOKABLE void search(const QString& text);
  Q_INVOKABLE void openCreate();
  Q_INVOKABLE void save(const QString& name, const QString& phone);
  Q_INVOKABLE void pick(int row);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  ChargeSheet* charge() const;
  void set_charge(ChargeSheet* charge);
  QJSValue on_picked() const { return on_picked_; }
  void set_on_picked(const QJSValue& handler);
  // The C++ callers' handler (QML's `pickHandler` is used when this is unset).
  void set_pick_handler(std::function<void(const core_bridge::CustomerView&)> handler) { handler_ = std::move(handler); }
  CustomerRows* results() const { return rows_; }
  const QString& query() const { return query_; }
  bool creating() const { return creating_; }
  const QString& seed_name() const { return seed_name_; }
  const QString& seed_phone() const { return seed_phone_; }
  bool can_create() const;
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

 signals:
  void changed();
  // A pick was made: the sheet closes with no result.
  void closeRequested();

 private:
  core_bridge::CoreHandle core() const;
  void picked(const core_bridge::CustomerView& customer);

  QPointer<frame::SharedState> shared_;
  core_bridge::CoreHandle core_;
  QPointer<ChargeSheet> charge_;
  QJSValue on_picked_;
  std::function<void(const core_bridge::CustomerView&)> handler_;
  CustomerRows* rows_;
  QString query_, seed_name_, seed_phone_;
  bool creating_ = false;
  std::optional<core_bridge::UiText> error_;
};

}  // namespace velto::ui::checkout
