#include "checkout/chit_printing.h"

#include <QPointer>
#include <QPromise>

#include "core_bridge/gen/stubs.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
using Brand = core_bridge::CoreEnums::PrinterBrand;

namespace {

// Runs `done` once with the future's result, or with `otherwise` when it ends without one.
template <class T, class F>
void when_done(QFuture<T> future, T otherwise, F done) {
  auto once = std::make_shared<bool>(false);
  future
      .then(QtFuture::Launch::Sync,
            [once, otherwise, done](QFuture<T> f) {
              if (*once) return;
              *once = true;
              done(f.isValid() && f.resultCount() > 0 ? f.result() : otherwise);
            })
      .onCanceled([once, otherwise, done] {
        if (*once) return;
        *once = true;
        done(otherwise);
      });
}

core_bridge::Reply<QByteArray> dropped() {
  return core_bridge::Reply<QByteArray>::failed(
      core_bridge::Fault{core_bridge::Fault::Kind::disposed, QStringLiteral("the call was dropped"), {}});
}

// One print job under the limit: the first `finish` is its answer, later ones are dropped.
struct Job {
  QPromise<PrintState> promise;
  QPointer<frame::TimerSource> timers;
  std::uint64_t limit = 0;
  bool done = false;

  void finish(PrintState state) {
    if (done) return;
    done = true;
    if (timers) timers->cancel(limit);
    promise.addResult(state);
    promise.finish();
  }
};

std::shared_ptr<Job> start_job(frame::TimerSource& timers) {
  auto job = std::make_shared<Job>();
  job->promise.start();
  job->timers = &timers;
  job->limit = timers.start(&timers, kPrintLimit, [job] { job->finish(PrintState::failed); });
  return job;
}

QFuture<PrintState> ready(PrintState state) { return QtFuture::makeReadyFuture(state); }

std::optional<Brand> brand_now(const core_bridge::CoreHandle& core, QString* branch_name = nullptr) {
  const auto config = api::device_config(core);
  if (!config.ok()) return std::nullopt;
  if (branch_name != nullptr) *branch_name = config.value().branch_name.value_or(QString());
  return printer_brand_of(config.value().printer_brand);
}

// The kick's bytes for `brand` sent through `link`; `then` runs once either ended, sent or not.
template <class F>
void kick(const core_bridge::CoreHandle& core, const std::shared_ptr<PrinterLink>& link, Brand brand,
          const std::shared_ptr<Job>& job, F then) {
  when_done(api::cash_drawer_kick(core, brand), dropped(), [link, job, then](const core_bridge::Reply<QByteArray>& r) {
    if (job->done) return;
    if (!r.ok()) return then(false);
    when_done(link->send(r.value()), false, [job, then](bool sent) {
      if (job->done) return;
      then(sent);
    });
  });
}

}  // namespace

QString print_state_name(PrintState state) {
  switch (state) {
    case PrintState::idle: return QStringLiteral("idle");
    case PrintState::printing: return QStringLiteral("printing");
    case PrintState::printed: return QStringLiteral("printed");
    case PrintState::failed: return QStringLiteral("failed");
    case PrintState::noPrinter: return QStringLiteral("noPrinter");
  }
  return QStringLiteral("idle");
}

QString print_state_text(PrintState state) { return QStringLiteral("PrintState.") + print_state_name(state); }

Brand printer_brand_of(const std::optional<QString>& brand) {
  return brand && *brand == QLatin1String("star") ? Brand::Star : Brand::Epson;
}

QFuture<PrintState> print_receipt_view(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                       frame::TimerSource& timers, const core_bridge::ReceiptView& receipt,
                                       bool open_drawer) {
  std::shared_ptr<PrinterLink> link = printer ? printer->open() : nullptr;
  if (!link) return ready(PrintState::noPrinter);
  QString branch_name;
  const auto brand = brand_now(core, &branch_name);
  if (!brand) return ready(PrintState::failed);
  const auto session = api::current_session(core);
  const QString currency =
      session.ok() && session.value().has_value() ? session.value()->currency_code : QString();
  const bool kick_after = open_drawer && receipt.is_cash;

  auto job = start_job(timers);
  QFuture<PrintState> out = job->promise.future();
  when_done(api::render_receipt(core, receipt, branch_name, currency, kPrintWidthChars, *brand), dropped(),
            [core, link, job, brand = *brand, kick_after](const core_bridge::Reply<QByteArray>& bytes) {
              if (job->done) return;
              if (!bytes.ok()) return job->finish(PrintState::failed);
              when_done(link->send(bytes.value()), false, [core, link, job, brand, kick_after](bool sent) {
                if (job->done) return;
                if (!sent) return job->finish(PrintState::failed);
                if (!kick_after) return job->finish(PrintState::printed);
                kick(core, link, brand, job, [job](bool) { job->finish(PrintState::printed); });
              });
            });
  return out;
}

