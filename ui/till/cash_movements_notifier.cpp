/*
 * Keeps the list of a till's cash movements and records new ones through the core's asynchronous
 * calls. A read passes from load() to set_rows(), which words each movement in the language in
 * force, and on to CashRows, which merges the result into the model. record() sends the entry,
 * reloads the list, and only after that read answers empties the entry and tells the shell and the
 * shared drawer tick. A failed read is held in load_error_, a failed recording in error_, so one
 * does not overwrite the other.
 */
#include "till/cash_movements_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "frame/timer_source.h"
#include "frame/calls.h"
#include "frame/say.h"
#include "till/cash_rows.h"
#include "till/till_notifier.h"

namespace velto::ui::till {

using frame::finish;

namespace api = core_bridge::api;
using core_bridge::CashMovementView;
using core_bridge::LedgerCashMovementView;
using core_bridge::Reply;
using core_bridge::UiText;

// A known kind decides before the sign does: a correction of -500 is still titled as a correction.
// Only a kind not named here falls back to the sign, where -500 reads as a pay-out and 0 as a
// pay-in.
QString cash_movement_title_key(const QString& kind, qint64 amount_minor) {
  if (kind == QLatin1String("safe_drop")) return QStringLiteral("cash.kind.safe_drop");
  if (kind == QLatin1String("correction")) return QStringLiteral("cash.kind.correction");
  if (kind == QLatin1String("pay_in")) return QStringLiteral("cash.pay_in");
  if (kind == QLatin1String("pay_out")) return QStringLiteral("cash.pay_out");
  return amount_minor < 0 ? QStringLiteral("cash.pay_out") : QStringLiteral("cash.pay_in");
}

// The note is trimmed first, so one of spaces only gives the bare kind without a dangling
// separator.
QString cash_movement_title(const core_bridge::Translate& tr, const LedgerCashMovementView& movement) {
  const QString kind = tr(cash_movement_title_key(movement.kind, movement.amount_minor));
  const QString note = movement.note.trimmed();
  return note.isEmpty() ? kind : kind + QStringLiteral(" \u00B7 ") + note;
}

// An invalid index or a row past the end gives an empty QVariant. The display role shares the
// title's answer.
QVariant CashRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const CashRow& r = rows_[index.row()];
  switch (role) {
    case IdRole: return r.movement.id;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case DetailRole: return r.detail;
    case AmountRole: return r.amount;
    case AmountMinorRole: return r.movement.amount_minor;
    default: return {};
  }
}

QHash<int, QByteArray> CashRows::roleNames() const {
  return {{IdRole, "movementId"}, {TitleRole, "title"}, {DetailRole, "detail"}, {AmountRole, "amount"},
          {AmountMinorRole, "amountMinor"}};
}

// Rows are matched by movement id. countChanged follows the size alone: one movement replaced by
// another changes the rows without emitting it.
void CashRows::apply(const QList<CashRow>& next) {
  const qsizetype before = rows_.size();
  apply_keyed(rows_, next, [](const CashRow& r) { return r.movement.id; });
  if (rows_.size() != before) emit countChanged();
}

CashMovementsNotifier::CashMovementsNotifier(QObject* parent) : QObject(parent), rows_(new CashRows(this)) {
  // The rows' titles, times and amounts and the net are worded by the core in the language in
  // force: a language change words them again from what the last read gave.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    // Until a read has succeeded there is nothing to word again.
    if (!read_) return;
    set_rows(*read_);
    emit changed();
  });
}

CashMovementsNotifier::CashMovementsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell,
                                       QObject* parent)
    : CashMovementsNotifier(parent) {
  core_ = std::move(core);
  shell_ = shell;
  shared_ = shared;
  frame::defer(this, [this] { load(); });
}

// Setting the same state again starts no second load; a null one is stored and announced but loads
// nothing.
void CashMovementsNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit sharedChanged();
  if (shared_) frame::defer(this, [this] { load(); });
}

// When the core cannot answer, the key itself is shown instead of a blank.
QString CashMovementsNotifier::tr(const QString& key) const {
  const Reply<QString> r = api::tr(core(), key);
  return r.ok() ? r.value() : key;
}

QString CashMovementsNotifier::currency() const {
  const auto s = api::current_session(core());
  return s.ok() && s.value() ? s.value()->currency_code : QString();
}

// If formatting fails, the plain count of minor units stands in, so 1250 shows as "1250".
QString CashMovementsNotifier::money(qint64 minor, bool plus) const {
  const Reply<QString> r = api::format_money(core(), minor, currency(), plus);
  return r.ok() ? r.value() : QString::number(minor);
}

// Amounts carry their sign, so a plain sum is the net: 5000 in and -2000 out give 3000.
qint64 CashMovementsNotifier::net_minor() const {
  qint64 sum = 0;
  for (const CashRow& r : rows_->rows()) sum += r.movement.amount_minor;
  return sum;
}

// No rows give an empty text, while movements that cancel out still give a formatted zero.
QString CashMovementsNotifier::net() const { return rows_->rowCount() ? money(net_minor(), true) : QString(); }

QString CashMovementsNotifier::confirm_title() const {
  return tr(QStringLiteral("cash.confirm_pay_out")).replace(QLatin1String("{amount}"), money(amount_, false));
}

