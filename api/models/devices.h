// The devices API's records: the body of a device registration (POST "/devices/register"), the
// registered device the service answers with, and the body of an activation by code (POST
// "/auth/activate-device").
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

enum class DeviceKind : std::uint8_t { pos, kds, waiter };

}  // namespace velto::api

template <>
struct velto::json::EnumWords<velto::api::DeviceKind> {
  static constexpr std::array<std::string_view, 3> words{"pos", "kds", "waiter"};
};

namespace velto::api {

// Written with its keys in this order; absent optional texts are left out.
struct RegisterDeviceRequest {
  std::optional<std::string> app_version;
  Uuid branch_id;
  std::string code;
  Uuid id;
  DeviceKind kind = DeviceKind::pos;
  std::optional<std::string> label;
  std::string platform;

  static constexpr std::string_view json_name = "RegisterDeviceRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RegisterDeviceRequest;
    return std::make_tuple(VELTO_FIELD(app_version), VELTO_FIELD(branch_id), VELTO_FIELD(code), VELTO_FIELD(id),
                           VELTO_FIELD(kind), VELTO_FIELD(label), VELTO_FIELD(platform));
  }
  bool operator==(const RegisterDeviceRequest&) const = default;
};

// The registered device. Its ids, code, kind and conflict flag must be there; the texts and times
// the terminal has no use for may be absent or null.
struct Device {
  std::optional<std::string> app_version;
  Uuid branch_id;
  std::string code;
  bool code_conflict = false;
  std::optional<DateTime> first_seen_at;
  Uuid id;
  DeviceKind kind = DeviceKind::pos;
  std::optional<std::string> label;
  std::optional<DateTime> last_seen_at;
  Uuid org_id;
  std::optional<std::string> platform;
  std::optional<DateTime> retired_at;

  static constexpr std::string_view json_name = "Device";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Device;
    return std::make_tuple(VELTO_FIELD(app_version), VELTO_FIELD(branch_id), VELTO_FIELD(code),
                           VELTO_FIELD(code_conflict), VELTO_FIELD(first_seen_at), VELTO_FIELD(id), VELTO_FIELD(kind),
                           VELTO_FIELD(label), VELTO_FIELD(last_seen_at), VELTO_FIELD(org_id), VELTO_FIELD(platform),
                           VELTO_FIELD(retired_at));
  }
  bool operator==(const Device&) const = default;
};

// The activation by code, written with its keys in this order (not byte order), `app_version`
// always present (null while the terminal sends none):
//   {"code":"12345678","device_id":"<lan id>","device_code":"<code>","platform":"windows","app_version":null}
// The service answers with an object whose members the terminal reads one by one
// (core/auth/activation.h): "branch_id" (a non-empty text, required), "branch_name" (a text,
// optional) and "device_token" (a text, optional; the terminal's credential from then on). Other
// members are ignored. An unknown code is status 404.
struct ActivateDeviceRequest {
  std::string code;  // the 8 digits
  std::string device_id;
  std::string device_code;
  std::string platform;
  std::optional<std::string> app_version;

  static constexpr std::string_view json_name = "ActivateDeviceRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ActivateDeviceRequest;
    return std::make_tuple(VELTO_FIELD(code), VELTO_FIELD(device_id), VELTO_FIELD(device_code), VELTO_FIELD(platform),
                           VELTO_FIELD(app_version).emit(json::Emit::null_when_none));
  }
  bool operator==(const ActivateDeviceRequest&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::RegisterDeviceRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::Device);
VELTO_JSON_EXTERN_CODEC(velto::api::ActivateDeviceRequest);
