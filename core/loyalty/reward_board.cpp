/*
 * Works out which reward picks a sale's lines may take, what they cover and how they are sent and
 * checked at payment. check_reward_lines is the centre: the toggle runs it before changing a pick,
 * and check_loyalty_redemptions runs it again over a freshly read member. Picks name lines by
 * position, while redemptions name them by cart index or ticket line id, so two functions convert
 * between the forms. The line list given with picks must therefore be the one they were made for.
 */
#include "core/loyalty/reward_board.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/wide_int.h"
#include "core/store/store.h"
#include "core/text/catalog.h"
#include "rules/money.h"
#include "rules/text.h"

namespace velto::loyalty {

namespace {

// Hands the selection rules the balance and cap unchanged, even when negative or zero;
// check_reward_lines limits them separately for what it shows.
rules::RewardTerms terms_of(const LoyaltyScanView &scan) {
  rules::RewardTerms terms{.max_rewards_per_order = scan.max_rewards_per_order,
                           .any_item_cost = scan.any_item_cost,
                           .any_item = scan.any_item,
                           .balance = scan.member.balance};
  for (const LoyaltyRewardView &r : scan.rewards)
    terms.reward_items.push_back({r.menu_item_id, r.cost_amount});
  return terms;
}

std::string notice_text(rules::RewardOutcome outcome,
                        const LoyaltyScanView &scan, std::string_view locale) {
  switch (outcome) {
  case rules::RewardOutcome::line_gone:
    return text::catalog_lookup(locale, "loyalty.reward_line_gone");
  case rules::RewardOutcome::not_on_offer:
    return text::catalog_lookup(locale, "loyalty.reward_not_on_offer");
  case rules::RewardOutcome::combo_or_deal:
    return text::catalog_lookup(locale, "combo.reward");
  case rules::RewardOutcome::line_shrank:
    return text::catalog_lookup(locale, "loyalty.reward_line_shrank");
  case rules::RewardOutcome::cap: {
    // A missing or negative cap is worded as 0, so the text never shows a number below that.
    const std::int64_t cap = scan.max_rewards_per_order.value_or(0);
    return reward_cap_text(cap > 0 ? cap : 0, locale);
  }
  case rules::RewardOutcome::balance_short:
    return text::catalog_lookup(locale, "loyalty.reward_balance_short");
  }
  // Reached only by a value outside the cases above; with no default label, a compiler can warn
  // when an enumerator is added and not handled.
  return {};
}

std::int64_t line_cover(const cart::RewardLineInput &line, std::int64_t units) {
  // Also keeps the division below from dividing by zero.
  if (line.quantity < 1)
    return 0;
  // The unit price is a whole number of minor units, rounded towards zero: 1000 over 3 is passed
  // as 333. The line's amount goes along as the limit, so 4 units of a 900 line of 3 cover 900,
  // not 1200.
  return rules::capped_units_value(units, line.amount_minor,
                                   line.amount_minor / line.quantity);
}

// Limits the value to the 32-bit range, where a plain cast would turn a large count into an
// unrelated one.
std::int32_t to_i32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::string reward_cap_text(std::int64_t n, std::string_view locale) {
  if (n == 1)
    return text::catalog_lookup(locale, "loyalty.reward_cap_one");
  return text::counted_text(locale, "loyalty.reward_cap_many", "{n}", n);
}

RewardBoardView check_reward_lines(std::span<const cart::RewardLineInput> lines,
                                   const LoyaltyScanView &scan,
                                   std::span<const rules::RewardPick> picks,
                                   std::string_view locale) {
  // Holds one entry per line in the same order, so an index means the same line here, in the
  // grants and in the board.
  std::vector<rules::RewardLine> selection_lines;
  selection_lines.reserve(lines.size());
  for (const auto &line : lines)
    selection_lines.push_back(cart::reward_selection_line(line));
  const rules::RewardTerms terms = terms_of(scan);
  const rules::RewardSelection selection =
      rules::validate_reward_selection(selection_lines, terms, picks);

  RewardBoardView board;
  // A negative balance is shown as 0 left, and it leaves no room for a unit with a positive cost.
  const std::int64_t balance = std::max<std::int64_t>(scan.member.balance, 0);
  const std::int64_t left =
      balance -
      selection.cost_total; // the grants never cost more than the balance
  // The units are counted over the whole sale: with a cap of 1, a reward on the first line blocks
  // the second. A cap of 0 or less means no cap here.
  const bool cap_reached = scan.max_rewards_per_order &&
                           *scan.max_rewards_per_order > 0 &&
                           selection.units_total >= *scan.max_rewards_per_order;
  // Summed in 128 bits so that adding many 64-bit amounts can't overflow before the total is
  // saturated.
  i128 covered = 0;
  for (std::uint32_t i = 0; i < lines.size(); ++i) {
    const cart::RewardLineInput &line = lines[i];
    RewardLineState state{.line_index = i};
    const auto [offerable, cost] =
        rules::reward_choice_known(selection_lines[i], terms);
    state.offerable = offerable;
    // A line without a grant keeps 0 units, whatever was picked for it.
    for (const rules::RewardGrant &g : selection.grants) {
      if (g.line_index == i) {
        state.units = to_i32(g.units);
        break;
      }
    }
    if (offerable) {
      state.cost = cost;
      state.cost_label = customers::loyalty_count_label(locale, scan.member.mode, cost);
      // A line whose units are all taken gets neither can_add nor a reason. Otherwise the cap is
      // tested before the balance, so its text wins when both stand in the way.
      if (state.units < line.quantity) {
        if (cap_reached) {
          state.reason = reward_cap_text(*scan.max_rewards_per_order, locale);
        } else if (left >= cost) {
          state.can_add = true;
        } else {
          state.reason =
              text::catalog_lookup(locale, "loyalty.reward_balance_short");
        }
      }
    } else if (line.staff_drink) {
      state.reason =
          text::catalog_lookup(locale, "loyalty.reward_no_staff_drink");
    } else if (line.combo) {
      state.reason = text::catalog_lookup(locale, "combo.reward");
    } else if (line.in_deal) {
      state.reason = text::catalog_lookup(locale, "deal.reward");
    }
    state.covered_minor = line_cover(line, state.units);
    covered += state.covered_minor;
    board.lines.push_back(std::move(state));
  }
  // The board returns the grants and not the picks it was given: with 150 points and a cost of
  // 100, a pick of 2 comes back as 1.
  for (const rules::RewardGrant &g : selection.grants)
    board.picks.push_back({g.line_index, to_i32(g.units)});
  board.points_used = selection.cost_total;
  board.points_left = left;
  board.reward_units = to_i32(selection.units_total);
  board.covered_minor = saturate_i64(covered);
  if (selection.outcome)
    board.notice = notice_text(*selection.outcome, scan, locale);
  return board;
}

// Each tap adds a unit until the line can take no more, and the next tap removes its pick. With
// 250 points, a cost of 100 and a quantity of 2, the units go 1, 2, then none.
std::vector<rules::RewardPick>
toggle_reward_pick(std::span<const cart::RewardLineInput> lines,
                   const LoyaltyScanView &scan,
                   std::span<const rules::RewardPick> picks,
                   std::uint32_t line_index, std::string_view locale) {
  RewardBoardView board = check_reward_lines(lines, scan, picks, locale);
  std::vector<rules::RewardPick> out = std::move(board.picks);
  // An unknown or unofferable line changes nothing itself, but the result still holds the granted
  // picks, which may be fewer than those passed in.
  if (line_index >= board.lines.size() || !board.lines[line_index].offerable)
    return out;
  const bool can_add = board.lines[line_index].can_add;
  auto named = std::ranges::find_if(out, [&](const rules::RewardPick &p) {
    return p.line_index == line_index;
  });
  if (named == out.end()) {
    if (can_add)
      out.push_back({line_index, 1});
  } else if (can_add) {
    ++named->units;
  } else {
    // No unit can be added, be it for quantity, cap or balance, so the tap takes the whole pick
    // off and not just one unit.
    std::erase_if(out, [&](const rules::RewardPick &p) {
      return p.line_index == line_index;
    });
  }
  return out;
}

std::vector<CheckoutRedemption>
reward_redemptions_for(std::span<const cart::RewardLineInput> lines,
                       std::span<const rules::RewardPick> picks) {
  std::vector<CheckoutRedemption> out;
  for (const rules::RewardPick &pick : picks) {
    // A pick past the last line is dropped, so there may be fewer redemptions than picks.
    if (pick.line_index >= lines.size())
      continue;
    const cart::RewardLineInput &line = lines[pick.line_index];
    // A line without a cart index gets item 0 as a filler; its ticket line id is what finds it
    // again.
    out.push_back(
        {line.cart_index.value_or(0), line.ticket_line_id, pick.units});
  }
  return out;
}

std::vector<rules::RewardPick>
redemption_line_pairs(std::span<const cart::RewardLineInput> lines,
                      std::span<const CheckoutRedemption> redemptions) {
  std::vector<rules::RewardPick> pairs;
  for (const CheckoutRedemption &r : redemptions) {
    auto at =
        std::ranges::find_if(lines, [&](const cart::RewardLineInput &line) {
          // The ticket line id decides alone when present, so the filler 0 isn't read. A line with
          // no cart index can't be mistaken for item 0, since an empty optional doesn't equal a
          // value.
          return r.ticket_line_id ? line.ticket_line_id == r.ticket_line_id
                                  : line.cart_index == r.item_index;
        });
    // When no line matches, the distance is lines.size(). Keeping that pair lets the later check
    // see that a redemption lost its line.
    pairs.push_back({static_cast<std::uint32_t>(at - lines.begin()), r.units});
  }
  return pairs;
}

std::int64_t
reward_cover_minor(std::span<const cart::RewardLineInput> lines,
                   std::span<const CheckoutRedemption> redemptions) {
  i128 cover = 0;
  for (const rules::RewardPick &pair :
       redemption_line_pairs(lines, redemptions)) {
    // Skips the index past the end that stands for an unmatched redemption.
    if (pair.line_index < lines.size())
      cover += line_cover(lines[pair.line_index], pair.units);
  }
  return saturate_i64(cover);
}

Result<void> check_loyalty_redemptions(
    const LoyaltyCallContext &context,
    const std::function<Result<customers::LoyaltyProgramSettings>()>
        &read_settings,
    const std::optional<std::string> &member_id,
    std::span<const cart::RewardLineInput> lines,
    std::span<const CheckoutRedemption> redemptions) {
  // A sale without rewards passes before the session is looked at, so it also works offline.
  if (redemptions.empty())
    return {};
  auto snapshot = context.session.snapshot();
  if (!snapshot || !snapshot->online)
    return fail(
        VeltoError::validation("", "a reward can only be redeemed online"));
  const std::string changed =
      text::catalog_lookup(context.locale, "loyalty.reward_member_changed");
  if (!member_id || rules::trim_white_space(*member_id).empty())
    return fail(VeltoError::validation("", changed));
  // Read only once the session and member have passed, because the read may start a fetch.
  auto settings = read_settings();
  if (!settings)
    return fail(std::move(settings.error()));
  if (!settings->enabled) {
    return fail(VeltoError::validation(
        "",
        text::catalog_lookup(context.locale, "loyalty.reward_programme_off")));
  }
  // The member is looked up again here, so points spent since the scan count against this sale.
  auto scan = loyalty_refresh(context, *member_id);
  if (!scan)
    return fail(std::move(scan.error()));
  std::vector<rules::RewardPick> requested =
      redemption_line_pairs(lines, redemptions);
  const RewardBoardView board =
      check_reward_lines(lines, *scan, requested, context.locale);
  auto key = [](const rules::RewardPick &p) {
    return std::pair(p.line_index, p.units);
  };
  std::vector<std::pair<std::uint32_t, std::int32_t>> want, granted;
  for (const auto &p : requested)
    want.push_back(key(p));
  for (const auto &p : board.picks)
    granted.push_back(key(p));
  // The order of redemptions has no meaning, so both lists are sorted and only their content is
  // compared.
  std::ranges::sort(want);
  std::ranges::sort(granted);
  if (want == granted)
    return {};
  return fail(VeltoError::validation("", board.notice.value_or(changed)));
}

std::optional<std::string> loyalty_refusal_notice(store::Store &store,
                                                  std::string_view locale,
                                                  std::string_view order_id) {
  auto reason = store.kv_get("loyalty_refused:" + std::string(order_id));
  // Three cases give no notice: the read failed, the key isn't there, or the stored text is empty.
  if (!reason || !*reason || (*reason)->empty())
    return std::nullopt;
  return text::catalog_lookup(locale, "loyalty.reward_refused") + ": " +
         **reason;
}

} // namespace velto::loyalty
