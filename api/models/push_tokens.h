// The push group's request bodies: PUT "/push/token" registers the terminal's push-messaging token,
// DELETE "/push/token" withdraws it. Both are written with their keys in byte order:
//   {"app":"pos","locale":"ar","platform":"linux","token":"t1"}
//   {"app":"pos","token":"t1"}
// The service's answers carry nothing the terminal reads.
#pragma once

#include <string>
#include <string_view>

#include "base/json/json.h"

namespace velto::api {

struct PushTokenRegister {
  std::string app;
  std::string locale;  // "ar" or "en"
  std::string platform;
  std::string token;

  static constexpr std::string_view json_name = "PushTokenRegister";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PushTokenRegister;
    return std::make_tuple(VELTO_FIELD(app), VELTO_FIELD(locale), VELTO_FIELD(platform), VELTO_FIELD(token));
  }
  bool operator==(const PushTokenRegister&) const = default;
};

struct PushTokenWithdraw {
  std::string app;
  std::string token;

  static constexpr std::string_view json_name = "PushTokenWithdraw";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PushTokenWithdraw;
    return std::make_tuple(VELTO_FIELD(app), VELTO_FIELD(token));
  }
  bool operator==(const PushTokenWithdraw&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::PushTokenRegister);
VELTO_JSON_EXTERN_CODEC(velto::api::PushTokenWithdraw);
