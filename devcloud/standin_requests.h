// What a test of the stand-in and a test of the whole system share when they speak to the
// stand-in from outside: the seed as written, one HTTP request, a staff token.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "base/http/client.h"
#include "base/json/json.h"

namespace velto::devcloud {

inline constexpr const char* kSeed = VELTO_DEVCLOUD_SEED;

inline std::string seed_text(const std::string& name) {
  std::ifstream in(std::string(kSeed) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline json::Value seed_value(const std::string& name) { return json::from_json<json::Value>(seed_text(name)).value(); }

inline std::string text_of(const json::Value& v, std::string_view key) { return *v.find(key)->as_string(); }

// One request to the stand-in (a JSON body); a failed exchange fails the test and answers empty.
inline http::Response send(const std::string& method, const std::string& url, std::string body = {},
                           http::HeaderList headers = {}) {
  http::Client client;
  headers.emplace_back("Content-Type", "application/json");
  auto response = client.send({.method = method, .url = url, .headers = std::move(headers), .body = std::move(body)});
  EXPECT_TRUE(response.has_value());
  return response ? *response : http::Response{};
}

// A staff token of the stand-in at `base` for the PIN, as the Authorization header; none when the
// sign-in fails.
inline http::HeaderList bearer_of(const std::string& base, std::string_view pin) {
  const json::Value org = seed_value("org.json");
  const http::Response login = send("POST", base + "/auth/login",
                                    R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":")" +
                                        std::string(pin) + R"("})");
  EXPECT_EQ(login.status, 200) << login.body;
  auto reply = json::from_json<json::Value>(login.body);
  if (!reply || reply->find("token") == nullptr) return {};
  return {{"Authorization", "Bearer " + text_of(*reply, "token")}};
}

}  // namespace velto::devcloud
