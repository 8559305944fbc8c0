// StringListSink: the UI's end of a stream of text lists (the view-change stream of
// watch_tables). The bridge implements it over the UI's port (core/bridge/port_sinks.h); tests
// collect the lists.
#pragma once

#include <string>
#include <vector>

namespace velto::store {

class StringListSink {
 public:
  virtual ~StringListSink() = default;
  // Posts one list to the UI; false when the UI side is gone. Must not throw.
  virtual bool post(std::vector<std::string> list) = 0;
};

// Posts one success event carrying `list`; false when the UI side is gone.
inline bool emit_string_list_event(StringListSink& sink, std::vector<std::string> list) {
  return sink.post(std::move(list));
}

}  // namespace velto::store
