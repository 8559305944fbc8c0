// Recording waste: a menu item (in pieces, with its size) or an ingredient (in one of its units),
// a quantity, a reason and a note; the core's matches, preview and decision. Matches and the
// preview are read again when their input changes, never in a binding.
//
// | record() after the preview's decision | what happens                                          |
// |---------------------------------------|-------------------------------------------------------|
// | allow                                 | record_waste without an approval                      |
// | needs_approval                        | `approvalNeeded(reason)`; `approve(pin)` then records  |
// |                                       | with the manager's approval, `cancelApproval()` ends   |
// |                                       | quietly (busy cleared, nothing recorded)              |
// | anything else                         | the decision's reason shown, nothing recorded          |
// Recorded: "waste.recorded · <name>", the pick, reason and texts cleared (kind and unit stay). A
// forbidden failure shows the reason the core wrote; any other failure its text ("err.generic"
// when it is not the core's). Busy is cleared on every end.
//
// Guarantees: at most 8 matches, in the core's order; an answer after the model is gone is
// dropped. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "history/manager_prompt.h"

namespace velto::ui::till {

// The quantity typed (digits and one point): ".5" is 0.5, "5." is 5; none when it is not a number.
std::optional<double> waste_quantity(const QString& typed);
// A preview quantity with three decimals, trailing zeros and then a trailing point removed.
QString waste_quantity_text(double quantity);

class WasteNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state whose core is asked; null: the core the notifier was made with.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // What is wasted: "menu_item" (unless set) or "ingredient"; a change clears the pick and the search.
  Q_PROPERTY(QString kind READ kind WRITE set_kind NOTIFY changed)
  // The search text as typed; each change reads the matches again.
  Q_PROPERTY(QString search READ search WRITE set_search NOTIFY matchesChanged)
  // The quantity as typed (digits and one point); "" or not a number: nothing to record.
  Q_PROPERTY(QString quantity READ quantity WRITE set_quantity NOTIFY changed)
  // The note as typed; "" for none.
  Q_PROPERTY(QString note READ note WRITE set_note NOTIFY changed)
  // The chosen reason's code; "" until one is chosen.
  Q_PROPERTY(QString reason READ reason WRITE set_reason NOTIFY changed)
  // The picked menu item's size label (its first size on a pick); "" for none or an ingredient.
  Q_PROPERTY(QString size READ size WRITE set_size NOTIFY changed)
  // The unit the quantity is in: "pcs" for a menu item, the ingredient's own unit on its pick.
  Q_PROPERTY(QString unit READ unit WRITE set_unit NOTIFY changed)
  // The id of the picked item or ingredient; "" until one is picked.
  Q_PROPERTY(QString pickedId READ picked_id NOTIFY changed)
  // The picked menu item's size labels; empty for an ingredient or an item without sizes.
  Q_PROPERTY(QStringList sizes READ sizes NOTIFY changed)
  // The units the picked ingredient comes in; ["pcs"] for a menu item.
  Q_PROPERTY(QStringList units READ units NOTIFY changed)
  // Each match {id, name}; each reason {code, label}; each preview line {name, quantity}. A
  // keystroke in the search changes only the matches (and their read's error): the rest of the
  // page stays as it is.
  Q_PROPERTY(QVariantList matches READ matches NOTIFY matchesChanged)
  // Each waste reason {code, label}, in the core's order.
  Q_PROPERTY(QVariantList reasons READ reasons NOTIFY changed)
  // Each ingredient the waste uses {name, quantity (at most three decimals, then the unit)}; empty without a preview.
  Q_PROPERTY(QVariantList previewLines READ preview_lines NOTIFY changed)
  // The core previewed the waste as it stands.
  Q_PROPERTY(bool hasPreview READ has_preview NOTIFY changed)
  // The preview's cost as money in the session's currency ("" without one) and whether some
  // ingredients had no cost to count.
  Q_PROPERTY(QString previewCost READ preview_cost NOTIFY changed)
  // Some of the ingredients had no cost, so the preview's cost counts only the others.
  Q_PROPERTY(bool previewPartial READ preview_partial NOTIFY changed)
  // Something is picked with a quantity above 0 and a reason, and nothing is in flight.
  Q_PROPERTY(bool canRecord READ can_record NOTIFY changed)
  // A record (or its manager's approval) is in flight.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The last refusal or failure as a UiText (the decision's reason, the core's text); undefined when none.
  Q_PROPERTY(QVariant error READ error_value NOTIFY changed)
  // A UiText when the matches could not be read (the page shows only that).
  Q_PROPERTY(QVariant loadError READ load_error_value NOTIFY matchesChanged)
  // The menu items' list is being made (the core builds the menu of a new language or catalog): no
  // match is shown yet, nor the empty line; the list is read again once the menu is there.
  Q_PROPERTY(bool matchesComing READ matches_coming NOTIFY matchesChanged)
  // "waste.recorded · <name>" after a record, in the language in force; "" until then and after a new pick.
  Q_PROPERTY(QString doneText READ done_text NOTIFY changed)

