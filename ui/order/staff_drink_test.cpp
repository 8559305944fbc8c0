// The staff drink sheet on the scripted core: when the action is offered, the cached previews (asked
// once, dropped on a mark change), the preview per keystroke, and recording by the access word
// (allowed, approved, approval dismissed, denied, over the allowance), saving and removing a mark.
#include "order/staff_drink.h"

#include "core_bridge/gen/api_functions.h"
#include "order/staff_drink_previews.h"
#include "order_test_support.h"

namespace velto::ui::order::testing {
namespace {

constexpr int approve_staff_drink = ::velto::ui::core_bridge::fn::approve_staff_drink;
constexpr int edit_staff_drink_note = ::velto::ui::core_bridge::fn::edit_staff_drink_note;
constexpr int mark_staff_drink = ::velto::ui::core_bridge::fn::mark_staff_drink;
constexpr int preview_staff_drink = ::velto::ui::core_bridge::fn::preview_staff_drink;
constexpr int unmark_staff_drink = ::velto::ui::core_bridge::fn::unmark_staff_drink;

// The three arguments are independent, so the tests can pair words that disagree. "allow" with
// allowed=false gives a line whose action is offered but which cannot be recorded yet; "deny" with
// allowed=true leaves the sheet's record button on, so that the access word alone stops the act.
// The reason text is built from the word, which is why a denial is expected as "reason:deny".
core_bridge::StaffDrinkPreviewView preview_of(const QString& access, bool allowed, bool over = false) {
  core_bridge::StaffDrinkPreviewView p;
  p.can_record = access != QStringLiteral("deny");
  p.access.decision = access;
  p.access.reason = QStringLiteral("reason:") + access;
  p.decision.allowed = allowed;
  p.decision.over_allowance = over;
  p.headline = QStringLiteral("3 left today");
  if (over) p.over_warning = QStringLiteral("over today's allowance");
  return p;
}

class StaffDrinkTest : public OrderTest {
 protected:
  // Returns void because it uses ASSERT_TRUE, which leaves the function early. It works on
  // whatever `order` holds when called, so the notifier must be in place first.
  void previews_follow_the_ticket_tick();
  // Same key and item as the plain line the tests use, so it stands for that line once the pool
  // has taken it.
  core_bridge::CartLineView marked_line() const {
    core_bridge::CartLineView l = line_of("k1", "latte");
    core_bridge::CartStaffDrinkView mark;
    mark.staff_drink_id = QStringLiteral("sd1");
    mark.note = QStringLiteral("Omar");
    l.staff_drink = mark;
    return l;
  }
};

TEST_F(StaffDrinkTest, TheActionIsOfferedOnlyOnAnUnmarkedWalkInLineThePoolTakes) {
  // Access allows while the decision does not: the action must still show, since a decision that
  // waits for a note is no reason to hide the way to type one.
  scripted.answer(preview_staff_drink, preview_of("allow", false));
  StaffDrinkPreviews previews(core);
  const auto line = line_of("k1", "latte");
  struct Case {
    const char* name;
    core_bridge::CartLineView line;
    bool staff_allowed;
    std::optional<QString> table;
    bool shows;
  };
  const QList<Case> cases = {
      {"walk-in, charged", line, true, std::nullopt, true},
      {"fired cart", line, false, std::nullopt, false},
      {"a table's cart", line, true, QStringLiteral("t4"), false},
      {"already marked", marked_line(), true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(staff_drink_tile_shows(c.line, c.staff_allowed, c.table, previews), c.shows);
  }
  // One core call for the key however often rows ask; dropped with a mark change.
  const int from = next_index();
  // None, not one: the first table row already asked for this key, and `from` was taken after the
  // table ran.
  for (int i = 0; i < 3; ++i) staff_drink_tile_shows(line, true, std::nullopt, previews);
  EXPECT_TRUE(calls_since(from, {preview_staff_drink}).isEmpty());
  previews.clear();
  scripted.answer(preview_staff_drink, preview_of("deny", false));
  EXPECT_FALSE(staff_drink_tile_shows(line, true, std::nullopt, previews));
  // Counts all four asks since `from`: three met the cache, and the one after the clear reached
  // the core.
  EXPECT_EQ(calls_since(from, {preview_staff_drink}).size(), 1);
  // A failed preview offers nothing.
  previews.clear();
  // Without the clear before it, the cached "deny" would answer false and the failure would never
  // be reached.
  scripted.fail(preview_staff_drink, core_bridge::VeltoError::internal(QStringLiteral("db")));
  EXPECT_FALSE(staff_drink_tile_shows(line, true, std::nullopt, previews));
}

// Runs record() once per access word, with a new sheet each time because a landing closes it for
// good. The cases differ in whether a manager is asked, whether the mark reaches the core, and
// what the staff are told.
TEST_F(StaffDrinkTest, RecordingFollowsTheAccessWord) {
  struct Case {
    const char* name;
    core_bridge::StaffDrinkPreviewView preview;
    // What the manager does with the prompt; None also means that no prompt may open.
    enum { None, Approve, Dismiss } prompt;
    bool marks;
    QString error;
    QString tone;
  };
  // Each preview here has allowed=true, so can_record() holds in every case and the outcome
  // depends on the access word. A dismissed approval expects an empty error: backing out is not a
  // refusal.
  const QList<Case> cases = {
      {"allowed", preview_of("allow", true), Case::None, true, {}, "success"},
      {"over the allowance", preview_of("allow", true, true), Case::None, true, {}, "warning"},
      {"approved by a manager", preview_of("needs_approval", true), Case::Approve, true, {}, "success"},
      {"approval dismissed", preview_of("needs_approval", true), Case::Dismiss, false, {}, {}},
      {"denied", preview_of("deny", true), Case::None, false, "reason:deny", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripted before the sheet is made, because its preview is read straight after construction.
    scripted.answer(preview_staff_drink, c.preview);
    core_bridge::ApprovalView approval;
    approval.id = QStringLiteral("ap1");
    scripted.answer(approve_staff_drink, approval);
    scripted.answer(mark_staff_drink, QList<core_bridge::CartLineView>{marked_line()});
    CartNotifier* cart = loaded_cart(std::nullopt, {line_of("k1", "latte")});
    StaffDrinkPreviews previews(core);
    // Puts an entry in the cache, so that the size of 0 checked after a landing shows it was
    // dropped. The false leaves the line key out, as fits an unmarked line.
    previews.preview(staff_preview_key(line_of("k1", "latte"), false));
    history::ManagerPrompts prompts;
    QPointer<history::ManagerPrompt> prompt;
    QObject::connect(&prompts, &history::ManagerPrompts::opened, [&](history::ManagerPrompt* p) { prompt = p; });
    StaffDrinkSheet sheet(order.get(), cart, &previews, line_of("k1", "latte"));
    int landed = 0;
    QObject::connect(&sheet, &StaffDrinkSheet::landed, [&] { ++landed; });
    EXPECT_EQ(sheet.over_allowance(), c.preview.decision.over_allowance);
    // The trailing space is deliberate: it must reach the core untrimmed.
    sheet.set_note(QStringLiteral("Omar "));
    ASSERT_TRUE(sheet.can_record());
    // Taken after the cart was loaded, so a cart_view call found since then belongs to the
    // landing's reload.
    const int from = next_index();
    // The toasts outlive a case; clearing them lets each case expect exactly one.
    scripted.feedback()->clear();
    sheet.record(&prompts);
    settle();
    EXPECT_EQ(prompt != nullptr, c.prompt != Case::None);
    if (prompt) {
      // Waiting for the PIN nothing spins, and a second record asks no second PIN.
      EXPECT_FALSE(sheet.busy());
      // A second prompt would overwrite `prompt` through the opened handler, so comparing with the
      // first one detects it.
      QPointer<history::ManagerPrompt> first = prompt;
      sheet.record(&prompts);
      settle();
      EXPECT_EQ(prompt, first);
    }
    if (prompt && c.prompt == Case::Approve) prompt->submit(QStringLiteral("1234"));
    if (prompt && c.prompt == Case::Dismiss) prompt->dismiss();
    settle();
    const QStringList marks = calls_since(from, {mark_staff_drink});
    // Asserted, because the checks below read the last mark call and need one to exist.
    ASSERT_EQ(marks.size(), c.marks ? 1 : 0);
    if (c.marks) {
      const auto call = scripted.last(mark_staff_drink);
      EXPECT_EQ(call.arg(QStringLiteral("note")), QStringLiteral("Omar "));  // as typed
      // With Approve the right side is false, so the approval must be present; in the other
      // marking cases it is true, so the approval must be null.
      EXPECT_EQ(call.arg(QStringLiteral("approval")).isNull(), c.prompt != Case::Approve);
      EXPECT_EQ(landed, 1);
      EXPECT_FALSE(sheet.open());
      EXPECT_EQ(previews.size(), 0);
      // The cart is read again before the sheet closes.
      EXPECT_FALSE(calls_since(from, {fn::cart_view}).isEmpty());
      ASSERT_EQ(scripted.feedback()->toasts().size(), 1);
      EXPECT_EQ(scripted.feedback()->toasts()[0].tone, c.tone);
      EXPECT_TRUE(toasts()[0].endsWith(QStringLiteral(" · latte")));
    } else {
      EXPECT_EQ(landed, 0);
      EXPECT_TRUE(sheet.open());
      EXPECT_FALSE(sheet.busy());
      EXPECT_EQ(sheet.error(), c.error);
      // A denial or a dismissed prompt leaves the preview as it was and nothing in flight, so
      // staff can try again on the same sheet.
      EXPECT_TRUE(sheet.can_record());
    }
    scripted.forget(mark_staff_drink);
  }
}

// Changes the core's answer between keystrokes, so each check shows which preview the sheet is
// holding: the refusing one, the allowing one, or the cached one once the core fails.
TEST_F(StaffDrinkTest, EachKeystrokeAsksWithTheNoteAsTypedAndFallsBackToTheCachedPreview) {
  auto needs_note = preview_of("allow", false);
  needs_note.refusal_text = QStringLiteral("write who it is for");
  scripted.answer(preview_staff_drink, needs_note);
  StaffDrinkPreviews previews(core);
  CartNotifier* cart = loaded_cart(std::nullopt, {line_of("k1", "latte")});
  StaffDrinkSheet sheet(order.get(), cart, &previews, line_of("k1", "latte"));
  // No note yet: the refusal is not shown, recording is off.
  EXPECT_TRUE(sheet.refusal().isEmpty());
  // Off because the decision is not allowed; can_record() itself does not look at the note.
  EXPECT_FALSE(sheet.can_record());
  const int from = next_index();
  sheet.set_note(QStringLiteral("O"));
  EXPECT_EQ(sheet.refusal(), QStringLiteral("write who it is for"));
  scripted.answer(preview_staff_drink, preview_of("allow", true));
  sheet.set_note(QStringLiteral("Om"));
  // Two notes typed, two calls: a keystroke is not answered from the cache while the core replies.
  EXPECT_EQ(calls_since(from, {preview_staff_drink}).size(), 2);
  EXPECT_TRUE(sheet.can_record());
  // The direct preview fails: the cached empty-note one stands in.
  previews.preview(staff_preview_key(line_of("k1", "latte"), false));
  // Failing comes after the cache was filled with the allowing answer. Had the sheet cached the
  // refusing preview when it opened, that one would stand in here and can_record() would be false.
  scripted.fail(preview_staff_drink, core_bridge::VeltoError::internal(QStringLiteral("db")));
  sheet.set_note(QStringLiteral("Oma"));
  EXPECT_TRUE(sheet.has_preview());
  EXPECT_TRUE(sheet.can_record());
}

TEST_F(StaffDrinkTest, AMarkedLineSavesItsNoteOrLosesItsMarkAndARefusalKeepsTheSheetOpen) {
  scripted.answer(preview_staff_drink, preview_of("allow", true));
  CartNotifier* cart = loaded_cart(std::nullopt, {marked_line()});
  StaffDrinkPreviews previews(core);
  {
    // In its own block so that this sheet, closed by its landing, is gone before the next one
    // opens on the line.
    StaffDrinkSheet sheet(order.get(), cart, &previews, marked_line());
    EXPECT_EQ(sheet.note(), QStringLiteral("Omar"));
    // The preview allows it; being marked is what turns recording off.
    EXPECT_FALSE(sheet.can_record());
    // The marked line's preview carries its key, so the core does not count it twice.
    EXPECT_EQ(scripted.last(preview_staff_drink).arg(QStringLiteral("input")).toMap().value(QStringLiteral("line_key")),
              QStringLiteral("k1"));
    sheet.set_note(QStringLiteral("   "));
    EXPECT_FALSE(sheet.can_save_note());
    // Called although the button is off: saveNote() must hold back a blank note by itself, so the
    // core sees no call.
    sheet.saveNote();
    EXPECT_EQ(scripted.calls(edit_staff_drink_note), 0);
    sheet.set_note(QStringLiteral("Omar S"));
    // Carries a field and a detail; the sheet is to show the detail, "too long", not the field's
    // name.
    scripted.fail(edit_staff_drink_note, core_bridge::VeltoError::validation(QStringLiteral("note"), QStringLiteral("too long")));
    sheet.saveNote();
    settle();
    EXPECT_TRUE(sheet.open());
    EXPECT_FALSE(sheet.busy());
    EXPECT_EQ(sheet.error(), QStringLiteral("too long"));
    scripted.answer(edit_staff_drink_note, QList<core_bridge::CartLineView>{marked_line()});
    // The same sheet again without retyping: the refusal kept both the note and the means to save
    // it.
    sheet.saveNote();
    settle();
    EXPECT_FALSE(sheet.open());
    EXPECT_EQ(scripted.last(edit_staff_drink_note).arg(QStringLiteral("note")), QStringLiteral("Omar S"));
  }
  // The sheet keeps its own copy of the line it is given, so it opens as marked whatever the cart
  // holds by now.
  StaffDrinkSheet sheet(order.get(), cart, &previews, marked_line());
  // Built as an internal error and then turned into a forbidden one, with an empty message so that
  // only the action can fill the error line.
  core_bridge::VeltoError forbidden = core_bridge::VeltoError::internal(QString());
  forbidden.kind = core_bridge::VeltoError::Kind::Forbidden;
  forbidden.action = QStringLiteral("orders.staff_drink.remove");
  scripted.fail(unmark_staff_drink, forbidden);
  sheet.remove();
  settle();
  EXPECT_EQ(sheet.error(), QStringLiteral("orders.staff_drink.remove"));
  scripted.answer(unmark_staff_drink, QList<core_bridge::CartLineView>{line_of("k1", "latte")});
  sheet.remove();
  settle();
  EXPECT_FALSE(sheet.open());
  // Compared with the notifier's own text for the key, so the check does not depend on the wording
  // or language.
  EXPECT_EQ(toasts().last(), order->tr(QStringLiteral("staff_pool.removed")));
}

// Made with its scope, or (as QML makes it) empty and given its scope afterwards: the notifier's
// previews ask the scope's core and drop on the scope's ticket tick either way.
TEST_F(StaffDrinkTest, TheTicketTickDropsTheCachedPreviews) {
  for (const bool given_later : {false, true}) {
    SCOPED_TRACE(given_later ? "scope given later" : "made with its scope");
    if (given_later) {
      // The old notifier goes first and its pending work is let run out, so it cannot react to the
      // shared state the new one is about to use.
      order.reset();
      settle();
      shared.set_core(core);
      order = std::make_unique<OrderNotifier>();
      // A fixed time keeps the run independent of the machine's clock.
      order->set_wall_clock([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); });
      order->set_shared(&shared);
      settle();
    }
    previews_follow_the_ticket_tick();
  }
}

void StaffDrinkTest::previews_follow_the_ticket_tick() {
  scripted.answer(preview_staff_drink, preview_of("allow", true));
  CartNotifier* cart = loaded_cart(std::nullopt, {line_of("k1", "latte")});
  EXPECT_TRUE(order->staffDrinkShows(cart, QStringLiteral("k1"), true));
  scripted.answer(preview_staff_drink, preview_of("deny", false));
  // Still the cached answer until the tick; then the core's new one.
  EXPECT_TRUE(order->staffDrinkShows(cart, QStringLiteral("k1"), true));
  // Nothing settles between the bump and the next check, so the cache has to be dropped within the
  // bump itself.
  shared.ticks()->ticket()->bump();
  EXPECT_FALSE(order->staffDrinkShows(cart, QStringLiteral("k1"), true));
  // A key the cart does not hold offers nothing.
  EXPECT_FALSE(order->staffDrinkShows(cart, QStringLiteral("gone"), true));
  // The caller owns the returned sheet. It opens even though the preview now says "deny": hiding
  // the action is staffDrinkShows' part, not this call's.
  std::unique_ptr<StaffDrinkSheet> sheet(order->openStaffDrink(cart, QStringLiteral("k1")));
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->marked());
}

}  // namespace
}  // namespace velto::ui::order::testing
