#include "core/wiring/till_wiring.h"

#include <memory>
#include <string>
#include <utility>

#include "base/heap.h"
#include "base/time/clock.h"
#include "core/core.h"
#include "core/lan/lan_send.h"
#include "core/ledger_ops/branch_tills.h"
#include "core/ledger_ops/till_history_fill.h"
#include "core/ledger_ops/till_parity_check.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto {

namespace {

void run_till_fill(const std::weak_ptr<Core>& weak, const std::string& till_id, std::stop_token stop) {
  std::shared_ptr<store::Store> store;
  std::shared_ptr<net::NetState> net;
  Sleeper* sleeper = nullptr;
  if (auto core = weak.lock()) {
    store = core->store_ptr();
    net = core->net_ptr();
    sleeper = &core->sleeper();
  }
  if (!store) return;
  const ledger_ops::TillFillInputs inputs{
      .store = *store,
      .net = *net,
      .sleeper = *sleeper,
      .branch_id = [&weak]() -> Result<std::string> {
        if (auto core = weak.lock()) return core->session_branch_id();
        return fail(VeltoError::unauthenticated("not signed in"));
      },
  };
  const std::optional<std::int64_t> filled = ledger_ops::fill_till_history(inputs, till_id, stop);
  if (auto core = weak.lock()) {
    if (filled) core->till_fills().record_success(till_id, *filled);
    core->till_fills().release(till_id);
  }
}

}  // namespace

ledger_ops::StartTillFill till_fill_starter(Core& core) {
  return [weak = core.self_ref()](std::string till_id) {
    auto core = weak.lock();
    if (!core) return false;
    return core->spawn_task("velto-till-fill", [weak, till_id = std::move(till_id)](std::stop_token stop) {
      run_till_fill(weak, till_id, std::move(stop));
    });
  };
}

ledger_ops::TillHistoryAsk till_history_ask(Core& core) {
  return ledger_ops::TillHistoryAsk{.session = core.session(), .fills = core.till_fills(), .start = till_fill_starter(core)};
}

void ensure_till_ledger(Core& core, std::string_view till_id) {
  ledger_ops::ensure_till_ledger(core.store(), till_history_ask(core), till_id);
}

menu::PaymentLabelResolver payment_label(Core& core) {
  return menu::payment_label_resolver(core.store_ptr(), [weak = core.self_ref()] {
    auto core = weak.lock();
    return core ? core->current_locale() : std::string("en");
  });
}

void fetch_branch_tills(Core& core, std::string_view branch_id) {
  ledger_ops::fetch_branch_tills(core.store(), core.net(), core.branch_history(), branch_id);
}

Result<till::TillReportView> till_report_local(Core& core) {
  auto report = ledger_ops::current_till_parity_report(core.store(), core.event_log(), till_history_ask(core),
                                                       payment_label(core));
  release_free_heap();  // the till's records it read are freed
  return report;
}

Result<ledger_ops::CloseTillPreviewView> till_close_figures(Core& core) {
  std::function<std::vector<std::string>()> lan_open_tills;
  if (std::shared_ptr<lan::LanTills> lan = core.lan().tills()) {
    lan_open_tills = [lan = std::move(lan)] {
      std::vector<std::string> ids;
      for (const lan::PeerTill& t : lan->live_peer_tills()) ids.push_back(t.till_id);
      return ids;
    };
  }
  const ledger_ops::CloseFiguresContext context{
      .store = core.store(),
      .ask = till_history_ask(core),
      .label = payment_label(core),
      .lan_device_id = core.lan_device_id(),
      .lan_open_tills = std::move(lan_open_tills),
  };
  return ledger_ops::till_close_figures(context);
}

}  // namespace velto
