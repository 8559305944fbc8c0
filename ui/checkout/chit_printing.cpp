/*
 * Renders chits and receipts through the core and hands their bytes to a printer, with a time
 * limit on each send. A single print finds its link and brand, starts a Job and answers through
 * it, whichever of result and limit comes first. The link leads to the host a chit names or else
 * to the terminal's own transport. A round takes its lines one after another through round_next,
 * round_render and round_send, which share one Round and collect the names of lines left
 * unprinted. Callbacks own their job or round and hold the timer source weakly, as it may go
 * before they run.
 */
#include "checkout/chit_printing.h"

#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QSet>

#include <functional>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
using Brand = core_bridge::CoreEnums::PrinterBrand;

namespace {

// One print job under the limit: the first `finish` is its answer, later ones are dropped.
struct Job {
  QPromise<PrintState> promise;
  // Weak, since an answer can arrive after the timer source is gone; the cancel is then skipped.
  QPointer<frame::TimerSource> timers;
  std::uint64_t limit = 0;
  bool done = false;

  void finish(PrintState state) {
    // The limit and the printer may both answer; without this check the second would write to a
    // finished promise.
    if (done) return;
    done = true;
    if (timers) timers->cancel(limit);
    promise.addResult(state);
    promise.finish();
  }
};

// The limit starts to count here. Callers that render first start the job before rendering, so the
// render and the send share one span.
std::shared_ptr<Job> start_job(frame::TimerSource& timers) {
  auto job = std::make_shared<Job>();
  job->promise.start();
  job->timers = &timers;
  // The callback owns a share of the job, so the job can still be answered when nothing else holds
  // it.
  job->limit = timers.start(&timers, kPrintLimit, [job] { job->finish(PrintState::failed); });
  return job;
}

// For exits taken before a job exists, so no timer is left to cancel.
QFuture<PrintState> ready(PrintState state) { return QtFuture::makeReadyFuture(state); }

// Reads the settings afresh for each print. nullopt means they could not be read; a brand that is
// unset or unknown is not an error, as printer_brand_of turns it into Epson. A missing branch name
// comes out empty.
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
  frame::when(api::cash_drawer_kick(core, brand), [link, job, then](const core_bridge::Reply<QByteArray>& r) {
    // Once the job is answered, nothing more is sent and `then` is not called, so the drawer does
    // not open after the print was already reported as failed.
    if (job->done) return;
    if (!r.ok()) return then(false);
    frame::when_or(link->send(r.value()), false, [job, then](bool sent) {
      if (job->done) return;
      then(sent);
    });
  });
}

// A kitchen printer the chit names: its bytes through the core's send_to_printer.
class NamedLink final : public PrinterLink {
 public:
  NamedLink(core_bridge::CoreHandle core, QString host, quint16 port)
      : core_(std::move(core)), host_(std::move(host)), port_(port) {}
  // A reply that is not ok becomes false, so callers treat a refusal here like one from the
  // terminal's link. The callback holds the promise and not this link, which may therefore be
  // released before the core answers.
  QFuture<bool> send(const QByteArray& bytes) override {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> out = promise->future();
    frame::when(api::send_to_printer(core_, host_, port_, bytes),
                [promise](const core_bridge::Reply<core_bridge::Unit>& r) {
                  promise->addResult(r.ok());
                  promise->finish();
                });
    return out;
  }

 private:
  core_bridge::CoreHandle core_;
  QString host_;
  quint16 port_;
};

// Stands in when a host comes without a port. link_for and printer_key_of must both use it, or a
// key would stand for another printer than the one its link reaches.
constexpr quint16 kNetworkPrinterPort = 9100;