QFuture<PrintState> print_rendered(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                   frame::TimerSource& timers, PrintRender render) {
  std::shared_ptr<PrinterLink> link = printer ? printer->open() : nullptr;
  if (!link) return ready(PrintState::noPrinter);
  QString branch_name;
  const auto brand = brand_now(core, &branch_name);
  if (!brand) return ready(PrintState::failed);
  const auto session = api::current_session(core);
  const QString currency =
      session.ok() && session.value().has_value() ? session.value()->currency_code : QString();
  auto job = start_job(timers);
  QFuture<PrintState> out = job->promise.future();
  when_done(render(*brand, branch_name, currency), dropped(), [link, job](const core_bridge::Reply<QByteArray>& bytes) {
    if (job->done) return;
    if (!bytes.ok()) return job->finish(PrintState::failed);
    when_done(link->send(bytes.value()), false, [job](bool sent) {
      if (job->done) return;
      job->finish(sent ? PrintState::printed : PrintState::failed);
    });
  });
  return out;
}

QFuture<PrintState> open_cash_drawer(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                     frame::TimerSource& timers) {
  std::shared_ptr<PrinterLink> link = printer ? printer->open() : nullptr;
  if (!link) return ready(PrintState::noPrinter);
  const auto brand = brand_now(core);
  if (!brand) return ready(PrintState::failed);
  auto job = start_job(timers);
  QFuture<PrintState> out = job->promise.future();
  kick(core, link, *brand, job, [job](bool sent) { job->finish(sent ? PrintState::printed : PrintState::failed); });
  return out;
}

namespace {

// `bytes` through `link` under the limit: `printed` once handed over, else `failed`.
QFuture<PrintState> send_chit(const std::shared_ptr<PrinterLink>& link, frame::TimerSource& timers,
                              const QByteArray& bytes) {
  auto job = start_job(timers);
  QFuture<PrintState> out = job->promise.future();
  when_done(link->send(bytes), false, [job](bool sent) { job->finish(sent ? PrintState::printed : PrintState::failed); });
  return out;
}

}  // namespace

QFuture<PrintState> print_cart_line_chit(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                         frame::TimerSource& timers, const core_bridge::CartLineChit& chit) {
  const auto& target = chit.target;
  if (target.printer_host && !target.printer_host->isEmpty()) {
    if (!target.printer_port) return ready(PrintState::failed);
    auto job = start_job(timers);
    QFuture<PrintState> out = job->promise.future();
    when_done(api::send_to_printer(core, *target.printer_host, *target.printer_port, chit.bytes),
              core_bridge::Reply<core_bridge::Unit>::failed(
                  core_bridge::Fault{core_bridge::Fault::Kind::disposed, QStringLiteral("the call was dropped"), {}}),
              [job](const core_bridge::Reply<core_bridge::Unit>& r) {
                job->finish(r.ok() ? PrintState::printed : PrintState::failed);
              });
    return out;
  }
  std::shared_ptr<PrinterLink> link = printer ? printer->open() : nullptr;
  if (!link) return ready(PrintState::noPrinter);
  return send_chit(link, timers, chit.bytes);
}

QFuture<PrintState> print_cart_kitchen_chit(std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource& timers,
                                            const core_bridge::CartKitchenChit& chit) {
  std::shared_ptr<PrinterLink> link = printer ? printer->open() : nullptr;
  if (!link) return ready(PrintState::noPrinter);
  return send_chit(link, timers, chit.bytes);
}

}  // namespace velto::ui::checkout
