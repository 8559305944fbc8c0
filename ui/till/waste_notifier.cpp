/*
 * Takes a waste entry from search to saved record, with a manager's approval where the core wants
 * one. Changes to the entry end in read_preview, which builds the input and asks the core what it
 * would take from stock and cost; an incomplete entry has no preview. record checks again and
 * follows the core's decision: it saves, refuses with the reason, or parks the input in pending_
 * until the manager's answer or a cancel settles it. busy_ is held while a record is checked and
 * saved, and either of the two keeps a second record from starting.
 */
#include "till/waste_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/motion.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "frame/calls.h"
#include "frame/menu_built.h"
#include "till/punch_notifier.h"
#include "till/till_notifier.h"

#include <QLocale>

namespace velto::ui::till {

namespace api = core_bridge::api;
using core_bridge::ApprovalView;
using core_bridge::Reply;
using core_bridge::UiText;
using core_bridge::VeltoError;
using core_bridge::WasteInput;

namespace {
constexpr int kMatchesShown = 8;
}

// Takes ASCII digits with at most one point, so "1,5", "-2" and "1e3" give nothing. "0" is a
// number here; input() is what turns it down.
std::optional<double> waste_quantity(const QString& typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty() || t == QLatin1String(".")) return std::nullopt;
  bool point = false;
  for (const QChar c : t) {
    if (c == u'.') {
      if (point) return std::nullopt;
      point = true;
    } else if (c < u'0' || c > u'9') {
      return std::nullopt;
    }
  }
  // The C locale's reading: ".5" and "5." are numbers, whatever the language on screen.
  bool ok = false;
  // ".5" is read as "0.5".
  const double value = QLocale::c().toDouble(t.startsWith(u'.') ? QLatin1Char('0') + t : t, &ok);
  if (!ok) return std::nullopt;
  return value;
}

QString waste_quantity_text(double quantity) {
  QString text = QString::number(quantity, 'f', 3);
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  return text;
}

WasteNotifier::WasteNotifier(core_bridge::CoreHandle core, QObject* parent) : QObject(parent), core_(std::move(core)) {
  follow_language();
  read_matches();
}

void WasteNotifier::follow_language() {
  // The reasons and the items' names are the core's words in the language in force.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    // read_matches asks for the reasons only while the list is empty, so without this they would
    // stay in the former language.
    reasons_.clear();
    read_matches();
  });
}

void WasteNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit sharedChanged();
  read_matches();
}

void WasteNotifier::read_matches() {
  if (!core().valid()) return;
  // Both lists are emptied and only the one of the current kind is filled. matches() and pick()
  // rely on this: an index from the screen counts within whichever list is filled.
  item_matches_.clear();
  ingredient_matches_.clear();
  load_error_.reset();
  matches_coming_ = false;
  if (kind_ == QLatin1String("ingredient")) {
    const auto r = api::waste_ingredients(core(), search_);
    if (r.ok()) ingredient_matches_ = r.value().mid(0, kMatchesShown);
    else load_error_ = failure_text(r);
  } else {
    // Never the list of a menu not built yet (an empty one, or the last language's): the list
    // shows as coming, and is read once the core has built the menu.
    matches_coming_ = shared_ != nullptr && !frame::menu_built(core());
    // One wait at a time: each further search while the menu is being built comes through here
    // too. The callback lowers the flag before it reads, so that a new wait can start if the menu
    // is again not built.
    if (matches_coming_ && !menu_awaited_) {
      menu_awaited_ = true;
      frame::after_menu_built(core(), *shared_, this, [this] {
        menu_awaited_ = false;
        read_matches();
      });
    }
    if (!matches_coming_) {
      const auto r = api::waste_items(core(), search_);
      if (r.ok()) item_matches_ = r.value().mid(0, kMatchesShown);
      else load_error_ = failure_text(r);
    }
  }
  // A failed read leaves the list empty, so the next read_matches tries again.
  if (reasons_.isEmpty()) {
    const auto r = api::waste_reasons(core());
    if (r.ok()) {
      reasons_ = r.value();
      emit changed();
    }
  }
  emit matchesChanged();
}

// Gives an input only with a pick and a quantity above zero. A missing reason goes in as empty
// text, so the preview works before one is chosen; record() insists on it separately.
std::optional<WasteInput> WasteNotifier::input() const {
  const std::optional<double> q = waste_quantity(quantity_);
  if (!picked_id_ || !q || *q <= 0) return std::nullopt;
  WasteInput in;
  in.subject_kind = kind_;
  in.subject_id = *picked_id_;
  in.size_label = size_;
  in.quantity = *q;
  in.unit = unit_;
  in.reason = reason_.value_or(QString());
  const QString note = note_.trimmed();
  in.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
  return in;
}