// A host of blanks counts as none. Null means neither a named printer nor an open transport:
// single prints answer noPrinter, and a round passes the line over.
std::shared_ptr<PrinterLink> link_for(const core_bridge::CoreHandle& core, const core_bridge::ChitPrinterTarget& target,
                                      const std::shared_ptr<ReceiptPrinter>& printer) {
  const QString host = target.printer_host.value_or(QString()).trimmed();
  // A named host gives a link at once; whether the printer can be reached shows only when
  // something is sent.
  if (!host.isEmpty()) return std::make_shared<NamedLink>(core, host, target.printer_port.value_or(kNetworkPrinterPort));
  return printer ? printer->open() : nullptr;
}

// Sends `bytes` under the limit; `then(true)` once handed over, `then(false)` on a refusal or when
// the limit passed first. `then` runs once.
void send_limited(const std::shared_ptr<PrinterLink>& link, const QByteArray& bytes, frame::TimerSource& timers,
                  std::function<void(bool)> then) {
  // Shared by the limit and the answer: the first to come sets it, and the other finds it set and
  // returns.
  auto once = std::make_shared<bool>(false);
  const QPointer<frame::TimerSource> source(&timers);
  const std::uint64_t limit = timers.start(&timers, kPrintLimit, [once, then] {
    if (*once) return;
    *once = true;
    then(false);
  });
  frame::when_or(link->send(bytes), false, [once, then, source, limit](bool sent) {
    if (*once) return;
    *once = true;
    if (source) source->cancel(limit);
    then(sent);
  });
}

// Which printer a target reaches: its host and port, or "" for the terminal's transport.
QString printer_key_of(const core_bridge::ChitPrinterTarget& target) {
  const QString host = target.printer_host.value_or(QString()).trimmed();
  if (host.isEmpty()) return QString();
  // A host "grill" without a port gives "grill:9100", the same key as with 9100 written out, so
  // both lines share one link and one failure.
  return host + u':' + QString::number(target.printer_port.value_or(kNetworkPrinterPort));
}

// One round's print, line by line.
struct Round {
  core_bridge::CoreHandle core;
  std::shared_ptr<ReceiptPrinter> printer;
  QPointer<frame::TimerSource> timers;
  Brand brand = Brand::Epson;
  QList<core_bridge::CartLineView> lines;
  // Matched to the lines by index; target_at fills a list that is too short with targets that name
  // no printer.
  QList<core_bridge::ChitPrinterTarget> targets;
  std::optional<QString> table_label, ticket_ref;
  // Index of the line in work. It moves on once per line, whether that line was sent, skipped or
  // had no printer.
  qsizetype at = 0;
  // The printers of this round by key, opened once; a printer whose send failed is left out.
  QHash<QString, std::shared_ptr<PrinterLink>> links;
  // Keys of printers that refused or ran out of time. Later lines for them are listed as unprinted
  // at once and do not wait out another limit.
  QSet<QString> dead;
  // Set as soon as one line has a link, printed or not. It separates a round with nothing to print
  // from one that went wrong.
  bool any_sent_or_tried = false;
  RoundPrint result;
  QPromise<RoundPrint> promise;

  core_bridge::ChitPrinterTarget target_at(qsizetype i) const {
    return i < targets.size() ? targets[i] : core_bridge::ChitPrinterTarget{};
  }
  void finish() {
    // One line left behind is enough for failed: with ten lines and one unprinted, nine chits are
    // out, and the result names the tenth.
    result.state = !any_sent_or_tried               ? PrintState::idle
                   : result.unprinted.isEmpty()     ? PrintState::printed
                                                    : PrintState::failed;
    promise.addResult(result);
    promise.finish();
  }
  // Reads the name before moving the index. It does not go on by itself, so the caller must call
  // round_next afterwards.
  void skip_line() {
    result.unprinted.append(lines[at].name);
    ++at;
  }
};

// Declared ahead because the three steps call one another: next starts a render, render leads to
// send, and send returns to next.
void round_next(const std::shared_ptr<Round>& round);
void round_send(const std::shared_ptr<Round>& round, QString key, QList<QByteArray> bytes);
void round_render(const std::shared_ptr<Round>& round, QString key, Brand brand,
                  std::shared_ptr<const QList<core_bridge::KitchenChit>> chits, QList<QByteArray> rendered);

