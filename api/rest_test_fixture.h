// The REST tests' set-up: a FakeCloud and a configuration aimed at it, with a token.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <string>

#include "api/configuration.h"
#include "api/rest_call.h"
#include "api/service_client.h"
#include "testing/fake_cloud.h"

namespace velto::api::test {

inline ApiConfiguration configuration_for(const testing::FakeCloud& cloud, std::optional<std::string> token = "tok") {
  auto http = std::make_shared<const http::Client>();
  return ApiConfiguration{
      .base_path = cloud.base_url() + "/api",
      .user_agent = "velto-core/0.1.0",
      .api_client = std::make_shared<const ServiceClient>(http, cloud.base_url(), http::HeaderList{}, ServiceLimits{}),
      .bearer_access_token = std::move(token)};
}

// What a failed call's failure is, in a few words, for test messages.
inline std::string describe(const ApiError& e) {
  if (const auto* s = e.status()) return "status " + std::to_string(s->status) + ": " + s->content;
  if (const auto* d = e.decode()) return "decode: " + d->message;
  return "transport: " + e.transport()->detail;
}

class RestFixture : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  ApiConfiguration config = configuration_for(cloud);
};

}  // namespace velto::api::test
