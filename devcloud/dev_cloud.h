// DevCloud: the local stand-in of the cloud service, for trying the terminal on one machine. Never
// installed or shipped.
//
// It answers what the core sends, over testing::FakeCloud's HTTP server on 127.0.0.1, from the
// seed folder's JSON (devcloud/seed/README.md) and a small state kept in a SQLite file. Each area
// of the service is one file with its routes and the replayed operations it applies
// (devcloud/standin.h lists them); every route is in place before the server takes its first
// connection, so a request that comes while the stand-in starts is answered as any other.
// - Every seed file is read at start with the core's own records (api/models/, core/menu/,
//   core/tables/), so a seed the terminal could not read stops the start with the file and the
//   reader's message, and replies are written from those records with the same field tables.
// - The PINs are hashed with Argon2id and the permission snapshot is signed with an Ed25519 key,
//   both made at start (none kept); the key is published at GET /auth/authz-keys.
// - The state file keeps the terminals activated (their device tokens), the staff tokens it gave
//   (a terminal's session outlives a restart of the stand-in), the push tokens, the replayed
//   commands by key and who applied each (the command replayed again under its key, by its caller
//   or the teller it names, with its body but for the times a terminal corrects at each try, is
//   answered as the first time and applied once; a sale's totals are the ones the terminal sent),
//   each person's touches with the service by the minute and terminal, the review flags a manager
//   cleared, and the changefeed the pull serves, every version under its own sequence (a replay's
//   answer names the last).
// - The feed holds the seed's payment methods, discounts, add-ons, deals, ingredients, branch
//   settings, floor (a booked table with its booking's hint), bookings, waitlist and open till;
//   each till a replayed command opened or closed (a close keeps the count and time the terminal
//   sent and the service's expected cash then), or a manager force-closed; each sale (its lines
//   with their add-ons in their totals, a combo as a head line at 0 and a line for each pick, legs
//   with the method's cash flag, deals, its number: the one its terminal sent, else the sequence
//   of its row), voided ("voided" with the void's time, reason and note) or given a customer; each
//   refund (with its cash flag and its share of the sale's tax and service charge, the refunded
//   sale again, partly or wholly refunded) and each cash movement; each table seated, released or
//   cleared; the bills (opened with their first round under an id of the stand-in's own, further
//   rounds, lines voided, customers set, voided or settled into a sale fed after the bill), each
//   round's kitchen ticket and its bumps; two tables' parties swapped or a party moved to a free
//   table (seated time, size, open bills and their kitchen tickets carried along); a party's wish
//   for a table (the waitlist) made, cancelled or fulfilled (a party that is no held order seated
//   at the table); a booking seated (its tables seated with its party) or missed.
// - A waste, a staff drink and a spot view are recorded by their keys and take a sequence, no row.
//   A bill's lines are named from the menu and priced as the terminal prices a requested line, its
//   bill at the branch's rates with its discount. A line's void is applied once per ticket and
//   line; a bump or unbump is applied every time (it sets a state) and answered with an empty body.
// - Every replayed command is read whole before anything is weighed or stored: its request into
//   its record (api/models/order_requests.h, till_requests.h, ticket_requests.h, floor_commands.h,
//   loyalty.h; the stand-in's own records of the table, swap, booking, customer, waste and staff
//   drink requests as the terminal writes them, and of the members a customer's command carries
//   beside its request) and written back, the records it names looked up; what is weighed and
//   stored is what was read (a member no record has is not kept). A sale's or a bill's reward
//   its member cannot pay for (or of no member of the programme) is given without points: the sale
//   is kept, its answer's "loyalty_redemption_refused" saying why.
// - Each replayed command is decided by the caller's rights, as the terminal decides the act
//   (standin.h, "rights"): a sale needs "orders.create", a bill's settle "payments.take", a till's
//   opening "till.open" (the till is the caller's, whoever the body names), its close and its cash
//   movements "till.operate" (another's till "till.force_close" too), a bill's void or its line's
//   "tickets.void", a void of a sale "orders.void" within the caller's own-sale and age limits (its
//   age at the time the terminal queued it, no earlier than the sale, no later than its arrival,
//   nor earlier than a touch of its terminal with the service after it and more than the drain's
//   longest wait before its arrival), a refund "refunds.create" within the amount limit, a spot
//   view the cash spot check; what needs a manager passes with the manager's approval in the body,
//   honoured only from a terminal the service enrolled (its credential in X-Velto-Device-Token). A
//   refusal is a 403 in the terminal's own reason words.
// - The replay is refused for a command naming no operation or one it does not know (422,
//   "UNKNOWN_OP" for an unknown one), a command that does not read (a member missing or of the
//   wrong type, a figure out of its range: a refund of nothing or less, a float or a count below
//   zero, a cash movement of nothing, a line of less than one unit or priced below zero, a
//   settle's total, tip, payment, tender, change or discount below zero, a reward redeemed a
//   negative number of times, a party or a bill's guests below zero, a waste of nothing, a staff
//   drink of no units), a command its caller may not do (403, above), a bill on a table, or a
//   command of a bill, its line, a kitchen line, sale, table, floor section, till, transfer or
//   booking it does not hold, or of another branch ("no such branch"), a sale, a settle, a refund,
//   a waste or a staff drink on a till it does not hold (404), another command under a known key
//   (409, once the caller's rights allow it: "another command was applied under the key <key>"),
//   a command of a bill no longer open, a void of a sale no longer completed, a till opened again
//   under another key, a transfer or booking no longer waiting or a swap of two empty tables (409),
//   a sale whose total is below zero, a refund of more than is left of its sale or of a line's
//   units (422); nothing is recorded of a refused command.
//
// A route's body (a sign-in, an activation, a device's registration, a push token, a punch, a
// review, the assets asked for, an online order and its changes, a channel's intake, a look-up or
// an award of points, the kitchen's routing, a forced close) is read whole into its record before
// anything is changed: a member missing or of the wrong type is a 422.
//
// A request body over 16 MiB is refused with 413 before it is read whole (its log line written);
// a held-open realtime stream ends when its terminal closes the connection and costs the server no
// thread while it waits.
//
// Every request writes one log line: method, path, status and idempotency key ("-" when none); a
// path no route has is a 404 whose line ends "(no route)" (a record it does not hold is a 404 in
// the record's own words: "no till <id>", "no such branch"), a staff route without a token it gave
// a 401.
// Routes (routes() lists them; "{..}" stands for one path segment):
//
//   GET  /health                            {"status":"ok"}
//   POST /auth/activate-device              the seed's code: branch id and name, a device token
//   GET  /branches?org_id=  /branches/{id}  the seed's branch
//   POST /auth/login                        a PIN of the branch or a manager's e-mail and password
//   POST /auth/staff/refresh                a fresh token for the bearer's user
//   GET  /auth/me  /auth/permissions  /authz/me  /orgs/{org}/offline-auth-bundle  /orgs/{org}/modules
//   GET  /devices/me/authz-snapshot  /auth/authz-keys   the signed snapshot of the branch's staff,
//                                           for the credential of the device X-Velto-Device names
//   POST /devices/register
//   PUT  /push/token  DELETE /push/token    a terminal's push token kept, or dropped (204; only the
//                                           bearer's own: another's is refused, 403)
//   GET  /staff/branches/{id}/people  POST /staff/attendance/till-punch   the attendance link
//   GET  /authz/flags                       the acts flagged for a manager, not yet cleared
//   POST /authz/flags/bulk-review           each flag cleared whose signer (the approval's
//                                           approver, else the bearer) holds the act's capability;
//                                           {"resolved": ids, "pending": [{id, reason}]}
//   GET  /categories  /menu-items  /addon-items  /payment-methods  /discounts  /catalog/sync
//   POST /sync/assets                       an asset archive: the stand-in holds no asset files, so
//                                           its index names every hash asked for missing
//   GET  /tills/branches/{id}/current       the teller's open till (unless started without it)
//   GET  /tills/branches/{id}               the branch's tills, newest first, a page at a time
//   GET  /tills/{id}/report                 the till's report, computed from the stand-in's own
//                                           tills, sales, refunds and cash movements, for a bearer
//                                           with "till.read"; an open till's only with
//                                           "till.cash_spot_check" or a manager's approval of it in
//                                           X-Velto-Approval from an enrolled terminal (its
//                                           X-Velto-Device-Token beside it; else 403: its teller
//                                           counts blind)
//   POST /tills/{id}/force-close            a till closed for someone else (by "till.force_close")
//   GET  /orders                            the branch's sales, newest first, a page at a time, by
//                                           till, status, teller, method and creation window
//   GET  /orders/{id}                       a sale as it stands
//   GET  /refunds/order/{id}                a sale's refunds and what is left to refund
//   GET  /reports/branches/{id}/pos-metrics the branch's sales figures over ?from= to ?to= (days in
//                                           its zone), counted as the terminal counts its own
//   GET  /loyalty/settings  POST /loyalty/lookup  /loyalty/award   the programme and its members
//   GET  /customers/{id}/addresses          none (the stand-in keeps no addresses)
//   GET  /delivery/settings  POST /delivery/accepting  the branch's delivery settings, a channel's
//                                           intake switched
//   POST /dev/sessions/end                  a development route (no token): the staff sessions it
//                                           gave end, the person's {"name": "Mona"} or, with no
//                                           body, everyone's: their tokens and refreshes are refused
//                                           (401) until they sign in again; {"ended": n}
//   POST /delivery-orders                   an online order added by hand (no token: a customer's),
//                                           priced from the menu, the channel's fee on top (201)
//   GET  /delivery-orders/{id}  POST .../status  .../prep-time  .../cancel  .../finalize
//                                           the order, its next step (or its rejection), its extra
//                                           minutes, its cancel, its sale on the given till (one
//                                           it holds, else 404); each change fed back as its
//                                           "delivery" row
//   GET  /floor/sections  /floor/tables     the floor plan, its tables as they stand
//   GET  /floor/transfers                   the waitlist's transfers (?since=: those changed since)
//   GET  /floor/tables/{id}/history         the table's sittings (one each stay of a bill on it,
//                                           "moved" where a bill left; one each booking seated
//                                           there without a bill; newest first, with the times the
//                                           terminals sent) over ?from= to ?to= (else the last 30
//                                           days) and their figures
//   GET  /open-tickets/{id}                 a bill as it stands
//   GET  /kitchen/routing-mode  PUT ...     where the branch works its kitchen tickets (a manager
//                                           sets it)  GET /kitchen/stations: none
//   POST /sync/replay                       each command applied once by its key
//   POST /sync/pull                         without ?since= the whole feed as one full snapshot
//                                           (rows by type in "data"), else the rows after it
//   GET  /realtime/stream                   held open until the terminal leaves (a staff
//                                           token); the live events of its ?topics= (a floor,
//                                           ticket, kitchen, till, sale or online-order change
//                                           applied, naming the device it came from), so a change
//                                           on one terminal shows on the others at once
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
  // Every route it serves: the method and the path, a "{name}" segment standing for any one
  // segment ("/tills/{till}/report"); any other request is a 404.
  struct RouteName {
    std::string method;
    std::string pattern;
  };
  static std::vector<RouteName> routes();

  struct Impl;

 private:
  explicit DevCloud(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto::devcloud
