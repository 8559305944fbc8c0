/*
 * Turns a receipt into a flat list of paper rows for the view, and prints receipts from a preview.
 * receipt_rows() builds the list from the receipt and a PaperInputs of words, formatters and
 * switches; ReceiptPaperNotifier::rows() fills those inputs from the core and its own properties,
 * then converts each row to a map. Amounts stay in integer minor units until the money formatter
 * makes them text. ReceiptPreview reads its branch, currency and logo once, when it is made, and
 * lets one print run at a time, with the outcome shown as a toast on request.
 */
#include "checkout/receipt_paper.h"

#include <QBuffer>
#include <QFile>

#include <cmath>

#include "checkout/receipt_paper_notifier.h"
#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;
using Kind = PaperRow::Kind;

namespace {

// Leaves the kind at its default. A caller that wants the same look under another kind, as the
// order box does, changes the kind afterwards.
PaperRow text_row(QString text, int size, int weight, bool centred, bool muted = false) {
  PaperRow r;
  r.label = std::move(text);
  r.size = size;
  r.weight = weight;
  r.centred = centred;
  r.muted = muted;
  return r;
}
// Bold sets the type as well as the flag: 15 at weight 700, against 14 at 400. An empty amount is
// allowed and is how notes and free modifiers are listed.
PaperRow money_row(QString label, QString amount, bool bold = false, bool muted = false) {
  PaperRow r;
  r.kind = Kind::money;
  r.label = std::move(label);
  r.amount = std::move(amount);
  r.bold = bold;
  r.muted = muted;
  r.size = bold ? 15 : 14;
  r.weight = bold ? 700 : 400;
  return r;
}
PaperRow rule() {
  PaperRow r;
  r.kind = Kind::rule;
  return r;
}
bool present(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// "Latte" with size "Large" gives "Latte (Large)"; with no size, an empty one or a one-size label
// it stays "Latte".
QString name_with_size(const QString& name, const std::optional<QString>& size) {
  if (!size || size->isEmpty() || one_size(*size)) return name;
  return name + QStringLiteral(" (") + *size + u')';
}

// A modifier keeps its row even when its price is left out. The price shows only if the caller
// asks for it and it is at least 1 minor unit.
void mod_row(QList<PaperRow>& out, const QString& prefix, const cb::ReceiptModifierView& m, bool prices,
             const PaperInputs& in) {
  out.append(money_row(prefix + m.name, prices && m.price_minor >= 1 ? in.money(m.price_minor, true) : QString(),
                       false, true));
}

// Shows a line either as a breakdown or as one total. For 2 items with a line total of 1300 and an
// add-on of 150, the unit is 650 and the base 500: the rows read 500, + 150, then 2 × 650 with
// 1300. With a total of 1301 the unit isn't whole, so the head carries the quantity and 1301, and
// the add-on has no price.
void line_block(QList<PaperRow>& out, const cb::ReceiptLineView& line, const QString& notes, const PaperInputs& in) {
  // Raised to at least 1 because the quantity is the divisor below; a zero would make the
  // remainder and the division undefined.
  const qint64 qty = std::max<qint64>(line.qty, 1);
  const QList<cb::ReceiptModifierView> mods = line.addons + line.optionals;
  qint64 mod_sum = 0;
  // Skips the same prices that mod_row() leaves blank, so in a breakdown the base and the printed
  // modifier prices add up to the unit price.
  for (const auto& m : mods) {
    if (m.price_minor >= 1) mod_sum += m.price_minor;
  }
  const bool divides = line.line_total_minor % qty == 0;
  const qint64 unit = divides ? line.line_total_minor / qty : 0;
  const qint64 base = unit - mod_sum;
  // A negative base means the modifiers cost more than the unit, and without a priced modifier
  // there is nothing to split. Both cases fall back to the single total.
  const bool breakdown = divides && base >= 0 && mod_sum >= 1;
  QString head = name_with_size(line.name, line.size_label);
  if (!breakdown && qty != 1) head = quantity(qty) + u' ' + head;
  out.append(money_row(head, in.money(breakdown ? base : line.line_total_minor, false), true));
  for (const auto& m : mods) mod_row(out, QStringLiteral("  + "), m, breakdown, in);
  if (breakdown) {
    out.append(money_row(ltr(QString::number(qty) + QStringLiteral(" \u00d7 ") + in.money(unit, false)),
                         in.money(line.line_total_minor, false), true));
  }
  // Printed as a negative amount beside the staff label; the base and the line total above are not
  // recomputed from it.
  if (present(line.staff_label)) {
    out.append(money_row(QStringLiteral("  \u2605 ") + *line.staff_label, in.money(-line.staff_comp_minor, false)));
  }
  if (line.note) out.append(money_row(QStringLiteral("  ") + notes + u' ' + *line.note, {}, false, true));
}

// The head is quantity times unit price, so 2 at 900 shows 1800. Part surcharges and modifier
// prices are listed beside their parts and are not added to that figure here.
void combo_block(QList<PaperRow>& out, const cb::ReceiptLineView& line, const QString& notes, const PaperInputs& in) {
  out.append(money_row(quantity(line.qty) + u' ' + line.name, in.money(line.qty * line.unit_price_minor, false), true));
  for (const cb::ReceiptPartView& part : line.parts) {
    out.append(money_row(QStringLiteral("  ") + quantity(part.qty) + u' ' + name_with_size(part.name, part.size_label),
                         part.surcharge_minor >= 1 ? in.money(part.surcharge_minor, true) : QString()));
    // Prices are always asked for here, since a combo has no breakdown that could rule them out.
    for (const auto& m : part.addons + part.optionals) mod_row(out, QStringLiteral("    + "), m, true, in);
    if (part.note) out.append(money_row(QStringLiteral("    ") + notes + u' ' + *part.note, {}, false, true));
  }
  if (line.note) out.append(money_row(QStringLiteral("  ") + notes + u' ' + *line.note, {}, false, true));
}

}  // namespace

// Ignores case and outer spaces, so " One Size " matches. Only these two English spellings count;
// any other label is printed as a real size.
bool one_size(const QString& label) {
  const QString l = label.trimmed().toLower();
  return l == QLatin1String("one_size") || l == QLatin1String("one size");
}

// Takes the rate as a fraction and gives at most one decimal: 0.14 becomes 140 tenths and "14",
// 0.125 becomes "12.5", and 0.0833 is rounded to "8.3". Rounding to whole tenths before the
// remainder test keeps floating-point noise from turning a whole percent into a decimal one.
QString vat_percent(double rate) {
  const qint64 tenths = std::llround(rate * 1000.0);
  if (tenths % 10 == 0) return QString::number(tenths / 10);
  return QString::number(static_cast<double>(tenths) / 10.0, 'f', 1);
}

// The number in the box, as the printed receipt has it: the display number, else the reference,
// else the number.
QString paper_order_number(const cb::ReceiptView& r) {
  if (r.display_number && !r.display_number->trimmed().isEmpty()) return u'#' + *r.display_number;
  if (!r.order_ref.isEmpty()) return u'#' + r.order_ref;
  if (r.order_number) return u'#' + QString::number(*r.order_number);
  // Last resort, without the "#": the part of the local id before its first dash, so
  // "3fa85f64-5717" gives "3FA85F64".
  return r.local_order_id.section(u'-', 0, 0).toUpper();
}

QList<PaperRow> receipt_rows(const cb::ReceiptView& r, const PaperInputs& in) {
  QList<PaperRow> out;
  const auto& tr = in.tr;
  if (r.is_voided) {
    PaperRow v = text_row(QStringLiteral("*** ") + tr(QStringLiteral("receipt.voided")) + QStringLiteral(" ***"), 15,
                          700, true);
    v.voided = true;
    out.append(v);
  }
  if (in.has_logo) {
    PaperRow logo;
    logo.kind = Kind::logo;
    out.append(logo);
  }
  out.append(rule());
  // A blank branch name falls back to a fixed one, so the heading is never an empty row.
  const QString branch = in.branch_name.trimmed().isEmpty() ? QStringLiteral("VELTO") : in.branch_name.toUpper();
  out.append(text_row(branch, 14, 700, true));
  // Needs both the flag and a channel. Any channel other than "in_mall" gets the general delivery
  // word.
  if (r.is_delivery && r.delivery_channel) {
    const QString channel = *r.delivery_channel == QLatin1String("in_mall") ? tr(QStringLiteral("delivery.in_mall"))
                                                                             : tr(QStringLiteral("receipt.delivery"));
    out.append(text_row(QStringLiteral("\u2014 ") + channel.toUpper() + QStringLiteral(" \u2014"), 13, 400, true, true));
  }
  out.append(rule());
  out.append(text_row(tr(QStringLiteral("receipt.order")).toUpper(), 13, 700, true));
  // Kept for the comparison below. With no display number and a reference of A12, this is already
  // "#A12", and the equality test then leaves the separate reference row out.
  const QString number = paper_order_number(r);
  PaperRow box = text_row(number, 30, 800, true);
  box.kind = Kind::order_box;
  out.append(box);
  out.append(text_row(in.time(r.created_at), 13, 700, true));
  // The sale's reference with the service when it is not the number in the box; said once.
  if (!r.order_ref.isEmpty() && u'#' + r.order_ref != number) {
    out.append(text_row(tr(QStringLiteral("receipt.ref")) + u' ' + ltr(r.order_ref), 13, 700, true));
  }
  // A mode other than these two prints nothing.
  if (!r.is_delivery && r.service_mode) {
    if (*r.service_mode == QLatin1String("dine_in")) out.append(text_row(tr(QStringLiteral("charge.dine_in")), 13, 700, true));
    if (*r.service_mode == QLatin1String("takeaway")) out.append(text_row(tr(QStringLiteral("charge.pickup")), 13, 700, true));
  }
  out.append(rule());
  // The block brings its own closing rule, so a sale that isn't a delivery doesn't get two rules
  // in a row.
  if (r.is_delivery) {
    if (r.customer_name) out.append(money_row(tr(QStringLiteral("receipt.customer")), *r.customer_name));
    if (r.customer_phone) out.append(money_row(tr(QStringLiteral("receipt.phone")), *r.customer_phone));
    if (r.delivery_address) out.append(text_row(tr(QStringLiteral("receipt.address")) + u' ' + *r.delivery_address, 14, 400, false));
    if (r.delivery_zone) out.append(money_row(tr(QStringLiteral("receipt.zone")), *r.delivery_zone));
    if (r.delivery_ref) out.append(money_row(tr(QStringLiteral("receipt.delivery_ref")), *r.delivery_ref));
    if (r.payment_hint) out.append(money_row(tr(QStringLiteral("receipt.payment_hint")), *r.payment_hint));
    if (r.delivery_notes && !r.delivery_notes->trimmed().isEmpty()) {
      out.append(text_row(tr(QStringLiteral("receipt.notes")) + u' ' + *r.delivery_notes, 14, 400, false));
    }
    out.append(rule());
  }
  const QString notes = tr(QStringLiteral("receipt.notes"));
  for (const cb::ReceiptLineView& line : r.lines) {
    if (line.kind == QLatin1String("combo")) {
      combo_block(out, line, notes, in);
    } else {
      line_block(out, line, notes, in);
    }
  }
  if (r.note) out.append(text_row(notes + u' ' + *r.note, 14, 400, false));
  out.append(rule());

  // Deals are added back so that the column adds up for the reader. With a subtotal_minor of 4500
  // and deals of 300 and 200, the subtotal row shows 5000, followed by -300 and -200.
  qint64 deals = 0;
  for (const auto& d : r.deals) deals += d.discount_minor;
  out.append(money_row(tr(QStringLiteral("order.subtotal")), in.money(r.subtotal_minor + deals, false)));
  for (const auto& d : r.deals) out.append(money_row(d.name, in.money(-d.discount_minor, false)));
  if (r.discount_minor > 0) out.append(money_row(tr(QStringLiteral("order.discount")), in.money(-r.discount_minor, false)));
  if (r.service_charge_minor > 0) {
    out.append(money_row(tr(QStringLiteral("order.service_charge")), in.money(r.service_charge_minor, false)));
  }
  if (r.tax_minor > 0) {
    out.append(money_row(tr(QStringLiteral("receipt.vat")) + QStringLiteral(" (") + vat_percent(r.tax_rate) +
                             QStringLiteral("%)"),
                         in.money(r.tax_minor, false)));
  }
  if (r.delivery_fee_minor > 0) out.append(money_row(tr(QStringLiteral("receipt.delivery_fee")), in.money(r.delivery_fee_minor, false)));
  out.append(money_row(tr(QStringLiteral("order.total")).toUpper(), in.money(r.total_minor, false), true));
  // Independent of the tax row above: a receipt with inclusive prices carries this sentence even
  // when the tax amount is zero and its row is missing.
  if (r.tax_inclusive) {
    out.append(text_row(tr(QStringLiteral("receipt.prices_include_vat")) + QStringLiteral(" (") + vat_percent(r.tax_rate) +
                            QStringLiteral("%)"),
                        14, 400, false));
  }
  // Listed below the total for information, as a muted negative amount; the total printed above is
  // total_minor as it came.
  if (r.service_charge_waived_minor > 0) {
    out.append(money_row(tr(QStringLiteral("receipt.service_waived")), in.money(-r.service_charge_waived_minor, false),
                         false, true));
    if (r.service_charge_waived_by_name) out.append(text_row(*r.service_charge_waived_by_name, 14, 400, false));
  }
  // Also below the total, and not added to it here.
  if (r.tip_minor > 0) out.append(money_row(tr(QStringLiteral("order.tip")), in.money(r.tip_minor, false)));

  // With listed payments, cash and change appear only when both are above zero: 20000 tendered
  // with 1500 change shows both rows, exact cash shows neither. Without a payment list, a cash
  // sale prints both rows even at zero.
  if (!r.payments.isEmpty()) {
    for (const auto& p : r.payments) out.append(money_row(p.label, in.money(p.amount_minor, false)));
    if (r.amount_tendered_minor > 0 && r.change_minor > 0) {
      out.append(money_row(tr(QStringLiteral("receipt.cash")), in.money(r.amount_tendered_minor, false), false, true));
      out.append(money_row(tr(QStringLiteral("order.change")), in.money(r.change_minor, false)));
    }
  } else if (r.is_cash) {
    out.append(money_row(tr(QStringLiteral("receipt.cash")), in.money(r.amount_tendered_minor, false)));
    out.append(money_row(tr(QStringLiteral("order.change")), in.money(r.change_minor, false)));
  }
  out.append(rule());
  out.append(text_row(r.payment_label.toUpper(), 14, 700, true));
  out.append(text_row(in.footer, 14, 700, true));
  if (in.stub) {
    PaperRow stub;
    stub.kind = Kind::stub;
    stub.label = tr(QStringLiteral("receipt.powered_by")) + QStringLiteral(" velto");
    out.append(stub);
    // Nested on purpose of layout: the app row follows the stub and can't appear without it.
    if (in.get_app) {
      PaperRow app;
      app.kind = Kind::get_app;
      out.append(app);
    }
  }
  return out;
}

// Repaints the image in one ink and keeps each pixel's transparency, so the shape comes from the
// alpha channel alone. A picture without transparency becomes a solid rectangle. The result is a
// null image when the file can't be loaded.
QImage silhouette_of(const QString& path, int height, QColor ink) {
  QImage image(path);
  if (image.isNull()) return {};
  // Only ever shrinks, with the width following: 540 high becomes 270 at half the width, while a
  // smaller logo keeps its size.
  if (image.height() > height) image = image.scaledToHeight(height, Qt::SmoothTransformation);
  // The loop below treats each scan line as QRgb values with plain, unmultiplied alpha. That holds
  // for this format and not for indexed or premultiplied ones, so the conversion must come first.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(line[x]));
  }
  return image;
}

