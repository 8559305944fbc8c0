/*
 * Serves three floor lists from JSON texts in memory and updates the tables when a hold succeeds.
 * The handlers build each reply when a request arrives, so a change shows in the next GET. One
 * mutex covers the texts, since handlers run on server threads.
 */
#include "testing/fake_floor.h"

#include "base/json/json.h"

namespace velto::testing {

void FakeFloor::serve(FakeCloud& cloud, const std::string& prefix) {
  // The handlers keep this, so the FakeFloor must stay alive for as long as cloud can answer
  // requests.
  cloud.script("GET", prefix + "/floor/sections", [this](const Request&) {
    std::lock_guard lock(mutex_);
    return Reply{.body = sections_};
  });
  cloud.script("GET", prefix + "/floor/tables", [this](const Request&) {
    std::lock_guard lock(mutex_);
    return Reply{.body = tables_};
  });
  cloud.script("GET", prefix + "/floor/transfers", [this](const Request&) {
    std::lock_guard lock(mutex_);
    return Reply{.body = R"({"server_time":")" + server_time_ + R"(","transfers":)" + transfers_ + "}"};
  });
}

void FakeFloor::set_sections(std::string json) {
  std::lock_guard lock(mutex_);
  sections_ = std::move(json);
}

void FakeFloor::set_tables(std::string json) {
  std::lock_guard lock(mutex_);
  tables_ = std::move(json);
}

void FakeFloor::set_transfers(std::string server_time, std::string transfers_json) {
  std::lock_guard lock(mutex_);
  server_time_ = std::move(server_time);
  transfers_ = std::move(transfers_json);
}

// Returns 400 for a malformed payload, 500 if the stored tables are not an array, 404 for an
// unknown table, 409 if it is already seated, and 200 after storing the change.
int FakeFloor::hold(std::string_view payload) {
  auto command = json::parse(payload);
  if (!command || !command->is_object()) return 400;
  const json::Value* table_id = command->find("table_id");
  const json::Value* request = command->find("request");
  if (!table_id || !table_id->as_string() || !request) return 400;
  std::lock_guard lock(mutex_);
  auto tables = json::parse(tables_);
  if (!tables || !tables->is_array()) return 500;
  for (json::Value& t : *tables->as_array()) {
    const json::Value* id = t.find("id");
    if (!id || !id->as_string() || *id->as_string() != *table_id->as_string()) continue;
    const json::Value* status = t.find("status");
    if (status && status->as_string() && *status->as_string() == "seated") return 409;
    t.set("status", json::Value("seated"));
    const json::Value* at = request->find("seated_at");
    // A missing seated_at is written as null, so no earlier value stays behind.
    t.set("seated_at", at ? *at : json::Value());
    const json::Value* size = request->find("party_size");
    t.set("party_size", size ? *size : json::Value());
    tables_ = json::to_string(*tables);
    return 200;
  }
  return 404;
}

}  // namespace velto::testing
