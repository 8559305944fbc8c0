/*
 * Prints a previewed chit and chains the clearing of its kitchen notes behind the print's result.
 * The QML entry points unpack their variants and call the typed ones, which raise printing_, start
 * the print and hand its future to after(). There one shared finish step lowers the flag, shows
 * the toasts and answers the caller. The continuations own copies of the core handle and the alive
 * flag, so they can run once the preview is gone.
 */
#include "checkout/chit_preview.h"

#include <QPointer>
#include <QPromise>

#include "core_bridge/gen/stubs.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;

namespace {

// QML's undefined and null both become nullopt, the walk-in cart.
std::optional<QString> optional_text(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString();
}

QString chit_text(const QString& key) { return Texts::instance()->tr(key); }

}  // namespace

// sent_key replaces only the wording of a printed result; the tone stays the one say_chit_print
// chose. A missing printer keeps the printer icon, as it is a warning and not a failed print.
void toast_chit_print(PrintState state, const QString& sent_key) {
  ChitSay say = say_chit_print(state);
  if (state == PrintState::printed) say.key = sent_key;
  const bool trouble = state != PrintState::printed && state != PrintState::noPrinter;
  AppToastNotifier::instance()->show(chit_text(say.key), trouble ? QStringLiteral("xmark.circle") : QStringLiteral("printer"),
                                     say.tone, {});
}

ChitPreview::ChitPreview(cb::CoreHandle core, std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource* timers,
                         QObject* parent)
    : QObject(parent), core_(std::move(core)), printer_(std::move(printer)), timers_(timers) {}
// The continuations of after() share this flag and read it before they touch the preview.
ChitPreview::~ChitPreview() { *alive_ = false; }

// A variant that holds no line chit is ignored without a toast. The future is dropped, as QML
// follows the printing property instead.
void ChitPreview::printLine(const QVariant& chit, const QString& lineKey, const QVariant& tableId) {
  if (chit.canConvert<cb::CartLineChit>()) (void)print_line(chit.value<cb::CartLineChit>(), lineKey, optional_text(tableId));
}
void ChitPreview::printCart(const QVariant& chit, const QVariant& tableId) {
  if (chit.canConvert<cb::CartKitchenChit>()) (void)print_cart(chit.value<cb::CartKitchenChit>(), optional_text(tableId));
}

QFuture<PrintState> ChitPreview::print_line(const cb::CartLineChit& chit, const QString& line_key,
                                            const std::optional<QString>& table_id) {
  // A second press is answered idle at once and shows no toast, since it never reaches after().
  if (printing_ || timers_ == nullptr) return QtFuture::makeReadyFuture(PrintState::idle);
  printing_ = true;
  emit changed();
  // The clearing may start after the preview is destroyed, so the lambda takes this copy and not
  // the object.
  const cb::CoreHandle core = core_;
  return after(print_cart_line_chit(core_, printer_, *timers_, chit),
               [core, table_id, line_key] { return api::cart_clear_line_kitchen_note(core, table_id, line_key); });
}

QFuture<PrintState> ChitPreview::print_cart(const cb::CartKitchenChit& chit, const std::optional<QString>& table_id) {
  // The flag is shared with print_line, so a running line send holds back the whole cart's as
  // well.
  if (printing_ || timers_ == nullptr) return QtFuture::makeReadyFuture(PrintState::idle);
  printing_ = true;
  emit changed();
  const cb::CoreHandle core = core_;
  return after(print_cart_kitchen_chit(printer_, *timers_, chit),
               [core, table_id] { return api::cart_clear_all_kitchen_notes(core, table_id); });
}

QFuture<PrintState> ChitPreview::after(QFuture<PrintState> printed,
                                       std::function<QFuture<cb::Reply<cb::Unit>>()> clear) {
  auto promise = std::make_shared<QPromise<PrintState>>();
  promise->start();
  QFuture<PrintState> out = promise->future();
  auto alive = alive_;
  QPointer<ChitPreview> self(this);
  // The button is ready again and the toasts shown, whatever the clearing answered.
  auto finish = [alive, self, promise](PrintState state, bool notes_kept) {
    // The flag falls before the future is answered, so whoever waits on the result finds the
    // button already released.
    if (*alive && self) {
      self->printing_ = false;
      emit self->changed();
    }
    toast_chit_print(state);
    if (notes_kept) {
      AppToastNotifier::instance()->show(chit_text(QStringLiteral("printing.notes_kept")),
                                         QStringLiteral("exclamationmark.triangle"), QStringLiteral("warning"), {});
    }
    promise->addResult(state);
    promise->finish();
  };
  frame::when_or(printed, nullptr, PrintState::failed, [finish, clear](PrintState state) {
    // Notes whose chit did not print stay in the cart, and the clearing is not even asked for.
    if (state != PrintState::printed) return finish(state, false);
    // A failed clearing still answers printed, because the paper is out; it only adds the warning.
    frame::when(clear(), [finish](const cb::Reply<cb::Unit>& cleared) { finish(PrintState::printed, !cleared.ok()); });
  });
  return out;
}

}  // namespace velto::ui::checkout
