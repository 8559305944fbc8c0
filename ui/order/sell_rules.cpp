/*
 * Works out, from plain values passed in, what the sell screen shows: menu grid sizes, cart
 * density, the main button, the header and sheet titles, and how a tile's name, initials and
 * picture appear. Wording and text widths come in through callbacks, so the title functions look
 * up no translations themselves, and only nameFit measures with a real font. Both title functions
 * number the round being taken as ticket_rounds plus one, and cart_guests and cart_table_label
 * share one floor lookup. Nothing is kept between calls except a constant pattern for splitting
 * words.
 */
#include "order/sell_rules.h"

#include "design_system/typography.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <cmath>

namespace velto::ui::order {

int sell_grid_columns(bool compact, double width) {
  const double smallest = compact ? 112 : 150;
  const double largest = compact ? 160 : 210;
  // Written as a negation so that NaN, for which every comparison is false, also gives one column.
  if (!(width > 0)) return 1;
  // The gaps are not counted here, so tiles can come out narrower than `smallest`: 451 compact
  // gives floor(451 / 112) = 4 columns, and tiles of (451 - 36) / 4 = 103.75.
  int n = std::max(1, static_cast<int>(std::floor(width / smallest)));
  while ((width - (n - 1) * kSellGridGap) / n > largest) ++n;
  return n;
}

double sell_tile_extent(double text_scale, double tile_width) { return 0.75 * tile_width + 82.3 * text_scale + 2; }

CartDensity cart_density(double width) {
  // Tested from the widest down; with the two tests swapped, a width of 380 would already stop at
  // short_.
  if (width >= 380) return CartDensity::full;
  if (width >= 320) return CartDensity::short_;
  return CartDensity::icons;
}

QString cart_density_name(CartDensity density) {
  switch (density) {
    case CartDensity::full: return QStringLiteral("full");
    case CartDensity::short_: return QStringLiteral("short");
    case CartDensity::icons: return QStringLiteral("icons");
  }
  // Reached only by a value outside the enumerators. The switch has no default case, so a compiler
  // can warn when a density is added without a name.
  return QStringLiteral("full");
}

SellCta sell_cta_for(bool is_waiter, const std::optional<QString>& table_id, bool on_open_ticket,
                     bool require_table_for_orders, bool has_own_till, const core_bridge::CartTotals& totals) {
  SellCta cta;
  cta.count = totals.item_count;
  // Firing returns before the table and till checks, so neither can refuse it, and amount_minor
  // stays 0.
  if (is_waiter || table_id || on_open_ticket) {
    cta.is_fire = true;
    cta.label_key = QStringLiteral("sell.fire");
    cta.enabled = cta.count > 0;
    return cta;
  }
  cta.label_key = QStringLiteral("sell.charge");
  cta.amount_minor = totals.total_minor;
  // Only the first obstacle is reported: when a table is required and the till is missing too,
  // needs_till stays false.
  if (require_table_for_orders) {
    cta.reason = QStringLiteral("sell.table_required");
  } else if (!has_own_till) {
    cta.reason = QStringLiteral("sell.no_shift");
    cta.needs_till = true;
  }
  // An empty cart is disabled without a reason, so a missing reason does not mean that the action
  // is enabled.
  cta.enabled = cta.count > 0 && !cta.reason;
  return cta;
}

// The result points into the caller's `floor` and must not outlive it. Null means either no layout
// or no table with this id.
static const core_bridge::FloorTableStateView* floor_table(const std::optional<core_bridge::FloorLayoutView>& floor,
                                                           const QString& id) {
  if (!floor) return nullptr;
  for (const auto& t : floor->tables) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

std::optional<int> cart_guests(const std::optional<core_bridge::TicketView>& ticket, const std::optional<QString>& table_id,
                               const std::optional<core_bridge::FloorLayoutView>& floor,
                               const QHash<QString, int>& pending_covers, const core_bridge::CartMeta& meta) {
  std::optional<int> n;
  // A ticket's own count settles the matter even when it is 0: that ends as no count below,
  // without trying the table's sources.
  if (ticket && ticket->guest_count) {
    n = *ticket->guest_count;
  } else if (table_id) {
    const auto* t = floor_table(floor, *table_id);
    if (t && t->party_size) {
      n = *t->party_size;
    } else if (pending_covers.contains(*table_id)) {
      // contains() is asked first because value() gives 0 for a missing key, which would hide the
      // header's covers.
      n = pending_covers.value(*table_id);
    } else if (meta.covers) {
      n = *meta.covers;
    }
  }
  if (n && *n < 1) return std::nullopt;
  return n;
}

std::optional<QString> cart_table_label(const std::optional<QString>& table_id,
                                        const std::optional<core_bridge::FloorLayoutView>& floor,
                                        const core_bridge::CartMeta& meta) {
  if (!table_id) return std::nullopt;
  if (const auto* t = floor_table(floor, *table_id)) return t->label;
  return meta.table_label;
}

int ticket_rounds(const core_bridge::TicketView& ticket) {
  // Counts distinct round numbers, not the highest one: rounds 1, 2, 2 give 2, and so do rounds 1
  // and 3. A ticket without lines gives 0, so the titles then say round 1.
  QSet<qint32> rounds;
  for (const auto& line : ticket.items) rounds.insert(line.round_number);
  return static_cast<int>(rounds.size());
}

std::pair<std::optional<QString>, std::optional<QString>> order_header_for(
    const OrderHeaderInput& in, const std::function<QString(const QString&)>& tr,
    const std::function<QString(const QString&, qint64)>& counted) {
  const int round = in.ticket ? ticket_rounds(*in.ticket) + 1 : 1;
  const QString round_text = tr(QStringLiteral("tables.round")) + QLatin1Char(' ') + QString::number(round);
  // A table label decides the title before the waiter flag or the ticket's customer is looked at;
  // the ticket then only affects the round.
  if (in.table_label) {
    QString title = *in.table_label;
    if (in.guests) {
      title += QStringLiteral(" · ") + counted(QStringLiteral("tables.guest_count"), *in.guests);
    }
    return {round_text, title};
  }
  if (!in.ticket) {
    if (in.is_waiter) {
      QString title = tr(QStringLiteral("bills.new_bill"));
      if (in.cart_name) title += QStringLiteral(" · ") + *in.cart_name;
      return {std::nullopt, title};
    }
    // An empty title, not an absent one: the second value of the pair is set on every path.
    if (in.wide) return {std::nullopt, QString()};
    return {std::nullopt, tr(in.dine_in ? QStringLiteral("charge.dine_in") : QStringLiteral("sell.takeaway"))};
  }
  QString title;
  if (in.ticket->customer_name && !in.ticket->customer_name->isEmpty()) {
    title = *in.ticket->customer_name;
  } else if (in.ticket->ticket_ref) {
    title = *in.ticket->ticket_ref;
  }
  return {round_text, title};
}

QString cart_sheet_title(const OrderHeaderInput& in, const std::function<QString(const QString&)>& tr) {
  const auto round_text = [&tr](int round) {
    return tr(QStringLiteral("tables.round")) + QLatin1Char(' ') + QString::number(round);
  };
  if (!in.ticket) {
    if (in.table_label) return *in.table_label + QStringLiteral(" · ") + round_text(1);
    if (!in.is_waiter) return tr(QStringLiteral("sell.order_title"));
    QString title = tr(QStringLiteral("bills.new_bill"));
    if (in.cart_name) title += QStringLiteral(" · ") + *in.cart_name;
    return title;
  }
  QString who;
  if (in.table_label && !in.table_label->isEmpty()) {
    // The waiter flag plays no part once there is a ticket; only the first name found is used.
    who = *in.table_label;
  } else if (in.ticket->customer_name && !in.ticket->customer_name->trimmed().isEmpty()) {
    // Trimming serves the test only; the name is shown as it came. A name of nothing but spaces
    // gives way to the reference.
    who = *in.ticket->customer_name;
  } else if (in.ticket->ticket_ref) {
    who = *in.ticket->ticket_ref;
  }
  const QString round = round_text(ticket_rounds(*in.ticket) + 1);
  // A bill with nothing to call it by says its round alone.
  return who.isEmpty() ? round : who + QStringLiteral(" · ") + round;
}

SellNameFit sell_name_fit(const QString& name, double max_width,
                          const std::function<double(const QString& word, int size)>& width_of) {
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  const QStringList words = name.split(spaces, Qt::SkipEmptyParts);
  // An infinite or NaN width leaves 0 here, for which `widest` measures nothing, so the default
  // fit (15, wrapping) is returned.
  const double available = std::isfinite(max_width) ? max_width - 1 : 0;
  const auto widest = [&](int size) {
    double out = 0;
    if (available <= 0) return out;
    for (const QString& w : words) out = std::max(out, width_of(w, size));
    return out;
  };
  SellNameFit fit;
  const double at15 = widest(15);
  if (at15 <= available) return fit;
  // Rounded down because rounding up could overflow again: 59 of room for a word of 60 gives
  // 14.75, and 15 would not fit.
  fit.size = int(std::floor(std::max(12.0, 15.0 * available / at15)));
  // Measured again because the lower limit of 12 can leave the word too wide, and real glyph
  // widths need not shrink in exact proportion.
  fit.wraps = widest(fit.size) <= available;
  return fit;
}

QVariantMap SellRules::nameFit(const QString& name, double maxWidth) const {
  const SellNameFit fit = sell_name_fit(name, maxWidth, [](const QString& word, int size) {
    QFont font = type_font(TypeStyle::title);
    // Overrides only the size; the rest of the font stays as the title style gives it.
    font.setPixelSize(size);
    return QFontMetricsF(font).horizontalAdvance(word);
  });
  return {{QStringLiteral("size"), fit.size}, {QStringLiteral("wraps"), fit.wraps}};
}

QString monogram(const QString& text) {
  const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return QStringLiteral("•");
  // The first `n` code points of `s` (a pair of surrogates is one).
  const auto first = [](const QString& s, int n) {
    int end = 0;
    for (int taken = 0; taken < n && end < s.size(); ++taken) {
      end += (s.at(end).isHighSurrogate() && end + 1 < s.size() && s.at(end + 1).isLowSurrogate()) ? 2 : 1;
    }
    return s.left(end);
  };
  const QString out = parts.size() >= 2 ? first(parts[0], 1) + first(parts[1], 1) : first(parts[0], 2);
  // Upper-casing comes after the cut and can lengthen the text: a lone "ß" becomes "SS".
  return out.toUpper();
}

QString tile_image_source(const QString& image_path, const QString& images_dir) {
  if (image_path.isEmpty() || images_dir.isEmpty()) return {};
  // Links and ".." are resolved on both sides, so the prefix test below compares real locations,
  // not spellings.
  const QString folder = QFileInfo(images_dir).canonicalFilePath();
  const QFileInfo file(image_path);
  const QString path = file.canonicalFilePath();  // empty when it does not exist
  // An unresolved folder has to stop here: its empty text plus '/' would be a prefix of every
  // absolute Unix path. isFile() turns directories away.
  if (folder.isEmpty() || path.isEmpty() || !file.isFile()) return {};
  // The added slash keeps a sibling such as "images-other" from matching "images".
  if (!path.startsWith(folder + QLatin1Char('/'))) return {};
  return QUrl::fromLocalFile(path).toString();
}

}  // namespace velto::ui::order
