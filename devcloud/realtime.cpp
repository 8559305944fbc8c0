// Realtime: the terminal's event stream, for a staff token the stand-in gave (else 401), held
// open until the terminal leaves or the stand-in stops. It sends no events (the pull brings every change); a stream waiting costs the server no
// thread (testing/fake_cloud.h), so any number of terminals may hold one.
#include <memory>

#include "devcloud/standin.h"

namespace velto::devcloud::standin {
namespace realtime_area {

Reply stream(Standin&, const Call&) {
  return Reply{.headers = {{"Content-Type", "text/event-stream"}}, .stream = std::make_shared<testing::ReplyStream>()};
}

constexpr Route kRoutes[] = {{"GET", "/realtime/stream", Access::staff, &stream}};

}  // namespace realtime_area

const Family& realtime() {
  static const Family family{.name = "realtime", .routes = realtime_area::kRoutes};
  return family;
}

}  // namespace velto::devcloud::standin
