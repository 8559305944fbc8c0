// `VeltoShadow`: the blurred shadow of an elevation level under a rounded card.
//
// The item stands `extent` beyond the card on every side (the card is its bounds inset by
// `extent`) and paints the level's shadows there: black at the level's alpha, offset, blurred with
// sigma = blur x 0.57735 + 0.5. The blur runs at a quarter of the size (it is smooth), and the
// image is kept until the card's size, radius, level or brightness changes.
#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "design_system/colors.h"

namespace velto::ui {

// The shadows of `shadows` for a card of `card` size with corner `radius` (only the top corners
// when `top_only`), drawn into an image `extent` larger on every side, at `scale` of full size.
// The last few images drawn are kept, so the cards and tables of one size share one blur.
QImage render_shadow(QSizeF card, double radius, bool top_only, const std::vector<Shadow>& shadows, double extent,
                     double scale);

class VeltoShadow : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The elevation drawn: "flat", "low", "raised" (the default), "high" or "overlay".
  Q_PROPERTY(QString level READ level WRITE setLevel NOTIFY changed)
  // The card's corner radius in px; 0 for square corners.
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
  // True when only the card's top corners are rounded (a sheet rising from the bottom).
  Q_PROPERTY(bool topOnly READ topOnly WRITE setTopOnly NOTIFY changed)
  // The brightness whose shadows are drawn; the theme's unless set.
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
  // How far in px the item stands beyond the card on each side, room for the blur: always 130.
  Q_PROPERTY(double extent READ extent CONSTANT)
 public:
  explicit VeltoShadow(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  QString level() const { return level_; }
  void setLevel(const QString& l);
  double radius() const { return radius_; }
  void setRadius(double r);
  bool topOnly() const { return top_only_; }
  void setTopOnly(bool t);
  bool dark() const;
  void setDark(bool d);
  static double extent() { return 130; }

 signals:
  void changed();

 private:
  void invalidate();
  QString level_ = QStringLiteral("raised");
  double radius_ = 0;
  bool top_only_ = false;
  std::optional<bool> dark_;
  QImage cache_;
  QSizeF cache_size_;
};

}  // namespace velto::ui
