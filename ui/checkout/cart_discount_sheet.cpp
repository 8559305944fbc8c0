/*
 * Turns discount values into texts and back, works out which discount kinds a user is offered, and
 * runs the sheet that reads, applies and clears a cart's discount through the core. open() reads
 * the cart's discount, and the preset list when none was given, then start() fills the state the
 * properties show. apply() needs that state: it validates the chosen value, asks the core for a
 * decision and reaches send() directly or through a manager's approval. Replies can arrive after
 * the sheet is gone, so the callbacks hold it through a QPointer and check it first.
 */
#include "checkout/cart_discount_sheet.h"

#include <QRegularExpression>

#include <cmath>

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/motion.h"
#include "design_system/texts.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;

namespace {

const QString kPreset = QStringLiteral("preset");
const QString kAmount = QStringLiteral("manual_amount");
const QString kPercent = QStringLiteral("manual_percent");

// Adds a half to the magnitude and puts the sign back, so halves move away from zero: 2.5 gives 3
// and -2.5 gives -3.
qint64 round_away(double v) { return static_cast<qint64>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

QString catalog_text(const QString& key) { return Texts::instance()->tr(key); }

QList<cb::DiscountView> active_presets(const QList<cb::DiscountView>& list) {
  QList<cb::DiscountView> out;
  for (const auto& d : list) {
    if (d.is_active) out.append(d);
  }
  return out;
}

// Whether `name` holds the figure `pct` as a percentage of its own: the figure in any digits, not
// part of a longer number, then "%" or "٪" (a space between allowed).
bool name_carries_percent(const QString& name, const QString& pct) {
  // The name is first rewritten with ASCII digits, "." and "%", so one pattern covers the scripts:
  // "١٠٪" becomes "10%".
  QString plain;
  plain.reserve(name.size());
  for (const QChar c : name) {
    if (c.isDigit() && c.digitValue() >= 0) plain += QChar(u'0' + c.digitValue());
    else if (c == QChar(0x066B) || c == QLatin1Char(',')) plain += QLatin1Char('.');  // decimal separators
    else if (c == QChar(0x066A)) plain += QLatin1Char('%');
    else plain += c;
  }
  // With pct "10", the lookbehind rejects "110%" and the lookahead rejects "10.5%", while "10 %"
  // matches. Escaping keeps the point in "12.5" from matching any character.
  const QRegularExpression figure(QStringLiteral("(?<![0-9.])") + QRegularExpression::escape(pct) +
                                  QStringLiteral("(?![0-9]|\\.[0-9])\\s?%"));
  return figure.match(plain).hasMatch();
}

}  // namespace

QString percent_text(qint64 bps) {
  const qint64 whole = bps / 100;
  const qint64 rest = std::abs(bps % 100);
  if (rest == 0) return QString::number(whole);
  // The remainder is padded to two digits before a trailing zero is dropped: 1205 leaves 5, "05",
  // so "12.05"; 1250 leaves "50", so "12.5". Without the padding 1205 would read as "12.5".
  QString frac = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
  if (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
  return QString::number(whole) + QLatin1Char('.') + frac;
}

std::optional<qint64> percent_bps(const QString& text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || t.isEmpty() || !std::isfinite(v)) return std::nullopt;
  // Rounded rather than truncated because the product can fall just short: 1.15 * 100 is slightly
  // under 115 in binary and would be cut to 114.
  return round_away(v * 100.0);
}

QString preset_label(const cb::DiscountView& preset) {
  if (preset.dtype != QLatin1String("percentage")) return preset.name;
  // A percentage preset stores a fraction, so times 1000 gives tenths of a percent: 0.125 becomes
  // 125 and reads "12.5", 0.10 becomes 100 and reads "10".
  const qint64 tenths = round_away(preset.value * 1000.0);
  const QString pct = tenths % 10 == 0 ? QString::number(tenths / 10)
                                       : QString::number(tenths / 10) + QLatin1Char('.') + QString::number(std::abs(tenths % 10));
  // A name that already carries its figure ("Staff 10%", "خصم ١٠٪") is shown once.
  if (name_carries_percent(preset.name, pct)) return preset.name;
  return preset.name + QLatin1Char(' ') + pct + QLatin1Char('%');
}

std::optional<QString> cart_discount_label(const cb::CartDiscountView& d, const QList<cb::DiscountView>& list,
                                           const QString& currency) {
  if (d.kind == kPreset) {
    for (const auto& p : list) {
      if (d.preset_id && p.id == *d.preset_id) return preset_label(p);
    }
    return std::nullopt;
  }
  if (d.kind == kAmount) {
    return catalog_text(QStringLiteral("discount.manual_amount")) + QLatin1Char(' ') +
           money(d.manual_amount_minor.value_or(0), currency, VeltoLocale::instance()->code());
  }
  if (d.kind == kPercent) {
    return catalog_text(QStringLiteral("discount.manual_percent")) + QLatin1Char(' ') + percent_text(d.percent_bps.value_or(0)) +
           QLatin1Char('%');
  }
  return std::nullopt;
}

QStringList offered_discount_kinds(const cb::CoreHandle& core, bool has_presets) {
  // A failed `can` is treated like a "no" and falls through to the manager question; if that fails
  // too, the kind is not offered.
  auto may = [&core](const char* capability) {
    const QString cap = QString::fromLatin1(capability);
    const auto can = api::can(core, cap);
    if (can.ok() && can.value()) return true;
    const auto ask = api::can_ask_manager(core, cap);
    return ask.ok() && ask.value();
  };
  QStringList kinds;
  // has_presets is tested first, so without presets the core is not asked about them at all.
  if (has_presets && may("orders.discount.preset")) kinds.append(kPreset);
  if (may("orders.discount.manual_amount")) kinds.append(kAmount);
  if (may("orders.discount.manual_percent")) kinds.append(kPercent);
  return kinds;
}

CartDiscountSheet::CartDiscountSheet(QObject* parent) : QObject(parent) {}

CartDiscountSheet::CartDiscountSheet(cb::CoreHandle core, QList<cb::DiscountView> discounts,
                                     std::optional<QString> cart_id, QObject* parent)
    : QObject(parent), core_(std::move(core)), discounts_(std::move(discounts)), cart_id_(std::move(cart_id)) {}

// A core given to the constructor wins over the shared state's. With neither, or once the shared
// state has been destroyed, the result is an empty handle.
cb::CoreHandle CartDiscountSheet::core() const {
  if (core_.valid()) return core_;
  return shared_ ? shared_->core() : cb::CoreHandle();
}

void CartDiscountSheet::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit changed();
}