// Takes up the line at `at`, or ends the round when none is left. A line that cannot go out is
// passed over by calling this again, so one bad line does not stop the others.
void round_next(const std::shared_ptr<Round>& round) {
  if (round->at >= round->lines.size()) return round->finish();
  const core_bridge::CartLineView& line = round->lines[round->at];
  const core_bridge::ChitPrinterTarget target = round->target_at(round->at);
  const QString key = printer_key_of(target);
  // A null link is stored too, so a terminal without a transport is asked once and not again for
  // every line.
  if (!round->links.contains(key)) round->links.insert(key, link_for(round->core, target, round->printer));
  if (!round->links.value(key)) {
    // No kitchen printer for this line and no transport on the terminal: the kitchen works from its screen.
    ++round->at;
    return round_next(round);
  }
  // Set before the checks below, so a line that had a printer but could not be rendered makes the
  // round failed and not idle.
  round->any_sent_or_tried = true;
  if (round->dead.contains(key)) {
    round->skip_line();
    return round_next(round);
  }
  // One line can give several chits. If the core cannot list them, only this line is given up.
  const auto chits = api::kitchen_chits_for_line(round->core, line, round->table_label, round->ticket_ref);
  if (!chits.ok()) {
    round->skip_line();
    return round_next(round);
  }
  // The target's own brand comes first, as the bytes are rendered for one brand; the device's
  // brand serves targets that name none.
  const Brand brand = target.printer_brand ? printer_brand_of(target.printer_brand) : round->brand;
  round_render(round, key, brand, std::make_shared<const QList<core_bridge::KitchenChit>>(chits.value()), {});
}

// The line's chits rendered one by one, kept in the core's order, then sent.
void round_render(const std::shared_ptr<Round>& round, QString key, Brand brand,
                  std::shared_ptr<const QList<core_bridge::KitchenChit>> chits, QList<QByteArray> rendered) {
  // The number already rendered is also the index of the next chit: with three chits and two
  // rendered, index 2 is next, and at three the sending starts. A line without chits goes straight
  // on with an empty list.
  if (rendered.size() >= chits->size()) return round_send(round, std::move(key), std::move(rendered));
  const core_bridge::KitchenChit& chit = (*chits)[rendered.size()];
  frame::when(api::render_kitchen_chit(round->core, chit, kPrintWidthChars, brand),
              [round, key, brand, chits, rendered](const core_bridge::Reply<QByteArray>& r) {
                // Nothing of this line has been sent yet, so a chit that fails to render drops the
                // line as a whole and the kitchen gets no part of it.
                if (!r.ok()) {
                  round->skip_line();
                  return round_next(round);
                }
                // Captured values are const inside the lambda, so the list is copied before it
                // grows.
                QList<QByteArray> more = rendered;
                more.append(r.value());
                round_render(round, key, brand, chits, std::move(more));
              });
}

void round_send(const std::shared_ptr<Round>& round, QString key, QList<QByteArray> bytes) {
  // The line's chits are all out, or it had none; in both cases it is not listed as unprinted.
  if (bytes.isEmpty()) {
    ++round->at;
    return round_next(round);
  }
  // Without the timer source a send could not be limited, so the round ends here and lists the
  // lines from the current one on.
  if (!round->timers) {
    for (qsizetype i = round->at; i < round->lines.size(); ++i) round->result.unprinted.append(round->lines[i].name);
    return round->finish();
  }
  const QByteArray first = bytes.takeFirst();
  // Present, because round_next stores a working link under this key before it renders.
  const std::shared_ptr<PrinterLink> link = round->links.value(key);
  send_limited(link, first, *round->timers, [round, key, rest = std::move(bytes)](bool sent) {
    if (!sent) {
      // That printer failed: this line and the later ones bound for it stay unprinted.
      round->dead.insert(key);
      // Chits of this line that went out earlier do not save it: with two of three sent, its name
      // is still listed.
      round->skip_line();
      return round_next(round);
    }
    // The rest follows only after this one was handed over, which keeps the line's chits in order.
    round_send(round, key, rest);
  });
}