// Gives the picture as a data URL, so the view needs no file of its own. It is loaded, scaled and
// encoded again on each call, and is empty when the path is empty or unreadable.
QString ReceiptPaperNotifier::logo_silhouette() const {
  if (logo_path_.isEmpty()) return {};
  const QImage image = silhouette_of(logo_path_, 270, QColor(0x1A, 0x1A, 0x1A));
  if (image.isNull()) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString get_app_link() { return QStringLiteral("velto.example/en"); }

QStringList ReceiptPaperNotifier::qr_rows() {
  // Read on the first call and kept for the life of the process. That includes a failed open,
  // which leaves the list empty from then on. Skipping empty parts stops a final newline from
  // adding a blank row.
  static const QStringList rows = [] {
    QFile file(QStringLiteral(":/qt/qml/Velto/Checkout/print/qr_pattern.txt"));
    if (!file.open(QIODevice::ReadOnly)) return QStringList();
    return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }();
  return rows;
}

// Setting the same pointer again emits nothing, whereas the setters below emit on every call, even
// for an equal value.
void ReceiptPaperNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit changed();
}
void ReceiptPaperNotifier::set_receipt(const QVariant& receipt) {
  if (receipt.canConvert<cb::ReceiptView>()) {
    receipt_ = receipt.value<cb::ReceiptView>();
  } else {
    // A value of another type, an invalid one included, clears the receipt, and rows() then
    // returns an empty list.
    receipt_.reset();
  }
  emit changed();
}
void ReceiptPaperNotifier::set_branch_name(const QString& name) {
  branch_name_ = name;
  emit changed();
}
void ReceiptPaperNotifier::set_currency(const QString& currency) {
  currency_ = currency;
  emit changed();
}
void ReceiptPaperNotifier::set_logo_path(const QString& path) {
  logo_path_ = path;
  emit changed();
}

