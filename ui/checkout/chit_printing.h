// Printing from the checkout screens: the printer brand of the device settings, the terminal's
// printer as the checkout reaches it, a sale's receipt (with the cash drawer's kick after a cash
// sale) and the drawer's kick alone, every outcome folded into one `PrintState`.
//
// The printer itself (the transports of the device settings and their job queues) belongs to the
// watchers; the ready scope hands a `ReceiptPrinter` over it down to the screens.
//
// A receipt, step by step (`print_receipt_view`):
//   1. No printer, or no transport open now: `noPrinter`; nothing is rendered.
//   2. The brand from the device settings (`printer_brand_of`); the settings not read: `failed`.
//   3. One job under a limit of 15 s on the frame's timer source:
//      `render_receipt` (the receipt, the branch name or "", the signed-in session's currency code
//      or "", 32 characters, the brand), the bytes sent through the transport; then, only with
//      the drawer flag and a cash receipt, `cash_drawer_kick` with the brand sent through the same
//      transport. The kick's failure is ignored: the receipt counts as printed.
//   4. Any error gives `failed`, and so does the limit passing. What was handed to the transport
//      stays handed, but a job that answers after the limit is not reported again and starts no
//      further step (no kick after a receipt reported failed).
// Kitchen chits go the same way under the same limit, each to the kitchen printer the chit names
// (its host, and its port or 9100, through the core's send_to_printer), else through the
// terminal's transport:
//   - one cart line's chit (`print_cart_line_chit`): rendered by the core for the line's key;
//     its recipe chit (`print_cart_line_recipe_chit`) the same way;
//   - the whole cart's chit (`print_cart_kitchen_chit`): rendered first, then through the terminal's
//     transport;
//   - a fired round's chits (`print_round_chits`): the core's flat chits of each line in cart
//     order, rendered one by one (for the brand of the line's kitchen printer when it names one)
//     and sent one after another, each line to the kitchen printer its line chit named before the
//     round went out (`round_printer_targets`), else through the terminal's transport. A line whose
//     chits cannot be made is left out and the others still go; a send that fails ends that
//     printer's part of the round (the lines still to go there are not tried), the other printers'
//     lines still go. A line with no kitchen printer while the terminal has no transport is not
//     printed and not named (a kitchen that works from its screen). What was not printed is
//     answered by name.
// The futures answer on the GUI thread and never fail or cancel.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "frame/timer_source.h"