// The targets of a round, asked one routing item after another.
struct Targets {
  core_bridge::CoreHandle core;
  ChitContext context;
  Brand brand = Brand::Epson;
  QList<core_bridge::CartLineView> lines;
  // Its size is also the index of the line to ask next, so each line must add exactly one entry.
  QList<core_bridge::ChitPrinterTarget> out;
  // Lines of the same routing item share one answer, a failed one included, so the core is asked
  // once per item.
  QHash<QString, core_bridge::ChitPrinterTarget> by_item;
  QPromise<QList<core_bridge::ChitPrinterTarget>> promise;
};

void targets_next(const std::shared_ptr<Targets>& t) {
  // Known items are answered inside the loop; an unknown one asks the core and leaves, and the
  // reply calls this function again. For items A, A, B the core is asked twice and the list still
  // gets three entries.
  while (t->out.size() < t->lines.size()) {
    const core_bridge::CartLineView& line = t->lines[t->out.size()];
    const QString item = routing_item_of(line);
    if (t->by_item.contains(item)) {
      t->out.append(t->by_item.value(item));
      continue;
    }
    // The chit is built for its target alone; its bytes are not used here.
    frame::when(api::cart_line_chit(t->core, t->context.table_id, line.key, t->context.table_label,
                                    t->context.ticket_ref, t->context.dine_in, kPrintWidthChars, t->brand),
                [t, item](const core_bridge::Reply<core_bridge::CartLineChit>& chit) {
                  // A failed reply counts as no named printer, so the line goes to the terminal's
                  // transport and the list still gets its entry.
                  const core_bridge::ChitPrinterTarget target =
                      chit.ok() ? chit.value().target : core_bridge::ChitPrinterTarget{};
                  t->by_item.insert(item, target);
                  t->out.append(target);
                  targets_next(t);
                });
    return;
  }
  t->promise.addResult(t->out);
  t->promise.finish();
}

}  // namespace

ChitSay say_chit_print(PrintState state) {
  switch (state) {
    case PrintState::printed: return {QStringLiteral("printing.chit_sent"), QStringLiteral("success")};
    case PrintState::noPrinter: return {QStringLiteral("printing.no_printer"), QStringLiteral("warning")};
    // Takes idle and printing as well, so ask for the wording only once a send has ended.
    default: return {QStringLiteral("printing.failed"), QStringLiteral("danger")};
  }
}

namespace {
// One line's chit of either kind: rendered by `render` (the core's kitchen or recipe chit of the
// line), then sent where the chit names, under the one limit.
using LineChitRender = QFuture<core_bridge::Reply<core_bridge::CartLineChit>> (*)(
    const core_bridge::CoreHandle&, const std::optional<QString>&, const QString&, const std::optional<QString>&,
    const std::optional<QString>&, bool, quint32, core_bridge::CoreEnums::PrinterBrand);

// Two limits are at work: this job's covers the render and the print together, and the inner
// print_cart_line_chit starts one of its own for the send. The caller is answered by this job, so
// it waits no longer than the first limit.
QFuture<PrintState> print_line_chit(LineChitRender render, const core_bridge::CoreHandle& core,
                                    std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource& timers,
                                    const ChitContext& context, const QString& line_key) {
  const auto brand = brand_now(core);
  if (!brand) return ready(PrintState::failed);
  auto job = start_job(timers);
  QFuture<PrintState> out = job->promise.future();
  frame::when(render(core, context.table_id, line_key, context.table_label, context.ticket_ref, context.dine_in,
                     kPrintWidthChars, *brand),
              [core, printer, job](const core_bridge::Reply<core_bridge::CartLineChit>& chit) {
                // A chit rendered after the limit is dropped, so no paper comes out once the
                // failure was reported.
                if (job->done) return;
                // The inner print needs the timer source for its own limit, so losing it fails the
                // job.
                if (!chit.ok() || !job->timers) return job->finish(PrintState::failed);
                frame::when_or(print_cart_line_chit(core, printer, *job->timers, chit.value()), PrintState::failed,
                               [job](PrintState state) { job->finish(state); });
              });
  return out;
}
}  // namespace

