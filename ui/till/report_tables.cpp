/*
 * Turns a till report into rows of ready texts and serves them to a view as a list model. The row
 * builders read the report and get every formatted text through ReportTexts, so they never call
 * the core themselves. Each row is a map whose names match the role list of its table;
 * ReportTableRows looks cells up by those names, and apply() matches old and new rows by "key". A
 * role missing from a row's map reads as an empty value.
 */
#include "till/report_tables.h"

#include <optional>

#include "design_system/format.h"

namespace velto::ui::till {

namespace {

const QString kNoCell = QStringLiteral("\u2014");

QVariantMap report_pill(const QString& label, const char* tone) {
  return {{QStringLiteral("label"), label}, {QStringLiteral("tone"), QString::fromLatin1(tone)}};
}

}  // namespace

ReportTableRows::ReportTableRows(QList<QByteArray> roles, QObject* parent)
    : frame::KeyedListModel(parent), roles_(std::move(roles)) {}

QVariant ReportTableRows::data(const QModelIndex& index, int role) const {
  // The inverse of roleNames(): role numbers start at Qt::UserRole + 1, so Qt::UserRole + 3 is
  // position 2 in roles_. Qt's built-in roles below that give a negative position and an empty
  // value.
  const int at = role - Qt::UserRole - 1;
  if (!index.isValid() || index.row() >= rows_.size() || at < 0 || at >= roles_.size()) return {};
  return rows_[index.row()].value(QString::fromLatin1(roles_[at]));
}

QHash<int, QByteArray> ReportTableRows::roleNames() const {
  QHash<int, QByteArray> names;
  for (int i = 0; i < roles_.size(); ++i) names.insert(Qt::UserRole + 1 + i, roles_[i]);
  return names;
}

void ReportTableRows::apply(const QList<QVariantMap>& next) {
  // Rows are told apart by "key" alone, so a builder has to fill it for each row, and the same
  // line must get the same key in the next report for its row to be kept.
  apply_keyed(rows_, next, [](const QVariantMap& row) { return row.value(QStringLiteral("key")).toString(); });
}

QList<QByteArray> payment_roles() { return {"key", "name", "orders", "ordersText", "total"}; }
QList<QByteArray> check_roles() { return {"key", "method", "system", "declared", "difference", "status"}; }
QList<QByteArray> cash_roles() { return {"key", "what", "teller", "time", "amount"}; }

QList<QVariantMap> payment_rows(const core_bridge::TillReportView& report, const ReportTexts& texts) {
  QList<QVariantMap> out;
  // The count is given twice, as a bare number and as a phrase with its noun, so the view can
  // choose by its width without counting again.
  for (const auto& line : report.payment_lines) {
    out.append({{QStringLiteral("key"), line.payment_method},
                {QStringLiteral("name"), texts.method_label(line.payment_method)},
                {QStringLiteral("orders"), QString::number(line.order_count)},
                {QStringLiteral("ordersText"), texts.counted(QStringLiteral("till.order_count"), line.order_count)},
                {QStringLiteral("total"), texts.money(line.total_minor, false)}});
  }
  return out;
}

QList<QVariantMap> check_rows(const core_bridge::TillReportView& report, const ReportTexts& texts) {
  QList<QVariantMap> out;
  for (const auto& line : report.reconciliation_lines) {
    const QString note = line.note.value_or(QString()).trimmed();
    // A status other than the two named here falls to the neutral "unreviewed" pill, so the cell
    // is never left without one.
    const QVariantMap status = line.status == QLatin1String("checked")     ? report_pill(texts.tr(QStringLiteral("till.reconcile_checked")), "success")
                               : line.status == QLatin1String("disagreed") ? report_pill(texts.tr(QStringLiteral("till.reconcile_disagree")), "danger")
                                                                           : report_pill(texts.tr(QStringLiteral("till.reconcile_unreviewed")), "neutral");
    // What was counted: the amount entered, or for a method checked as right its system total.
    std::optional<qint64> counted = line.declared_amount_minor;
    // A system total of 12000 with 11500 declared shows 11500 and a difference of -500. Checked
    // with no amount declared, it shows 12000 and a difference of 0. Neither checked nor declared,
    // both cells show the dash, which keeps "not counted" apart from "no difference".
    if (!counted && line.status == QLatin1String("checked")) counted = line.system_total_minor;
    out.append({{QStringLiteral("key"), line.payment_method_id},
                {QStringLiteral("method"), note.isEmpty() ? line.method : line.method + QStringLiteral(" \u00B7 ") + note},
                {QStringLiteral("system"), texts.money(line.system_total_minor, false)},
                {QStringLiteral("declared"), counted ? texts.money(*counted, false) : kNoCell},
                {QStringLiteral("difference"), counted ? texts.money(*counted - line.system_total_minor, true) : kNoCell},
                {QStringLiteral("status"), status}});
  }
  return out;
}

QList<QVariantMap> cash_rows(const core_bridge::TillReportView& report, const ReportTexts& texts) {
  QList<QVariantMap> out;
  for (const auto& line : report.cash_lines) {
    // Trimming only decides whether the note is blank: a blank one gives way to the mover's name,
    // any other is shown as written.
    out.append({{QStringLiteral("key"), line.created_at + QString::number(line.amount_minor) + line.note},
                {QStringLiteral("what"), line.note.trimmed().isEmpty() ? line.moved_by_name : line.note},
                {QStringLiteral("teller"), line.moved_by_name},
                {QStringLiteral("time"), isolate(texts.stamp(line.created_at))},
                {QStringLiteral("amount"), texts.money(line.amount_minor, false)}});
  }
  return out;
}

}  // namespace velto::ui::till