namespace velto::ui::checkout {

// The result of every print job of the checkout screens, in this order.
enum class PrintState { idle, printing, printed, failed, noPrinter };
// "PrintState." and the value's name ("PrintState.noPrinter").
QString print_state_text(PrintState state);
// The value's name alone, as the screens bind it ("noPrinter").
QString print_state_name(PrintState state);

// Exactly "star" is the star brand; any other text, or none, epson.
core_bridge::CoreEnums::PrinterBrand printer_brand_of(const std::optional<QString>& brand);

// The line width in characters of every receipt and chit asked for.
inline constexpr quint32 kPrintWidthChars = 32;
// How long one print job may take before it counts as failed.
inline constexpr std::chrono::milliseconds kPrintLimit{15000};

// One transport of the terminal's printer, as it was chosen when opened: bytes sent through one
// link reach one printer in the order sent.
class PrinterLink {
 public:
  virtual ~PrinterLink() = default;
  // True once the bytes were handed over, false on the transport's error.
  virtual QFuture<bool> send(const QByteArray& bytes) = 0;
};

// The terminal's printer as the checkout reaches it.
class ReceiptPrinter {
 public:
  virtual ~ReceiptPrinter() = default;
  // The transport the device settings name now; none without a printer.
  virtual std::shared_ptr<PrinterLink> open() = 0;
};

// A sale's receipt, then the drawer's kick when `open_drawer` is set: the caller sets it when the
// sale put cash in the drawer (a cash sale, any cash leg of a split, a cash tip), never for a
// reprint. `printer` none: `noPrinter`.
QFuture<PrintState> print_receipt_view(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                       frame::TimerSource& timers, const core_bridge::ReceiptView& receipt,
                                       bool open_drawer);

// The bytes of another print (a till report, a past sale's receipt) as the core renders them for
// the brand, the branch name (or "") and the signed-in session's currency code (or "").
using PrintRender = std::function<QFuture<core_bridge::Reply<QByteArray>>(
    core_bridge::CoreEnums::PrinterBrand brand, const QString& branch, const QString& currency)>;
// Those bytes rendered and sent as one job under the same limit and with the same outcomes as a
// receipt (no kick). `printer` none: `noPrinter`.
QFuture<PrintState> print_rendered(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                   frame::TimerSource& timers, PrintRender render);

// The drawer's kick alone (a cash sale without a receipt to print), under the same limit:
// `printed` once handed over, `noPrinter` without a printer, else `failed`.
QFuture<PrintState> open_cash_drawer(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                     frame::TimerSource& timers);

// --- Kitchen chits of the cart (the previews' sends) ---
// One line's chit: to the network printer its target names (the terminal's printer not consulted;
// a host without a port is `failed`), else through the terminal's printer (none: `noPrinter`).
QFuture<PrintState> print_cart_line_chit(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                         frame::TimerSource& timers, const core_bridge::CartLineChit& chit);
// The whole cart's chit, always through the terminal's printer.
QFuture<PrintState> print_cart_kitchen_chit(std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource& timers,
                                            const core_bridge::CartKitchenChit& chit);
// The toast of a chit's print: its text key and tone (printed "printing.chit_sent" success, no
// printer "printing.no_printer" warning, anything else "printing.failed" danger).
struct ChitSay {
  QString key;
  QString tone;
};
ChitSay say_chit_print(PrintState state);

// Where a chit goes and how it is rendered: the cart, the table's label and the bill's reference it
// prints, and the cart's dine-in choice.
struct ChitContext {
  std::optional<QString> table_id;
  std::optional<QString> table_label;
  std::optional<QString> ticket_ref;
  bool dine_in = false;
};

// The chits the previews show, rendered by the core for the terminal's printer as they would print:
// one cart line's, the whole cart's. A failure: the device's set-up could not be read, or the core
// could not make the chit.
QFuture<core_bridge::Reply<core_bridge::CartLineChit>> build_cart_line_chit(const core_bridge::CoreHandle& core,
                                                                            const ChitContext& context,
                                                                            const QString& line_key);
QFuture<core_bridge::Reply<core_bridge::CartKitchenChit>> build_cart_kitchen_chit(const core_bridge::CoreHandle& core,
                                                                                  const ChitContext& context);

// One cart line's chit: `printed`, `noPrinter` (no kitchen printer named and no transport), else
// `failed` (the chit not made, the send refused or the limit passed).
QFuture<PrintState> print_cart_line_chit(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                         frame::TimerSource& timers, const ChitContext& context,
                                         const QString& line_key);
// One cart line's recipe chit (what goes into the dish), rendered by the core for the line's key
// and sent the same way with the same outcomes.
QFuture<PrintState> print_cart_line_recipe_chit(const core_bridge::CoreHandle& core,
                                                std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource& timers,
                                                const ChitContext& context, const QString& line_key);
// The whole cart's chit, through the terminal's transport.
QFuture<PrintState> print_cart_kitchen_chit(const core_bridge::CoreHandle& core,
                                            std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource& timers,
                                            const ChitContext& context);

// A round's chits: `idle` when there was nothing to print or no printer for any line (nothing is
// said then), `printed` when every line's chits were sent, else `failed` with the names of the lines
// not printed, in cart order. `targets` holds each line's kitchen printer, by position (a missing or
// empty target: the terminal's transport).
struct RoundPrint {
  PrintState state = PrintState::idle;
  QList<QString> unprinted;
};
QFuture<RoundPrint> print_round_chits(const core_bridge::CoreHandle& core, std::shared_ptr<ReceiptPrinter> printer,
                                      frame::TimerSource& timers, const QList<core_bridge::CartLineView>& lines,
                                      const QList<core_bridge::ChitPrinterTarget>& targets,
                                      const std::optional<QString>& table_label,
                                      const std::optional<QString>& ticket_ref);

// The item a line's kitchen printer is chosen by: a combo's first pick, else the line's item.
QString routing_item_of(const core_bridge::CartLineView& line);
// The kitchen printer of each line of a cart about to be fired, by position: the target of the
// line's chit (`cart_line_chit`), asked once per routing item, one after another; a line whose
// chit cannot be made (or a device configuration not read) gets an empty target. Answers on the
// GUI thread; never fails.
QFuture<QList<core_bridge::ChitPrinterTarget>> round_printer_targets(const core_bridge::CoreHandle& core,
                                                                     const QList<core_bridge::CartLineView>& lines,
                                                                     const ChitContext& context);

}  // namespace velto::ui::checkout