// Builds the chit without sending it. When the settings cannot be read, the failure comes as a
// finished future with a failed reply, so callers handle it like any failed call to the core.
QFuture<core_bridge::Reply<core_bridge::CartLineChit>> build_cart_line_chit(const core_bridge::CoreHandle& core,
                                                                            const ChitContext& context,
                                                                            const QString& line_key) {
  const auto brand = brand_now(core);
  if (!brand) {
    return QtFuture::makeReadyFuture(core_bridge::Reply<core_bridge::CartLineChit>::failed(
        core_bridge::Fault{core_bridge::Fault::Kind::disposed, QStringLiteral("no device set-up"), {}}));
  }
  return api::cart_line_chit(core, context.table_id, line_key, context.table_label, context.ticket_ref, context.dine_in,
                             kPrintWidthChars, *brand);
}

// The whole cart's counterpart of build_cart_line_chit, with the same failed reply when there is
// no brand.
QFuture<core_bridge::Reply<core_bridge::CartKitchenChit>> build_cart_kitchen_chit(const core_bridge::CoreHandle& core,
                                                                                  const ChitContext& context) {
  const auto brand = brand_now(core);
  if (!brand) {
    return QtFuture::makeReadyFuture(core_bridge::Reply<core_bridge::CartKitchenChit>::failed(
        core_bridge::Fault{core_bridge::Fault::Kind::disposed, QStringLiteral("no device set-up"), {}}));
  }
  return api::cart_kitchen_chit(core, context.table_id, context.table_label, context.ticket_ref, context.dine_in,
                                kPrintWidthChars, *brand);
}

// Renders the chit first; the overload that takes a CartLineChit sends one already rendered, and
// this path ends in it.
QFuture<PrintState> print_cart_line_chit(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                         frame::TimerSource& timers, const ChitContext& context,
                                         const QString& line_key) {
  return print_line_chit(&api::cart_line_chit, core, std::move(printer), timers, context, line_key);
}

// Differs from the kitchen chit in the render function alone, whose signature must stay that of
// LineChitRender.
QFuture<PrintState> print_cart_line_recipe_chit(const core_bridge::CoreHandle& core,
                                                std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource& timers,
                                                const ChitContext& context, const QString& line_key) {
  return print_line_chit(&api::cart_line_recipe_chit, core, std::move(printer), timers, context, line_key);
}

// The transport is opened only after the render, so a terminal without a printer learns noPrinter
// late, and gets failed instead when the settings or the render fail first.
QFuture<PrintState> print_cart_kitchen_chit(const core_bridge::CoreHandle& core,
                                            std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource& timers,
                                            const ChitContext& context) {
  const auto brand = brand_now(core);
  if (!brand) return ready(PrintState::failed);
  auto job = start_job(timers);
  QFuture<PrintState> out = job->promise.future();
  frame::when(api::cart_kitchen_chit(core, context.table_id, context.table_label, context.ticket_ref, context.dine_in,
                                     kPrintWidthChars, *brand),
              [printer, job](const core_bridge::Reply<core_bridge::CartKitchenChit>& chit) {
                if (job->done) return;
                if (!chit.ok() || !job->timers) return job->finish(PrintState::failed);
                frame::when_or(print_cart_kitchen_chit(printer, *job->timers, chit.value()), PrintState::failed,
                               [job](PrintState state) { job->finish(state); });
              });
  return out;
}

QString routing_item_of(const core_bridge::CartLineView& line) {
  // A line with parts follows its first part, so all its chits go to one printer; its own item id
  // decides only when there are no parts.
  return line.parts.isEmpty() ? line.item_id : line.parts.first().item_id;
}