QVariantList ReceiptPaperNotifier::rows() const {
  if (!receipt_ || !shared_) return {};
  const cb::CoreHandle core = shared_->core();
  // A failed core call doesn't stop the paper: without the config the stub and app rows are left
  // out, without the footer its text is empty, and a time that can't be formatted shows as its raw
  // stamp.
  const auto config = api::device_config(core);
  const auto footer = api::receipt_footer(core);
  PaperInputs in;
  in.tr = [](const QString& key) { return Texts::instance()->tr(key); };
  const QString currency = currency_;
  // The formatter gets "en" whatever language the words around the amounts are in.
  in.money = [currency](qint64 minor, bool signed_) { return money(minor, currency, u"en", signed_); };
  in.time = [core](const QString& stamp) {
    const auto r = api::format_time(core, stamp, cb::CoreEnums::TimeStyle::Receipt);
    return r.ok() ? r.value() : stamp;
  };
  in.branch_name = branch_name_;
  in.footer = footer.ok() ? footer.value() : QString();
  in.has_logo = !logo_path_.isEmpty();
  in.stub = config.ok() && config.value().show_receipt_stub;
  in.get_app = config.ok() && config.value().show_receipt_get_velto;
  QVariantList out;
  for (const PaperRow& row : receipt_rows(*receipt_, in)) {
    // Indexed by the number of the row's kind, so the names must stay in the order of
    // PaperRow::Kind. A new kind needs its name added at the same position, or the lookup reads
    // the wrong name or runs past the end.
    static const char* const kinds[] = {"text", "money", "rule", "orderBox", "logo", "stub", "getApp"};
    out.append(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[static_cast<int>(row.kind)])},
                           {QStringLiteral("label"), row.label},
                           {QStringLiteral("amount"), row.amount},
                           {QStringLiteral("bold"), row.bold},
                           {QStringLiteral("muted"), row.muted},
                           {QStringLiteral("size"), row.size},
                           {QStringLiteral("weight"), row.weight},
                           {QStringLiteral("centred"), row.centred},
                           {QStringLiteral("voided"), row.voided}});
  }
  return out;
}

