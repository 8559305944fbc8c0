// The sell screen's pure rules: how many columns the menu grid has and how high its tiles are, how
// much room the cart panel has, the cart's main action, the page header's texts, a cart's guest
// count and table label, and the initials drawn as a tile's placeholder art. No state, no core.
//
// | rule               | gives                                                                  |
// |--------------------|------------------------------------------------------------------------|
// | sell_grid_columns  | n = floor(width / smallest), at least 1, raised while tiles would be   |
// |                    | wider than the largest (smallest 150 / 112 compact, largest 210 / 160, |
// |                    | gap 12)                                                                |
// | sell_tile_extent   | 0.75 x tile width + 82.3 x text scale + 2                              |
// | cart_density       | full from 380 wide, short from 320, else icons                         |
// | sell_cta_for       | fire for a waiter, a table's cart or a cart on an open ticket; else    |
// |                    | charge, refused "sell.table_required", then "sell.no_shift"            |
// | monogram           | two initials of the first two words, or the first two characters of   |
// |                    | one word, upper-cased, whole code points; "•" for no word              |
// | sell_name_fit      | a tile's name at 15 px on up to two lines while its widest word fits   |
// |                    | the width less 1; else at 15 x room / widest (at least 12, whole       |
// |                    | pixels), two lines when the widest word then fits, else one            |
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

#include "core_bridge/gen/records.h"

namespace velto::ui::order {

inline constexpr double kSellGridGap = 12;

int sell_grid_columns(bool compact, double width);
double sell_tile_extent(double text_scale, double tile_width);

enum class CartDensity { full, short_, icons };
CartDensity cart_density(double width);
QString cart_density_name(CartDensity density);

struct SellCta {
  bool is_fire = false;
  QString label_key;       // "sell.fire" or "sell.charge"
  qint64 amount_minor = 0;  // the charge's amount; 0 when firing
  qint64 count = 0;
  bool enabled = false;
  std::optional<QString> reason;  // a text key: why a charge cannot run
  bool needs_till = false;
  bool operator==(const SellCta&) const = default;
};
SellCta sell_cta_for(bool is_waiter, const std::optional<QString>& table_id, bool on_open_ticket,
                     bool require_table_for_orders, bool has_own_till, const core_bridge::CartTotals& totals);

// The guests of a cart: its ticket's count; else, for a table's cart, the floor table's party, the
// count typed while seating, the header's covers; none below 1 and for the walk-in cart without one.
std::optional<int> cart_guests(const std::optional<core_bridge::TicketView>& ticket, const std::optional<QString>& table_id,
                               const std::optional<core_bridge::FloorLayoutView>& floor,
                               const QHash<QString, int>& pending_covers, const core_bridge::CartMeta& meta);
// The label of a table's cart: the floor's, else the header's; none for the walk-in cart.
std::optional<QString> cart_table_label(const std::optional<QString>& table_id,
                                        const std::optional<core_bridge::FloorLayoutView>& floor,
                                        const core_bridge::CartMeta& meta);
// The rounds a ticket's lines were fired in.
int ticket_rounds(const core_bridge::TicketView& ticket);

struct OrderHeaderInput {
  bool is_waiter = false;
  bool wide = false;     // fast-sell or a tablet
  bool dine_in = false;  // the walk-in cart's choice
  std::optional<QString> table_label;
  std::optional<int> guests;
  std::optional<core_bridge::TicketView> ticket;
  std::optional<QString> cart_name;  // the cart's own name (a time label is none)
};
// (subtitle, title) of the sell page's header.
// `counted` gives a count with its noun ("tables.guest_count", 2 -> "2 guests").
std::pair<std::optional<QString>, std::optional<QString>> order_header_for(
    const OrderHeaderInput& in, const std::function<QString(const QString&)>& tr,
    const std::function<QString(const QString&, qint64)>& counted);
// The title of the cart in the phone's cart sheet: a table without a bill yet, its label and
// "Round 1"; a teller's walk-in cart "sell.order_title"; a waiter's new bill "bills.new_bill" and
// the cart's name; on a bill, its table label, else its guest, else its reference, with the round
// being taken (the bill's rounds and one).
QString cart_sheet_title(const OrderHeaderInput& in, const std::function<QString(const QString&)>& tr);

QString monogram(const QString& text);

// The picture a tile shows, as a file URL: only a file that lies (links resolved) inside the
// core's picture folder `images_dir`; empty otherwise (no folder, no such file, anywhere else).
QString tile_image_source(const QString& image_path, const QString& images_dir);

// How a tile shows its name: its pixel size and whether it wraps onto a second line. `width_of`
// gives a word's width at a pixel size.
struct SellNameFit {
  int size = 15;
  bool wraps = true;
  bool operator==(const SellNameFit&) const = default;
};
SellNameFit sell_name_fit(const QString& name, double max_width,
                          const std::function<double(const QString& word, int size)>& width_of);
// A tile name's line pitch (1.25 of 15 px) and its box: two lines high, whatever it shows.
inline constexpr double kSellNameLine = 18.75;
inline constexpr double kSellNameBox = 2 * kSellNameLine;

// The rules for QML.
class SellRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE int gridColumns(bool compact, double width) const { return sell_grid_columns(compact, width); }
  Q_INVOKABLE double tileExtent(double text_scale, double tile_width) const {
    return sell_tile_extent(text_scale, tile_width);
  }
  Q_INVOKABLE QString density(double width) const { return cart_density_name(cart_density(width)); }
  Q_INVOKABLE QString monogramOf(const QString& text) const { return monogram(text); }
  // A tile's name as it fits `maxWidth`: {size, wraps}, measured in the title style.
  Q_INVOKABLE QVariantMap nameFit(const QString& name, double maxWidth) const;
};

}  // namespace velto::ui::order
