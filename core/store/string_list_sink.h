// StringListSink: the UI's end of a stream of text lists (the view-change stream of
// watch_tables). The bridge implements it over its reply port; tests collect the lists.
//
// This minimal version is only the interface and the one call the store needs; the bridge's
// port-backed sink arrives with the bridge itself.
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