// The answer has one target per line in the same order, ready to be passed to print_round_chits.
QFuture<QList<core_bridge::ChitPrinterTarget>> round_printer_targets(const core_bridge::CoreHandle& core,
                                                                     const QList<core_bridge::CartLineView>& lines,
                                                                     const ChitContext& context) {
  const auto brand = lines.isEmpty() ? std::nullopt : brand_now(core);
  // Three lines without readable settings give three targets that name no printer, so the count
  // still matches. An empty round does not read the settings at all.
  if (!brand) return QtFuture::makeReadyFuture(QList<core_bridge::ChitPrinterTarget>(lines.size()));
  auto t = std::make_shared<Targets>();
  t->core = core;
  t->context = context;
  t->brand = *brand;
  t->lines = lines;
  t->promise.start();
  QFuture<QList<core_bridge::ChitPrinterTarget>> out = t->promise.future();
  targets_next(t);
  return out;
}

// Lines with neither a named printer nor a transport are not counted as unprinted; a round made
// only of those ends idle.
QFuture<RoundPrint> print_round_chits(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                      frame::TimerSource& timers, const QList<core_bridge::CartLineView>& lines,
                                      const QList<core_bridge::ChitPrinterTarget>& targets,
                                      const std::optional<QString>& table_label,
                                      const std::optional<QString>& ticket_ref) {
  // Answers with a default result before the settings are read or a printer is opened.
  if (lines.isEmpty()) return QtFuture::makeReadyFuture(RoundPrint{});
  auto round = std::make_shared<Round>();
  round->core = core;
  round->printer = std::move(printer);
  round->timers = &timers;
  round->lines = lines;
  round->targets = targets;
  round->table_label = table_label;
  round->ticket_ref = ticket_ref;
  round->promise.start();
  QFuture<RoundPrint> out = round->promise.future();
  const auto brand = brand_now(core);
  if (!brand) {
    // Without the device settings nothing is rendered; said only when some line had a printer.
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString key = printer_key_of(round->target_at(i));
      // The link is opened only to learn whether the line had a printer; nothing is sent through
      // it.
      if (!round->links.contains(key)) round->links.insert(key, link_for(core, round->target_at(i), round->printer));
      if (round->links.value(key)) {
        round->any_sent_or_tried = true;
        round->result.unprinted.append(lines[i].name);
      }
    }
    // finish() picks the state as in a normal round: idle if no line had a link, else failed,
    // since those lines have just been listed.
    round->finish();
    return out;
  }
  round->brand = *brand;
  // May return while the round is still going; the pending callbacks then keep it alive.
  round_next(round);
  return out;
}

QString print_state_name(PrintState state) {
  switch (state) {
    case PrintState::idle: return QStringLiteral("idle");
    case PrintState::printing: return QStringLiteral("printing");
    case PrintState::printed: return QStringLiteral("printed");
    case PrintState::failed: return QStringLiteral("failed");
    case PrintState::noPrinter: return QStringLiteral("noPrinter");
  }
  // Covers a value the switch does not name, so the function still returns a state's name.
  return QStringLiteral("idle");
}

// For example, printed gives "PrintState.printed".
QString print_state_text(PrintState state) { return QStringLiteral("PrintState.") + print_state_name(state); }

// The match is exact and respects case: "star" gives Star, while "Star", an unknown name or no
// name at all gives Epson.
Brand printer_brand_of(const std::optional<QString>& brand) {
  return brand && *brand == QLatin1String("star") ? Brand::Star : Brand::Epson;
}

