// The state of one request.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "checkout/chit_printing.h"
#include "checkout/receipt_paper.h"
#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "till_printer.h"

namespace velto::ui::till {

// A report with its drawer's cash sales: a tillDrawerReport as it is; a bare tillReportView (a cash
// spot's) with as cash sales what the drawer's other figures leave of the expected cash, so its
// rows add up; none for anything else.
std::optional<core_bridge::TillDrawerReport> drawer_report_of(const QVariant& value);

struct TillReportRequest {
  const void* initial = nullptr;  // the identity of the opener's report
  std::optional<QString> till_id;
  bool operator==(const TillReportRequest&) const = default;
};

class TillReportState : public QObject {
  Q_OBJECT
 public:
  TillReportState(core_bridge::CoreHandle core, TillReportRequest request,
                  std::shared_ptr<const core_bridge::TillDrawerReport> initial);

  const std::optional<core_bridge::TillDrawerReport>& report() const { return report_; }
  const std::optional<QList<core_bridge::OrderRowView>>& orders() const { return orders_; }
  bool expanded() const { return expanded_; }
  checkout::PrintState print() const { return print_; }
  bool figures_hidden() const { return figures_hidden_; }
  const std::optional<core_bridge::UiText>& load_error() const { return load_error_; }
  const std::optional<core_bridge::UiText>& orders_error() const { return orders_error_; }
  bool loading() const { return loading_; }
  bool orders_loading() const { return orders_loading_; }
  const TillReportRequest& request() const { return request_; }

  void load(std::function<void()> done = {});
  void load_orders(std::function<void()> done = {});
  void reload(std::function<void()> done = {});
  void retry();
  void toggle_expanded();
  // `on_printed` runs once the report was printed.
  void print_report(TillPrinter* printing, std::function<void()> on_printed = {});
  void print_order(TillPrinter* printing, const QString& order_id);

 signals:
  void changed();

 private:
  void set_print(checkout::PrintState state);
  void send(TillPrinter* printing, checkout::PrintRender render, std::function<void()> on_printed);
  void when_printed(QFuture<checkout::PrintState> job, std::function<void()> on_printed);

  core_bridge::CoreHandle core_;
  TillReportRequest request_;
  std::shared_ptr<const core_bridge::TillDrawerReport> initial_;  // keeps the identity alive
  std::optional<core_bridge::TillDrawerReport> report_;
  std::optional<QList<core_bridge::OrderRowView>> orders_;
  bool expanded_ = false;
  checkout::PrintState print_ = checkout::PrintState::idle;
  bool figures_hidden_ = false;
  std::optional<core_bridge::UiText> load_error_;
  std::optional<core_bridge::UiText> orders_error_;
  bool loading_ = false;
  bool orders_loading_ = false;
  int report_generation_ = 0;
  int orders_generation_ = 0;
};

// The states of the requests shown now: one per request while one holder keeps it.
class TillReportStates {
 public:
  static std::shared_ptr<TillReportState> acquire(const core_bridge::CoreHandle& core,
                                                  std::shared_ptr<const core_bridge::TillDrawerReport> initial,
                                                  const std::optional<QString>& till_id);
};

}  // namespace velto::ui::till