// The movements are kept unworded in read_ for a later language change. That path passes read_
// itself in, so the assignment must stay harmless when both are the same list.
void CashMovementsNotifier::set_rows(const QList<LedgerCashMovementView>& movements) {
  read_ = movements;
  const auto translate = [this](const QString& key) { return tr(key); };
  QList<CashRow> rows;
  rows.reserve(movements.size());
  for (const LedgerCashMovementView& m : movements) {
    const Reply<QString> stamp = api::format_stamp(core(), m.created_at);
    rows.append({m, cash_movement_title(translate, m),
                 line_of({isolate(m.moved_by_name), isolate(stamp.ok() ? stamp.value() : m.created_at)},
                         VeltoLocale::instance()->code()),
                 money(m.amount_minor, false)});
  }
  rows_->apply(rows);
}

void CashMovementsNotifier::load() { load({}); }

// Each load takes the next number. If load 2 starts before load 1 answers, answer 1 finds loads_
// at 2 and touches neither the rows nor loading_, which stays true until answer 2.
void CashMovementsNotifier::load(std::function<void()> then) {
  const quint64 read = ++loads_;
  loading_ = true;
  emit changed();
  frame::when(api::list_cash_movements(core()), this,
       [this, read, then = std::move(then)](Reply<QList<LedgerCashMovementView>> r) {
         // A later load's answer is the one that counts.
         if (read == loads_) {
           loading_ = false;
           if (r.ok()) {
             load_error_.reset();
             set_rows(r.value());
           } else {
             // The rows of the last good read stay in the list beside the error.
             load_error_ = failure_text(r);
           }
           emit changed();
         }
         // Runs after a failed or outdated read too: record() clears busy_ in this callback and
         // would otherwise stay busy.
         if (then) then();
       });
}

void CashMovementsNotifier::set_direction(bool in) {
  if (in == is_in_) return;
  is_in_ = in;
  // An advance exists only for money going out, so turning to pay-in forgets the person chosen;
  // turning back does not restore them.
  if (in) {
    advance_to_.reset();
    advance_to_name_.reset();
  }
  emit changed();
}

void CashMovementsNotifier::set_amount(qint64 minor) {
  if (minor == amount_) return;
  amount_ = minor;
  emit changed();
}

void CashMovementsNotifier::set_note(const QString& note) {
  if (note == note_) return;
  note_ = note;
  emit changed();
}

// An empty id clears the name as well, whatever name was passed.
void CashMovementsNotifier::setAdvanceTo(const QString& id, const QString& name) {
  advance_to_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  advance_to_name_ = id.isEmpty() ? std::nullopt : std::optional<QString>(name);
  emit changed();
}

void CashMovementsNotifier::fail(UiText error) {
  error_ = std::move(error);
  emit changed();
}

// Each outcome goes through the local finish, which calls done before it emits recorded.
void CashMovementsNotifier::record(std::function<void(bool)> done) {
  const auto finish = [this, done](bool ok) {
    if (done) done(ok);
    emit recorded(ok);
  };
  // An entry that cannot be recorded reports false without a call to the core and leaves error_ as
  // it was.
  if (!can_record()) return finish(false);
  busy_ = true;
  error_.reset();
  emit changed();
  const QString note = note_.trimmed();
  auto answered = [this, finish](Reply<CashMovementView> r) {
    // On failure the amount, note and person stay in place, so the entry can be sent again.
    if (!r.ok()) {
      busy_ = false;
      error_ = failure_text(r);
      emit changed();
      // No open till here any more (force-closed from another device): the shell hears of it.
      const core_bridge::VeltoError* e = r.error();
      auto* shell = dynamic_cast<TillShell*>(shell_.data());
      if (shell && e && e->kind == core_bridge::VeltoError::Kind::Validation && e->field == QLatin1String("till")) {
        (void)shell->reconcile_till();
      }
      return finish(false);
    }
    // The new movement is in the list before the entry empties.
    load([this, finish] {
      // busy_ has been held through both the recording and the reload. The movement is already
      // recorded here, so the entry empties and true is reported even if the reload failed.
      busy_ = false;
      amount_ = 0;
      note_.clear();
      advance_to_.reset();
      advance_to_name_.reset();
      emit changed();
      if (auto* shell = dynamic_cast<TillShell*>(shell_.data())) shell->refresh();
      if (shared_) shared_->ticks()->drawer()->bump();
      finish(true);
    });
  };
  // An advance needs both the outgoing direction and a chosen person, and passes its amount
  // unsigned.
  if (!is_in_ && advance_to_) {
    frame::when(api::record_expense_advance(core(), amount_, note, *advance_to_), this, std::move(answered));
  } else {
    // The entry holds no direction in its amount; the sign is put on here, so 2000 paid out is
    // sent as -2000.
    frame::when(api::record_cash_movement(core(), is_in_ ? amount_ : -amount_, note, kind(), std::nullopt), this,
         std::move(answered));
  }
}

void CashMovementsNotifier::tillGone() {
  frame::show_toast(Texts::instance()->tr(QStringLiteral("till.closed_elsewhere")), QStringLiteral("lock"),
                    QStringLiteral("warning"));
}

// The people are handed on by signal and not stored; a failure lands in error_, the same place as
// a failed recording.
void CashMovementsNotifier::readPeople() {
  frame::when(api::branch_people(core()), this, [this](Reply<QList<core_bridge::BranchPersonView>> r) {
    if (!r.ok()) return fail(failure_text(r));
    QVariantList people;
    for (const auto& p : r.value()) people.append(QVariantMap{{"id", p.employee_id}, {"name", p.name}});
    emit peopleRead(people);
  });
}

}  // namespace velto::ui::till
