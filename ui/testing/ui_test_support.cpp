#include "ui_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QAbstractAnimation>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace velto::ui {

namespace {
class KeepAlive final : public QAbstractAnimation {
 public:
  int duration() const override { return -1; }

 protected:
  void updateCurrentTime(int) override {}
};
}  // namespace

ManualAnimationClock::ManualAnimationClock() : keep_alive_(std::make_unique<KeepAlive>()) {
  install();
  keep_alive_->start();
  // Qt's animation timer outlives this clock: it kept the time of its last tick, and the wall time
  // that passed since a previous clock stopped counts on top of that. It folds such a gap into the
  // running animations only above 50 ms, so a smaller one would reach the first tick of whatever
  // starts under this clock and put its phase off by the time the previous test took to end. Let
  // the driver start (a queued call) and take that gap now, before anything else runs.
  QCoreApplication::processEvents();
  advanceAnimation();
}

ManualAnimationClock::~ManualAnimationClock() {
  keep_alive_.reset();
  uninstall();
}

void ManualAnimationClock::advance(int ms) {
  QCoreApplication::processEvents();  // animations register their start through queued calls
  while (ms > 0) {
    const int step = std::min(ms, 16);
    elapsed_ += step;
    ms -= step;
    advanceAnimation();
    QCoreApplication::processEvents();
  }
}

void use_bundled_fonts_only() {
  qputenv("FONTCONFIG_FILE", QByteArray(VELTO_UI_FONTS_CONF));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  qputenv("QT_QUICK_BACKEND", "software");
}

void use_fixed_test_environment() {
  use_bundled_fonts_only();
  // A window asks for its next frame (polish, layout, the delegates a list makes, the items a
  // Loader shows there) on a platform timer of 5 ms of wall time. Between two steps of a manual
  // clock that timer has run out on a slow build and not yet on a fast one, so what a frame
  // starts (a spinner made in a list's row, say) would start a step or more later on a fast
  // machine, and its phase would follow the machine's speed. Nothing between: the frame comes at
  // the next pass of the event loop, at the same time on the clock whatever the machine.
  qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
  use_lan_of_its_own();
}

void use_lan_of_its_own() {
  if (qEnvironmentVariableIsSet("VELTO_LAN_LOOPBACK_PORT")) return;
  // Never closed: the port stays this process's while it runs. Address reuse, as the terminals'
  // beacons bind it; what they send there reaches this socket too, and is never read.
  static const int held = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (held < 0) return;
  const int on = 1;
  ::setsockopt(held, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t size = sizeof any;
  if (::bind(held, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      ::getsockname(held, reinterpret_cast<sockaddr*>(&any), &size) != 0) {
    return;
  }
  qputenv("VELTO_LAN_LOOPBACK_PORT", QByteArray::number(ntohs(any.sin_port)));
}

ScreenshotDifference screenshot_difference(const QImage& shot, const QImage& reference) {
  ScreenshotDifference d;
  if (shot.size() != reference.size() || shot.isNull()) {
    d.same_size = false;
    return d;
  }
  const QImage a = shot.convertToFormat(QImage::Format_RGB32);
  const QImage b = reference.convertToFormat(QImage::Format_RGB32);
  int left = a.width(), top = a.height(), right = -1, bottom = -1;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    // Most rows of a matching shot are the same; those are one comparison of their bytes.
    if (std::memcmp(pa, pb, sizeof(QRgb) * static_cast<std::size_t>(a.width())) == 0) continue;
    for (int x = 0; x < a.width(); ++x) {
      if (pa[x] == pb[x]) continue;
      ++d.pixels;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (d.pixels > 0) d.box = QRect(QPoint(left, top), QPoint(right, bottom));
  return d;
}

}  // namespace velto::ui