void WasteNotifier::read_preview() {
  // Dropped first, so an incomplete entry or a failed call never leaves the figures of the entry
  // before on screen.
  preview_.reset();
  if (const auto in = input()) {
    const auto r = api::preview_waste(core(), *in);
    if (r.ok()) preview_ = r.value();
  }
  emit changed();
}

// The pick and its sizes and units belong to the former kind's list and go with it; quantity,
// reason and note stay.
void WasteNotifier::set_kind(const QString& kind) {
  if (kind == kind_) return;
  kind_ = kind;
  picked_id_.reset();
  picked_name_.reset();
  sizes_.clear();
  size_.reset();
  units_ = {QStringLiteral("pcs")};
  unit_ = QStringLiteral("pcs");
  // Must come before read_matches, which searches with it.
  search_.clear();
  error_.reset();
  read_matches();
  read_preview();
}

// The search is no part of the input, so the preview and the pick stay as they are.
void WasteNotifier::set_search(const QString& search) {
  if (search == search_) return;
  search_ = search;
  read_matches();
}

void WasteNotifier::set_quantity(const QString& quantity) {
  if (quantity == quantity_) return;
  quantity_ = quantity;
  read_preview();
}

void WasteNotifier::set_note(const QString& note) {
  if (note == note_) return;
  note_ = note;
  read_preview();
}

void WasteNotifier::set_reason(const QString& reason) {
  reason_ = reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
  read_preview();
}

void WasteNotifier::set_size(const QString& size) {
  size_ = size.isEmpty() ? std::nullopt : std::optional<QString>(size);
  read_preview();
}

void WasteNotifier::set_unit(const QString& unit) {
  unit_ = unit;
  read_preview();
}

QVariantList WasteNotifier::matches() const {
  QVariantList out;
  for (const auto& m : item_matches_) out.append(QVariantMap{{"id", m.id}, {"name", m.name}});
  for (const auto& m : ingredient_matches_) out.append(QVariantMap{{"id", m.id}, {"name", m.name}});
  return out;
}

QVariantList WasteNotifier::reasons() const {
  QVariantList out;
  for (const auto& r : reasons_) out.append(QVariantMap{{"code", r.code}, {"label", r.label}});
  return out;
}

QString WasteNotifier::unitWord(const QString& unit) const {
  // The kit's look-up, as the screen's own words: the core's catalog in the language in force.
  const QString key = QStringLiteral("waste.unit_") + unit;
  const QString word = Texts::instance()->tr(key);
  // An empty word or the key itself counts as untranslated, and the unit's code is shown instead.
  return word.isEmpty() || word == key ? unit : word;
}

QVariantList WasteNotifier::preview_lines() const {
  QVariantList out;
  if (!preview_) return out;
  for (const auto& l : preview_->lines) {
    // The figure left to right, the whole in its unit's direction: "0.3 l", and in Arabic "0.3 لتر"
    // read from the right.
    out.append(QVariantMap{{"name", l.name},
                           {"quantity", isolate(ltr(waste_quantity_text(l.quantity)) + QLatin1Char(' ') + unitWord(l.unit))}});
  }
  return out;
}

QString WasteNotifier::preview_cost() const {
  // A cost that is not known gives empty text; a cost of zero is still formatted.
  if (!preview_ || !preview_->value_minor) return {};
  const auto session = core_bridge::api::current_session(core());
  const QString currency = session.ok() && session.value() ? session.value()->currency_code : QString();
  const auto money = core_bridge::api::format_money(core(), *preview_->value_minor, currency, false);
  return money.ok() ? money.value() : QString();
}

// Keeps the match's id, name and sizes or units in the entry, so that a later search may empty the
// list without losing the pick. An item starts with its first size, an ingredient with its own
// unit. An index outside the list changes no pick, but still clears the error and the done text.
void WasteNotifier::pick(int index) {
  error_.reset();
  done_text_.reset();
  if (index >= 0 && index < item_matches_.size()) {
    const auto& m = item_matches_[index];
    picked_id_ = m.id;
    picked_name_ = m.name;
    sizes_ = m.sizes;
    size_ = m.sizes.isEmpty() ? std::nullopt : std::optional<QString>(m.sizes.first());
    units_ = {QStringLiteral("pcs")};
    unit_ = QStringLiteral("pcs");
  } else if (index >= 0 && index < ingredient_matches_.size()) {
    const auto& m = ingredient_matches_[index];
    picked_id_ = m.id;
    picked_name_ = m.name;
    sizes_.clear();
    size_.reset();
    units_ = m.units;
    unit_ = m.unit;
  }
  read_preview();
}