 public:
  explicit WasteNotifier(QObject* parent = nullptr) : QObject(parent) { follow_language(); }
  explicit WasteNotifier(core_bridge::CoreHandle core, QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QString kind() const { return kind_; }
  void set_kind(const QString& kind);
  QString search() const { return search_; }
  void set_search(const QString& search);
  QString quantity() const { return quantity_; }
  void set_quantity(const QString& quantity);
  QString note() const { return note_; }
  void set_note(const QString& note);
  QString reason() const { return reason_.value_or(QString()); }
  void set_reason(const QString& reason);
  QString size() const { return size_.value_or(QString()); }
  void set_size(const QString& size);
  QString unit() const { return unit_; }
  void set_unit(const QString& unit);
  QString picked_id() const { return picked_id_.value_or(QString()); }
  QStringList sizes() const { return sizes_; }
  QStringList units() const { return units_; }
  QVariantList matches() const;
  QVariantList reasons() const;
  QVariantList preview_lines() const;
  bool has_preview() const { return preview_.has_value(); }
  QString preview_cost() const;
  bool preview_partial() const { return preview_ && preview_->value_partial; }
  const std::optional<core_bridge::WastePreviewView>& preview() const { return preview_; }
  // The input for the core: none until something is picked with a quantity above 0.
  std::optional<core_bridge::WasteInput> input() const;
  bool can_record() const { return input().has_value() && reason_.has_value() && !busy_; }
  bool busy() const { return busy_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant error_value() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  QVariant load_error_value() const { return load_error_ ? QVariant::fromValue(*load_error_) : QVariant(); }
  bool matches_coming() const { return matches_coming_; }
  QString done_text() const { return done_text_.value_or(QString()); }
  int match_count() const { return static_cast<int>(item_matches_.size() + ingredient_matches_.size()); }

  // Picks match `index` of the list shown.
  // A unit's word in the language in force ("kg", "كجم"): the text of "waste.unit_" + the unit,
  // else the unit as the ingredient names it (one the catalog does not know).
  Q_INVOKABLE QString unitWord(const QString& unit) const;
  Q_INVOKABLE void pick(int index);
  Q_INVOKABLE void record();
  Q_INVOKABLE void approve(const QString& pin);
  Q_INVOKABLE void cancelApproval();
  // The manager's PIN prompt for the waste waiting for an approval (approve_waste, then the record;
  // dismissed: `cancelApproval`); nullptr when nothing waits.
  Q_INVOKABLE velto::ui::history::ManagerPrompt* askManager(const QString& reason);

 signals:
  void changed();
  void matchesChanged();
  void sharedChanged();
  // The manager's PIN is needed; the sheet shows `reason`.
  void approvalNeeded(const QString& reason);
  void recorded();

 private:
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }
  void read_matches();
  void follow_language();
  void read_preview();
  void save(const std::optional<core_bridge::ApprovalView>& approval);
  template <class T>
  void failed(const core_bridge::Reply<T>& reply);

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  bool matches_coming_ = false;  // the menu items' list waits for the menu
  bool menu_awaited_ = false;    // a read is set for the menu's build
  QString kind_ = QStringLiteral("menu_item");
  QString search_;
  QString quantity_;
  QString note_;
  std::optional<QString> reason_;
  std::optional<QString> picked_id_;
  std::optional<QString> picked_name_;
  QStringList sizes_;
  std::optional<QString> size_;
  QStringList units_{QStringLiteral("pcs")};
  QString unit_ = QStringLiteral("pcs");
  QList<core_bridge::WasteItemView> item_matches_;
  QList<core_bridge::WasteIngredientView> ingredient_matches_;
  QList<core_bridge::WasteReasonView> reasons_;
  std::optional<core_bridge::WastePreviewView> preview_;
  std::optional<core_bridge::WasteInput> pending_;  // the input waiting for a manager's PIN
  bool busy_ = false;
  std::optional<core_bridge::UiText> error_;
  std::optional<core_bridge::UiText> load_error_;
  std::optional<QString> done_text_;
};

}  // namespace velto::ui::till