void CartDiscountSheet::set_qml_cart_id(const QVariant& id) {
  std::optional<QString> next;
  // Undefined, null and "" all become "no id", the walk-in cart, so switching between them is no
  // change and emits nothing.
  if (id.isValid() && !id.isNull() && !id.toString().isEmpty()) next = id.toString();
  if (next == cart_id_) return;
  cart_id_ = next;
  emit changed();
}

void CartDiscountSheet::open() {
  // A sheet that has been read is not read again. After a failed read both conditions are false,
  // so open() can be called once more.
  if (opening_ || current_) return;
  opening_ = true;
  const cb::CoreHandle c = core();
  QPointer<CartDiscountSheet> self(this);
  auto with_current = [self, c](const cb::Reply<cb::CartDiscountView>& current) {
    if (!self) return;
    self->opening_ = false;
    if (!current.ok()) {
      emit self->unavailable();
      return;
    }
    if (!self->discounts_) {
      const auto list = api::list_discounts(c);
      frame::when(list, [self, view = current.value()](const cb::Reply<QList<cb::DiscountView>>& read) {
        if (!self) return;
        // A failed list read counts as an empty list: the sheet still opens, without the preset
        // kind.
        self->discounts_ = read.ok() ? read.value() : QList<cb::DiscountView>{};
        self->start(view);
      });
      return;
    }
    self->start(current.value());
  };
  frame::when(api::cart_discount(c, cart_id_), with_current);
}

// The order matters: presets are filtered before the kinds are worked out from them, and the kinds
// before the starting kind. current_ is set before the signals, so listeners already see `ready`
// as true.
void CartDiscountSheet::start(const cb::CartDiscountView& current) {
  const auto session = api::current_session(core());
  // Two checks, because a successful read can still hold no session.
  currency_ = session.ok() && session.value() ? session.value()->currency_code : QString();
  discounts_ = active_presets(*discounts_);
  kinds_ = offered_discount_kinds(core(), !discounts_->isEmpty());
  // A cart without a discount has an empty kind, which is never among the offered ones, so it
  // starts on the first. With nothing offered kind_ stays "preset".
  kind_ = kinds_.contains(current.kind) ? current.kind : kinds_.value(0, kPreset);
  amount_ = current.manual_amount_minor;
  percent_text_ = current.kind == kPercent && current.percent_bps ? percent_text(*current.percent_bps) : QString();
  current_ = current;
  emit changed();
  emit opened();
}

QVariantList CartDiscountSheet::presets() const {
  QVariantList out;
  if (!discounts_) return out;
  for (const auto& p : *discounts_) {
    const bool selected = current_ && current_->kind == kPreset && current_->preset_id == p.id;
    out.append(QVariantMap{{QStringLiteral("id"), p.id}, {QStringLiteral("label"), preset_label(p)},
                           {QStringLiteral("selected"), selected}});
  }
  return out;
}

