// Cash paid into or out of the open till's drawer, and the till's cash movements: one model per
// till tab, shared by the drawer home's short ledger and the cash page, so an entry left half
// typed on the page is still there when the page opens again.
//
// | record() with                     | the call                                                       |
// |-----------------------------------|----------------------------------------------------------------|
// | a pay-in                          | record_cash_movement(+amount, trimmed note, "pay_in", none)    |
// | a pay-out                         | record_cash_movement(-amount, trimmed note, "pay_out", none)   |
// | a pay-out advanced to a person    | record_expense_advance(+amount, trimmed note, person id) only  |
// | no amount, a blank note, or busy  | none                                                           |
// Recorded: the list read again first, then the entry cleared (the direction stays), the shell
// re-read and the drawer tick bumped. Refused: the core's words ("err.generic" for any other
// failure), the entry kept as typed; refused for want of an open till (closed meanwhile, from
// another device), the shell reconciles the till too, so the tab follows it. `tillGone` (the till
// tab, its pages gone with the till closed under them) says "till.closed_elsewhere" in a toast.
//
// The rows carry their texts, made when the list changes (never in a binding): the title by kind
// and sign with the trimmed note, the person and the stamp, the signed amount.
//
// Guarantees: an answer after the model is gone changes nothing. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "till/cash_rows.h"
#include "till/till_shell.h"

namespace velto::ui::till {

// The key of a movement's title: by its kind, else by its sign.
QString cash_movement_title_key(const QString& kind, qint64 amount_minor);
// The title: the kind's text, then " · " and the trimmed note when there is one.
QString cash_movement_title(const core_bridge::Translate& tr, const core_bridge::LedgerCashMovementView& movement);

class CashMovementsNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state: its core, and the drawer tick bumped after a record.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The shell (a TillShell), re-read after a record.
  Q_PROPERTY(QObject* shell READ shell WRITE set_shell NOTIFY sharedChanged)
  // The till's cash movements as rows with their texts, in the core's order.
  Q_PROPERTY(velto::ui::till::CashRows* movements READ movements CONSTANT)
  // The movements are being read.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // Why the movements could not be read, as a UiText; undefined after a good read.
  Q_PROPERTY(QVariant loadError READ load_error_value NOTIFY changed)
  // The entry pays cash in; false (unless set) pays it out. Paying in drops an advance.
  Q_PROPERTY(bool isIn READ is_in WRITE set_direction NOTIFY changed)
  // The entry's amount in minor units, without a sign; 0 until typed.
  Q_PROPERTY(qint64 amountMinor READ amount_minor WRITE set_amount NOTIFY changed)
  // The entry's note as typed; it must not be blank to record.
  Q_PROPERTY(QString note READ note WRITE set_note NOTIFY changed)
  // The id of the person a pay-out is advanced to; "" for a plain pay-out.
  Q_PROPERTY(QString advanceTo READ advance_to NOTIFY changed)
  // That person's name as picked; "" for a plain pay-out.
  Q_PROPERTY(QString advanceToName READ advance_to_name NOTIFY changed)
  // A record is in flight.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // Why the last record was refused or failed, as a UiText; undefined when none.
  Q_PROPERTY(QVariant error READ error_value NOTIFY changed)
  // An amount above 0 and a note are typed, and nothing is in flight.
  Q_PROPERTY(bool canRecord READ can_record NOTIFY changed)
  // The ledger's header: the net sum signed ("+", U+2212) and whether it is below zero.
  Q_PROPERTY(QString net READ net NOTIFY changed)
  // The net sum is below zero.
  Q_PROPERTY(bool netNegative READ net_negative NOTIFY changed)
  // The pay-out's confirmation title, the amount formatted without a sign.
  Q_PROPERTY(QString confirmTitle READ confirm_title NOTIFY changed)

 public:
  explicit CashMovementsNotifier(QObject* parent = nullptr);
  CashMovementsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell,
                     QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QObject* shell() const { return shell_; }
  void set_shell(QObject* shell) {
    shell_ = shell;
    emit sharedChanged();
  }
  CashRows* movements() const { return rows_; }
  bool loading() const { return loading_; }
  QVariant load_error_value() const { return load_error_ ? QVariant::fromValue(*load_error_) : QVariant(); }
  bool is_in() const { return is_in_; }
  QString kind() const { return is_in_ ? QStringLiteral("pay_in") : QStringLiteral("pay_out"); }
  qint64 amount_minor() const { return amount_; }
  QString note() const { return note_; }
  QString advance_to() const { return advance_to_.value_or(QString()); }
  QString advance_to_name() const { return advance_to_name_.value_or(QString()); }
  bool busy() const { return busy_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant error_value() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  bool can_record() const { return amount_ > 0 && !note_.trimmed().isEmpty() && !busy_; }
  qint64 net_minor() const;
  QString net() const;
  bool net_negative() const { return net_minor() < 0; }
  QString confirm_title() const;

  Q_INVOKABLE void load();
  Q_INVOKABLE void set_direction(bool in);
  Q_INVOKABLE void set_amount(qint64 minor);
  Q_INVOKABLE void set_note(const QString& note);
  // None and none clear the advance.
  Q_INVOKABLE void setAdvanceTo(const QString& id, const QString& name);
  void fail(core_bridge::UiText error);
  // Records the entry; `done(true)` once recorded and the list read again.
  void record(std::function<void(bool)> done);
  Q_INVOKABLE void record() { record({}); }
  // The branch's people for the advance sheet (a failure shows in the panel): `peopleRead`.
  Q_INVOKABLE void readPeople();
  // The till went while the cash page stood over it (force-closed from another device): said.
  Q_INVOKABLE void tillGone();
  // How many of `count` rows a ledger limited to `limit` shows (0: no limit), and whether it links
  // to all of them.
  Q_INVOKABLE static int shownRows(int count, int limit) { return limit > 0 && limit < count ? limit : count; }
  Q_INVOKABLE static bool seeAll(int count, int limit) { return limit > 0 && limit < count; }

 signals:
  void changed();
  void sharedChanged();
  void recorded(bool ok);
  // Each person as {id, name}, in the core's order.
  void peopleRead(const QVariantList& people);

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  QString tr(const QString& key) const;
  QString currency() const;
  QString money(qint64 minor, bool plus) const;
  void load(std::function<void()> then);
  void set_rows(const QList<core_bridge::LedgerCashMovementView>& movements);

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QPointer<QObject> shell_;
  CashRows* rows_;
  // What the last read gave, to word its rows again in another language.
  std::optional<QList<core_bridge::LedgerCashMovementView>> read_;
  bool loading_ = false;
  std::optional<core_bridge::UiText> load_error_;
  bool is_in_ = false;
  qint64 amount_ = 0;
  QString note_;
  std::optional<QString> advance_to_;
  std::optional<QString> advance_to_name_;
  bool busy_ = false;
  std::optional<core_bridge::UiText> error_;
  quint64 loads_ = 0;
};

}  // namespace velto::ui::till
