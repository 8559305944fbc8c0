// DevCloud: the local stand-in of the cloud service, for trying the terminal on one machine. Never
// installed or shipped.
//
// It answers what the core sends, over testing::FakeCloud's HTTP server on 127.0.0.1, from the
// seed folder's JSON (devcloud/seed/README.md) and a small state kept in a SQLite file:
// - every seed file is read at start with the core's own records (api/models/, core/menu/), so a
//   seed the terminal could not read stops the start with the file and the reader's message, and
//   replies are written from those records with the same field tables;
// - the PINs are hashed with Argon2id and the permission snapshot is signed with an Ed25519 key,
//   both made at start (none kept); the key is published at GET /auth/authz-keys;
// - the state file keeps the terminals activated (their device tokens), the staff tokens it gave
//   (a terminal's session outlives a restart of the stand-in), the replayed commands by key (a
//   command replayed again with a known key is answered as the first time and applied once; a
//   sale's totals are the ones the terminal sent, nothing is derived) and the changefeed the pull
//   serves: the seed's payment methods, discounts, add-ons, deals, floor and open till, each till a
//   replayed command opened or closed, each sale (as its answer records it: its lines with their
//   add-ons in their totals, a combo as a head line at 0 and a line for each pick, legs with the
//   method's cash flag, deals, its number: the one its terminal sent, else the sequence of its
//   row), each refund (with its cash flag, and the refunded sale
//   again, partly or wholly refunded) and each cash movement, under the terminal's own key; each
//   table seated, released or cleared, and the tables'
//   bills: a bill opened with its first round (under an id of the stand-in's own, which the answer
//   names), its further rounds, its lines voided, its customer set, the bill voided or settled (the
//   answer naming the sale's id, the sale fed after the bill), each round's kitchen ticket and its
//   lines bumped; two tables' parties swapped, or a party moved to a free table (each occupant's
//   seated time and size carried along, an empty side left free, the open bills moved and their
//   kitchen tickets still at work naming the new table); a sale voided ("voided" with the void's
//   time, reason and note) or given a customer; every version under its own sequence (the answer
//   names the last). Other applied commands (a spot view, a waste, a staff drink, a loyalty award,
//   a table transfer) are recorded and take a sequence and no row. A
//   bill's lines are named from the menu and priced as the terminal prices a requested line, its
//   bill at the branch's rates with its discount. A line's void is applied once per ticket and
//   line; a bump or unbump is applied every time (it sets a state) and answered with an empty
//   body. A bill's void or its line's is refused (403) to a caller without "tickets.void". The replay is one table of handlers keyed by the core's operation names (operations()):
//   a command naming no operation or one not in it is refused (422, "UNKNOWN_OP" for an unknown
//   one) and nothing is recorded. Refused: a bill on a table, or a command of a bill, kitchen line,
//   sale, table, transfer or booking the stand-in does not know (404; it keeps no bookings), a
//   command of a bill no longer open, a void of a sale no longer completed or a swap of two empty
//   tables (409), a request that does not read (422).
//
// A request body over 16 MiB is refused with 413 before it is read whole (its log line written);
// a held-open realtime stream ends when its terminal closes the connection.
//
// Every request writes one log line: method, path, status and idempotency key ("-" when none); a
// path it does not know is a 404 with its own line. Routes:
//
//   GET  /health                            {"status":"ok"}
//   POST /auth/activate-device              the seed's code: branch id and name, a device token
//   GET  /branches?org_id=  /branches/{id}  the seed's branch
//   POST /auth/login                        a PIN of the branch or a manager's e-mail and password
//   POST /auth/staff/refresh                a fresh token for the bearer's user
//   GET  /auth/me  /auth/permissions  /authz/me  /orgs/{org}/offline-auth-bundle  /orgs/{org}/modules
//   GET  /devices/me/authz-snapshot  /auth/authz-keys   the signed snapshot of the branch's staff
//   POST /devices/register
//   GET  /categories  /menu-items  /addon-items  /payment-methods  /discounts  /catalog/sync
//   GET  /tills/branches/{id}/current       the teller's open till (unless started without it)
//   GET  /orders                            the branch's sales, newest first, a page at a time, by
//                                           till, status, teller, method and creation window
//   GET  /orders/{id}                       a sale as its answer recorded it
//   GET  /reports/branches/{id}/pos-metrics the branch's sales figures over ?from= to ?to= (days in
//                                           its zone), counted as the terminal counts its own
//   GET  /authz/flags  POST /authz/flags/bulk-review   no review flags
//   GET  /loyalty/settings                  the seed's programme (switched off)
//   GET  /open-tickets/{id}                 a bill as it stands
//   GET  /customers/{id}/addresses          none (the stand-in keeps no addresses)
//   GET  /delivery/settings  POST /delivery/accepting  the branch's delivery settings, a channel's
//                                           intake switched
//   POST /delivery-orders                   an online order added by hand (no token: a customer's),
//                                           priced from the menu, the channel's fee on top (201)
//   GET  /delivery-orders/{id}  POST .../status  .../prep-time  .../cancel  .../finalize
//                                           the order, its next step (or its rejection), its extra
//                                           minutes, its cancel, its sale on the given till; each
//                                           change fed back as its "delivery" row
//   GET  /kitchen/routing-mode  /kitchen/stations  /floor/sections  /floor/tables
//   GET  /floor/tables/{id}/history         the table's sittings (one a bill opened on it, newest
//                                           first) over ?from= to ?to= (else the last 30 days) and
//                                           their figures; an unknown table is a 404
//   POST /sync/replay                       each command applied once by its key
//   POST /sync/pull                         without ?since= the whole feed as one full snapshot
//                                           (rows by type in "data"), else the rows after it
//   GET  /realtime/stream                   held open until the terminal leaves, no events
//
// Thread-safe; replies are made on the server's threads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace velto::devcloud {

struct DevCloudOptions {
  std::string seed_dir;    // the seed's JSON files
  std::string state_file;  // the SQLite state; created when missing
  int port = 0;            // 0: an ephemeral port
  bool open_till = true;   // false: the teller's till is not open at the start
  bool lan = true;         // false: the offline bundle carries no LAN secret, so no terminal starts its LAN
  // Each log line (no newline); standard error when not set.
  std::function<void(const std::string&)> log;
};

class DevCloud {
 public:
  // Reads the seed, opens the state and listens. Fails with validation "seed" naming the file
  // and the reader's message, internal "state: ..." for the state file, and transient
  // "port <n> is taken" when the port cannot be had.
  static Result<std::unique_ptr<DevCloud>> start(DevCloudOptions options);
  ~DevCloud();
  DevCloud(const DevCloud&) = delete;
  DevCloud& operator=(const DevCloud&) = delete;

  std::string base_url() const;
  int port() const;
  // Commands applied since the state file was made.
  std::int64_t applied_commands() const;
  // The operations the replay takes, by the core's names (each has its handler); any other is
  // refused.
  static std::vector<std::string> operations();

  struct Impl;

 private:
  explicit DevCloud(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto::devcloud