void say_receipt_print(PrintState state) {
  auto* toasts = AppToastNotifier::instance();
  const auto tr = [](const char* key) { return Texts::instance()->tr(QLatin1String(key)); };
  switch (state) {
    case PrintState::noPrinter:
      toasts->show(tr("receipt.no_printer"), QStringLiteral("exclamationmark.triangle"), QStringLiteral("warning"), {});
      return;
    case PrintState::printed:
      toasts->show(tr("receipt.printed"), QStringLiteral("checkmark.circle"), QStringLiteral("success"), {});
      return;
    // Every state but the two above is told as a failure, idle included. print_receipt() returns
    // idle for a refused call without coming through here.
    default:
      toasts->show(tr("receipt.print_failed"), QStringLiteral("xmark.circle"), QStringLiteral("danger"), {});
  }
}

// Each value is taken only if its call succeeded and, for the logo and the session, something was
// there; otherwise the member keeps its initial value. Later changes in the core are not picked
// up.
ReceiptPreview::ReceiptPreview(cb::CoreHandle core, std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource* timers,
                               QObject* parent)
    : QObject(parent), core_(std::move(core)), printer_(std::move(printer)), timers_(timers) {
  const auto logo = api::org_logo_local_path(core_);
  if (logo.ok() && logo.value()) logo_path_ = *logo.value();
  const auto config = api::device_config(core_);
  if (config.ok()) branch_name_ = config.value().branch_name.value_or(QString());
  const auto session = api::current_session(core_);
  if (session.ok() && session.value()) currency_ = session.value()->currency_code;
}
// Tells a print still under way that the preview is gone; its continuation holds a copy of the
// same flag pointer.
ReceiptPreview::~ReceiptPreview() { *alive_ = false; }

// Ignores a value that isn't a receipt. The future can be dropped because the continuation resets
// the printing flag itself.
void ReceiptPreview::print(const QVariant& receipt) {
  if (receipt.canConvert<cb::ReceiptView>()) (void)print_receipt(receipt.value<cb::ReceiptView>());
}

QFuture<PrintState> ReceiptPreview::print_receipt(const cb::ReceiptView& receipt, bool say) {
  // While a print runs, or without a timer source, the call starts nothing and answers idle at
  // once.
  if (printing_ || timers_ == nullptr) return QtFuture::makeReadyFuture(PrintState::idle);
  // Set before the print starts, so a second call made in the meantime is refused.
  printing_ = true;
  emit changed();
  auto alive = alive_;
  QPointer<ReceiptPreview> self(this);
  return frame::mapped(print_receipt_view(core_, printer_, *timers_, receipt, false),
                       [alive, self, say](PrintState state) {
        // Comes before the alive test because the toast doesn't touch the preview: the outcome is
        // still told after the preview has been closed, while the flag and signal below need the
        // object.
        if (say) say_receipt_print(state);
        if (*alive && self) {
          self->printing_ = false;
          emit self->changed();
        }
        return state;
      });
}

}  // namespace velto::ui::checkout