QString CartDiscountSheet::approver_name() const {
  return current_ && current_->approval_text ? *current_->approval_text : QString();
}

QString CartDiscountSheet::start_percent() const {
  // Reads the cart's stored percentage, not the text being typed, so typing does not change the
  // field's starting value.
  return current_ && current_->kind == kPercent && current_->percent_bps ? percent_text(*current_->percent_bps)
                                                                          : QString();
}

void CartDiscountSheet::setKind(const QString& kind) {
  // Until the sheet has opened kinds_ is empty, so a call before that has no effect.
  if (!kinds_.contains(kind)) return;
  kind_ = kind;
  error_.reset();
  emit changed();
}

void CartDiscountSheet::setAmount(qint64 amount_minor) {
  amount_ = amount_minor;
  emit changed();
}

// Emits nothing because no property exposes the typed text; it is parsed in apply().
void CartDiscountSheet::setPercentText(const QString& text) { percent_text_ = text; }

void CartDiscountSheet::apply(const QVariant& presetId) {
  if (busy_ || !current_) return;
  std::optional<QString> preset;
  if (presetId.isValid() && !presetId.isNull() && !presetId.toString().isEmpty()) preset = presetId.toString();
  // A chip's id overrides the chosen kind, so tapping a preset works while a manual kind is
  // selected.
  const QString kind = preset ? kPreset : kind_;
  // Just the value belonging to the kind is passed on; an amount typed earlier does not travel
  // with a percentage.
  const std::optional<qint64> amount = kind == kAmount ? amount_ : std::nullopt;
  const std::optional<qint64> percent = kind == kPercent ? percent_bps(percent_text_) : std::nullopt;
  if (kind == kAmount && (!amount || *amount < 1)) return;
  // Tested after conversion: "0.004" is a number but rounds to 0 basis points, so it stops here
  // like an empty field.
  if (kind == kPercent && (!percent || *percent < 1)) return;
  if (kind == kPreset && !preset) return;
  const cb::CoreHandle c = core();
  const auto decision = api::decide_discount(c, cart_id_, kind, preset, amount, percent);
  // A decision that could not be read is handled as a denial, so nothing is applied on a failed
  // check; it gets the generic text since there is no reason to show.
  const QString verdict = decision.ok() ? decision.value().decision : QStringLiteral("deny");
  if (verdict == QLatin1String("deny")) {
    error_ = decision.ok() ? cb::UiText::of_literal(decision.value().reason) : cb::UiText::of_key(QStringLiteral("err.generic"));
    emit changed();
    return;
  }
  if (verdict == QLatin1String("needs_approval")) {
    QPointer<CartDiscountSheet> self(this);
    const std::optional<QString> cart = cart_id_;
    ApprovalPrompt* prompt = ask_manager_with(
        c,
        [=](const cb::CoreHandle& h, const QString& pin) {
          return api::approve_discount(h, pin, cart, kind, preset, amount, percent);
        },
        decision.value().reason,
        [=](const std::optional<cb::ApprovalView>& approval) {
          // A dismissed prompt answers with no approval, which ends the attempt without a write.
          if (self && approval) self->send(kind, preset, amount, percent, approval);
        },
        this);
    emit approvalAsked(prompt);
    return;
  }
  send(kind, preset, amount, percent, std::nullopt);
}

void CartDiscountSheet::send(const QString& kind, const std::optional<QString>& preset,
                             const std::optional<qint64>& amount, const std::optional<qint64>& percent,
                             const std::optional<cb::ApprovalView>& approval) {
  // Checked again because an approval arrives long after apply() made its own check, and another
  // write may have started meanwhile.
  if (busy_) return;
  busy_ = true;
  error_.reset();
  emit changed();
  QPointer<CartDiscountSheet> self(this);
  frame::when(api::apply_discount(core(), cart_id_, kind, preset, amount, percent, approval),
           [self](const cb::Reply<cb::Unit>& r) {
             if (!self) return;
             if (r.ok()) {
               // busy_ stays set on success, so a further apply() or clear() on the closing sheet
               // does nothing.
               emit self->finished(true);
               return;
             }
             // error() is null when the reply was no core error; the text below is still set in
             // that case.
             if (r.error() != nullptr) Haptics::instance()->warning();
             // Whatever went wrong, the sheet is free again with a text to show.
             self->busy_ = false;
             self->error_ = approval_error_text(r.error());
             emit self->changed();
           });
}

void CartDiscountSheet::clear() {
  if (busy_ || !current_) return;
  QPointer<CartDiscountSheet> self(this);
  frame::when(api::cart_clear_discount(core(), cart_id_), [self](const cb::Reply<cb::Unit>& r) {
    if (self && r.ok()) emit self->finished(true);
  });
}

}  // namespace velto::ui::checkout