// The shared way out for a failed check, approval or save. It frees both busy_ and pending_, so
// another attempt begins with record() again; the entry's fields stay filled in.
template <class T>
void WasteNotifier::failed(const Reply<T>& reply) {
  busy_ = false;
  pending_.reset();
  if (const VeltoError* e = reply.error()) {
    Haptics::instance()->warning();
    // A refusal that brings its own words shows them as they are; other errors go through the
    // general wording.
    error_ = e->kind == VeltoError::Kind::Forbidden && !e->action.trimmed().isEmpty() ? UiText::of_literal(e->action)
                                                                                        : UiText::of_error(*e);
  } else {
    error_ = UiText::of_key(QStringLiteral("err.generic"));
  }
  emit changed();
}

void WasteNotifier::record() {
  const auto in = input();
  if (busy_ || pending_ || !in || !reason_) return;
  busy_ = true;
  error_.reset();
  emit changed();
  // The decision comes from a fresh call and not from preview_, which was read when the entry last
  // changed.
  const auto preview = api::preview_waste(core(), *in);
  if (!preview.ok()) return failed(preview);
  const core_bridge::ActDecisionView& act = preview.value().decision;
  if (act.decision == QLatin1String("allow")) return save(std::nullopt);
  if (act.decision == QLatin1String("needs_approval")) {
    // The manager is asked: nothing spins behind the PIN's sheet while nobody answers (the record
    // waits in `pending_`, and a second record does not start).
    pending_ = *in;
    busy_ = false;
    emit changed();
    // Comes after pending_ is set, because askManager returns null without it and a handler may
    // call it straight away.
    emit approvalNeeded(act.reason);
    return;
  }
  // Any decision but the two above counts as a refusal.
  busy_ = false;
  error_ = UiText::of_literal(act.reason);
  emit changed();
}

void WasteNotifier::approve(const QString& pin) {
  if (!pending_) return;
  frame::when(api::approve_waste(core(), pin_digits(pin.trimmed()), *pending_), this, [this](Reply<ApprovalView> r) {
    if (!r.ok()) return failed(r);
    save(r.value());
  });
}

// Only the waiting record is dropped; the entry stays, so it can be recorded again.
void WasteNotifier::cancelApproval() {
  if (!pending_) return;
  pending_.reset();
  busy_ = false;
  emit changed();
}

history::ManagerPrompt* WasteNotifier::askManager(const QString& reason) {
  if (!pending_) return nullptr;
  // The prompt's check holds its own copy, so a PIN is tried against the waste the manager was
  // asked about.
  const WasteInput in = *pending_;
  // The answer may come after this object is gone, and is then ignored.
  QPointer<WasteNotifier> self(this);
  history::ManagerAsk ask{QStringLiteral("inventory_waste.create"), reason, std::nullopt, std::nullopt,
                          [in](const core_bridge::CoreHandle& c, const QString& pin) {
                            return api::approve_waste(c, pin_digits(pin.trimmed()), in);
                          }};
  return history::ask_manager(
      core(), std::move(ask),
      [self](const std::optional<ApprovalView>& approval) {
        if (!self) return;
        if (approval) {
          self->save(*approval);
        } else {
          // No approval means that the prompt ended without one, so the waiting record is given
          // up.
          self->cancelApproval();
        }
      },
      this);
}

void WasteNotifier::save(const std::optional<ApprovalView>& approval) {
  // A record waiting for approval is saved as it stood when the manager was asked, not with edits
  // made to the fields since.
  const WasteInput in = pending_ ? *pending_ : *input();
  // Already set when record() saves directly; after an approval it was lowered for the wait and is
  // raised again here.
  if (!busy_) {
    busy_ = true;
    emit changed();
  }
  frame::when(api::record_waste(core(), in, approval), this, [this](Reply<core_bridge::WasteRecordedView> r) {
    if (!r.ok()) return failed(r);
    Haptics::instance()->impact();
    busy_ = false;
    pending_.reset();
    const Reply<QString> title = api::tr(core(), QStringLiteral("waste.recorded"));
    // Stays up while the entry below is cleared; the next pick removes it.
    done_text_ = (title.ok() ? title.value() : QStringLiteral("waste.recorded")) + QStringLiteral(" \u00B7 ") +
                 r.value().name;
    picked_id_.reset();
    picked_name_.reset();
    sizes_.clear();
    size_.reset();
    reason_.reset();
    quantity_.clear();
    note_.clear();
    // Emptied before read_matches, so the next entry starts from an unfiltered list. The kind
    // stays, so several wastes of one kind can follow each other.
    search_.clear();
    read_matches();
    read_preview();
    // Last, so that listeners find the entry cleared and the done text in place.
    emit recorded();
  });
}

}  // namespace velto::ui::till