QFuture<PrintState> print_receipt_view(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                       frame::TimerSource& timers, const core_bridge::ReceiptView& receipt,
                                       bool open_drawer) {
  // The link is looked for first, so a terminal without a printer answers noPrinter even when its
  // settings cannot be read.
  std::shared_ptr<PrinterLink> link = printer ? printer->open() : nullptr;
  if (!link) return ready(PrintState::noPrinter);
  QString branch_name;
  const auto brand = brand_now(core, &branch_name);
  if (!brand) return ready(PrintState::failed);
  const auto session = api::current_session(core);
  // A missing session does not stop the receipt; it is rendered with an empty currency code.
  const QString currency =
      session.ok() && session.value().has_value() ? session.value()->currency_code : QString();
  const bool kick_after = open_drawer;

  auto job = start_job(timers);
  QFuture<PrintState> out = job->promise.future();
  frame::when(api::render_receipt(core, receipt, branch_name, currency, kPrintWidthChars, *brand),
              [core, link, job, brand = *brand, kick_after](const core_bridge::Reply<QByteArray>& bytes) {
                if (job->done) return;
                if (!bytes.ok()) return job->finish(PrintState::failed);
                // The drawer is kicked only after the receipt was handed over, so a refused
                // receipt leaves it shut.
                frame::when_or(link->send(bytes.value()), false, [core, link, job, brand, kick_after](bool sent) {
                  if (job->done) return;
                  if (!sent) return job->finish(PrintState::failed);
                  if (!kick_after) return job->finish(PrintState::printed);
                  // The receipt is already out, so the kick's own result is ignored and the answer
                  // is printed. The job's limit keeps running during the kick.
                  kick(core, link, brand, job, [job](bool) { job->finish(PrintState::printed); });
                });
              });
  return out;
}

// The same checks in the same order as print_receipt_view, but the caller supplies the rendering
// from brand, branch name and currency, and no drawer is kicked.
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
  // Called after the job has started, so the caller's rendering counts towards the limit.
  frame::when(render(*brand, branch_name, currency), [link, job](const core_bridge::Reply<QByteArray>& bytes) {
    if (job->done) return;
    if (!bytes.ok()) return job->finish(PrintState::failed);
    frame::when_or(link->send(bytes.value()), false, [job](bool sent) {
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
  // Here the kick is the whole job, so a refused one is failed, unlike the kick that follows a
  // receipt.
  kick(core, link, *brand, job, [job](bool sent) { job->finish(sent ? PrintState::printed : PrintState::failed); });
  return out;
}

namespace {

// `bytes` through `link` under the limit: `printed` once handed over, else `failed`.
QFuture<PrintState> send_chit(const std::shared_ptr<PrinterLink>& link, frame::TimerSource& timers,
                              const QByteArray& bytes) {
  // Started before the send, so the limit covers a printer that never answers.
  auto job = start_job(timers);
  QFuture<PrintState> out = job->promise.future();
  // No check of `done` is needed here, as finish() drops an answer that comes after the limit.
  frame::when_or(link->send(bytes), false,
                 [job](bool sent) { job->finish(sent ? PrintState::printed : PrintState::failed); });
  return out;
}

}  // namespace

QFuture<PrintState> print_cart_line_chit(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                         frame::TimerSource& timers, const core_bridge::CartLineChit& chit) {
  // A kitchen printer the chit names (on its port, else the network printers' usual one), else the
  // terminal's transport.
  const std::shared_ptr<PrinterLink> link = link_for(core, chit.target, printer);
  // Happens only when the chit names no host and the terminal has no open transport; no timer has
  // been started yet.
  if (!link) return ready(PrintState::noPrinter);
  return send_chit(link, timers, chit.bytes);
}

QFuture<PrintState> print_cart_kitchen_chit(std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource& timers,
                                            const core_bridge::CartKitchenChit& chit) {
  // Opened anew for each print, so a printer connected or removed since the last one is noticed.
  // Only the chit's bytes are used, so the whole cart goes to the terminal's transport.
  std::shared_ptr<PrinterLink> link = printer ? printer->open() : nullptr;
  if (!link) return ready(PrintState::noPrinter);
  return send_chit(link, timers, chit.bytes);
}

}  // namespace velto::ui::checkout
