#include "core_bridge/call.h"

namespace velto::ui::core_bridge {

bool get(WireReader& r, CoreHandle& h) {
  quint64 id = 0;
  qint32 size_hint = 0;
  if (!r.fixed(id) || !r.fixed(size_hint)) return false;
  h = CoreHandle::adopt(CoreBridge::instance().library(), id);
  return true;
}

namespace detail {

Head classify(const char* data, qsizetype len, bool fallible, WireReader& r, Fault& fault) {
  if (data == nullptr || len <= 0) {
    fault = {Fault::Kind::decode, QStringLiteral("the core sent an empty reply"), {}};
    return Head::done;
  }
  quint8 action = 0;
  r.u8(action);
  switch (action) {
    case 0:
      return Head::value;
    case 1:
      if (fallible) return Head::error;
      fault = {Fault::Kind::failure_without_decoder,
               QStringLiteral("the core reported a failure of a function that cannot fail"),
               QByteArray(data + 1, len - 1)};
      return Head::done;
    case 2:
      fault = {Fault::Kind::end_of_stream, QStringLiteral("the core ended a stream on a call"), {}};
      return Head::done;
    case 3: {
      QString message;
      if (!r.text(message)) {
        fault = {Fault::Kind::decode, r.error(), {}};
      } else {
        fault = {Fault::Kind::panic, message, {}};
      }
      return Head::done;
    }
    default:
      fault = {Fault::Kind::unsupported_action, QStringLiteral("unsupported reply action %1").arg(action), {}};
      return Head::done;
  }
}

}  // namespace detail
}  // namespace velto::ui::core_bridge
