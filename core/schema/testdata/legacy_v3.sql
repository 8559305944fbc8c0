-- A store left by a build at schema version 3: the ledger tables exist but are empty, while the
-- tills, orders, cash movements, refunds and reports still live in sync_rows and in key-value
-- caches, and the teller's unsent commands wait in the outbox. The test runs steps 1 to 3 over
-- these base tables and sets user_version 3.
--
-- Ids: branch ...b1; tills T-REC1 (opened here, kept under till:rec:), T-REC2 (a server till under
-- till:rec:), T-CACHE (cache:tills), T-SYNC1 and T-SYNC2 (sync_rows), ...a001 (opened by a queued
-- command).

CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE blob (k TEXT PRIMARY KEY, v BLOB NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE id_map (entity_type TEXT NOT NULL, client_temp_id TEXT NOT NULL, server_id TEXT NOT NULL,
  PRIMARY KEY (entity_type, client_temp_id));
CREATE TABLE sync_cursors (stream TEXT PRIMARY KEY, last_server_seq INTEGER NOT NULL DEFAULT 0);
CREATE TABLE outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, op_type TEXT NOT NULL,
  idempotency_key TEXT NOT NULL, payload TEXT NOT NULL, event_at TEXT NOT NULL, enqueued_at TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending', attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT,
  server_id TEXT, depends_on_seq INTEGER, next_attempt_at INTEGER NOT NULL DEFAULT 0, synced_at INTEGER,
  user_id TEXT, clock_offset_ms INTEGER, shift_id TEXT, till_id TEXT, device_id TEXT, entity_type TEXT,
  entity_id TEXT);
CREATE INDEX outbox_status_seq ON outbox(status, seq);
CREATE TABLE sync_rows (type TEXT NOT NULL, id TEXT NOT NULL, branch_id TEXT NOT NULL, seq INTEGER NOT NULL,
  data TEXT NOT NULL, PRIMARY KEY (branch_id, type, id));

INSERT INTO kv(k, v, updated_at) VALUES
  ('device_config', '{"branch_id":"00000000-0000-4000-8000-0000000000b1","printer_host":"10.0.0.5"}', 't'),
  ('catalog:payment_methods', '[{"id":"00000000-0000-4000-8000-000000000001","name":"cash","is_cash":true},{"id":"00000000-0000-4000-8000-000000000002","name":"card","is_cash":false},
    {"id":"00000000-0000-4000-8000-000000000003","name":"wallet","is_cash":true},{"name":"no id","is_cash":true}]', 't'),
  ('offline_auth_bundle', '{"tellers":[{"user_id":"u1","name":"Mona"},{"user_id":"u2","name":"Karim"},
    {"user_id":"u3","name":""},{"user_id":"u2","name":"Karim S."}]}', 't'),
  ('sync:last_full_at:00000000-0000-4000-8000-0000000000b1', '2024-03-10T08:00:00Z', 't'),

  -- till records: one opened here (its opening still queued), one from the server with its cash
  -- spot views, one unreadable
  ('till:rec:T-REC1', '{"id":"T-REC1","branch_id":"00000000-0000-4000-8000-0000000000b1","teller_id":"u1",
    "status":"open","opening_cash":10000,"opened_at":"2024-03-10T07:00:00Z"}', 't'),
  ('till:rec:T-REC2', '{"id":"T-REC2","branch_id":"00000000-0000-4000-8000-0000000000b1","teller_id":"u2",
    "status":"closed","opening_cash":5000,"closing_cash_system":15000,"opened_at":"2024-03-09T06:00:00Z",
    "closed_at":"2024-03-09T15:00:00Z","spot_views":[{"id":"sv1","viewed_at":"2024-03-09T12:00:00Z"}]}', 't'),
  ('till:rec:T-BAD', 'not json', 't'),

  -- the till list: one new till, one the ledger already has, and elements without a usable id
  ('cache:tills', '[{"id":"T-CACHE","teller_name":"Karim","status":"closed","opening_cash_minor":2000,
    "closing_declared_minor":9000,"closing_system_minor":9100,"discrepancy_minor":-100,
    "opened_at":"2024-03-08T06:00:00Z","closed_at":"2024-03-08T14:00:00Z","device_code":"K7",
    "verification":"verified","opened_while_another_open":false,"reconciliation_status":"ok"},
    {"id":"T-REC1","status":"closed"},{"id":""},{"id":7},42]', 't'),

  -- order lists of tills: a new order; the feed's order again, which the ledger holds; another
  -- sale that only shares that order_ref (a clash of device codes: it stays a sale of its own);
  -- one without id
  ('cache:till_orders:T-CACHE', '[{"id":"O-S1","order_number":41,"subtotal_minor":1000,"tax_minor":140,
    "total_minor":1140,"payment_label":"cash","status":"completed","created_at":"2024-03-08T09:00:00Z",
    "teller_name":"Karim","order_type":"takeaway","customer_name":null,"price_flagged":false,
    "order_ref":"B1-0308-K7-41","display_number":"K7-41","items":[{"name":"Latte"}]},
    {"id":"O-SYNC","order_ref":"REF-SYNC","total_minor":800},{"id":"O-REFCLASH","order_ref":"REF-SYNC",
    "total_minor":650},{"order_ref":"no id"}]', 't'),
  ('cache:shift_orders:old', '[{"id":"O-OLD","total_minor":1}]', 't'),
  ('cache:shift_orders:cache:shift_orders:T-UNKNOWN', '{"id":"O-S3","total_minor":500,"payment_label":"card",
    "status":"voided","created_at":"2024-03-07T10:00:00Z"}', 't'),

  ('cache:cash:T-CACHE', '[{"id":"C-S1","client_ref":"cref-1","amount_minor":-300,"kind":"pay_out","note":"ice",
    "moved_by_name":"Karim","created_at":"2024-03-08T11:00:00Z"},{"id":"srv-c1","amount_minor":1}]', 't'),

  -- order details: one already listed above, one only here (with its payments), one empty, one
  -- that is no order record (kept as a detail, no ledger order)
  ('cache:order:O-S1', '{"id":"O-S1","items":[{"name":"Latte","qty":1}],"total_amount":1140}', 't'),
  ('cache:order:O-FULL', '[{"id":"O-FULL","idempotency_key":"O-FULL","branch_id":"00000000-0000-4000-8000-0000000000b1",
    "till_id":"T-CACHE","status":"completed","payment_method":"card","total_amount":2500,
    "created_at":"2024-03-08T12:00:00Z","payment_legs":[{"method":"card","amount":2500,"is_cash":false}]},
    {"id":"ignored"}]', 't'),
  ('cache:order:O-EMPTY', '[]', 't'),
  ('cache:order:O-TEXT', '"just text"', 't'),

  -- reports: both names of one till, an older shift report kept as [old, newer], one unreadable
  -- (an object that is not a report, like the shift entry of T-CACHE, is never moved)
  ('cache:till_report:T-CACHE', '{"total_payments":1140,"till":{"branch_id":"00000000-0000-4000-8000-0000000000b1","id":"00000000-0000-4000-8000-0000000000c1","opened_at":"2024-03-08T06:00:00Z","opening_cash":2000,"opening_cash_was_edited":false,"status":"closed","teller_id":"00000000-0000-4000-8000-0000000000d1","teller_name":"Karim","verification":"server"},
    "cash_adjustments":0,"cash_movements":[],"cash_movements_in":0,"cash_movements_net":0,"cash_movements_out":0,"cash_tips":0,"expected_cash":1840,"net_payments":1140,"non_cash_tips":0,"payment_summary":[],"printed_at":"2024-03-08T14:05:00Z","safe_drops":0,"total_tips":0,"voided_amount":0}', 't'),
  ('cache:shift_report:T-CACHE', '{"total_payments":1}', 't'),
  ('cache:shift_report:T-OLD', '[{"shift":{"id":"T-OLD"},"total_payments":1},
    {"shift":{"branch_id":"00000000-0000-4000-8000-0000000000b1","id":"00000000-0000-4000-8000-0000000000c2","opened_at":"2024-03-08T06:00:00Z","opening_cash":2000,"opening_cash_was_edited":false,"status":"closed","teller_id":"00000000-0000-4000-8000-0000000000d1","teller_name":"Karim"},"total_payments":2,"reconciliation":[{"changed_after_close":false,"current_system_total":2,
    "is_cash":true,"method":"cash","order_count":1,"reconciled_at":"2024-03-01T18:00:00Z","status":"checked",
    "system_total":2}],"cash_adjustments":0,"cash_movements":[],"cash_movements_in":0,"cash_movements_net":0,"cash_movements_out":0,"cash_tips":0,"expected_cash":2000,"net_payments":2,"non_cash_tips":0,"payment_summary":[],"printed_at":"2024-03-01T18:05:00Z","safe_drops":0,"total_tips":0,"voided_amount":0}]', 't'),
  ('cache:till_report:T-BAD', 'not json', 't'),

  -- refunds: per till (one still queued, one without lines), per order (the order's till is
  -- known), per order with an order the ledger lacks
  ('cache:refunds:shift:T-CACHE', '[{"refunds":[{"id":"R-S1","client_ref":"rref-1","order_id":"O-S1",
    "amount_minor":500,"method":"cash","is_cash":true,"reason":"wrong_item","note":null,
    "issued_at":"2024-03-08T13:00:00Z","issued_by_name":"Mona",
    "lines":[{"item_name":"Latte","qty":1,"amount_minor":500,"restocked":true}]},
    {"id":"R-Q","queued":true,"amount_minor":1},{"id":"R-S2","amount_minor":100,"lines":null}]}]', 't'),
  ('cache:refunds:O-FULL', '[{"refunds":[{"id":"R-S3","order_id":"O-FULL","amount_minor":700,"method":"card",
    "is_cash":false,"issued_at":"2024-03-08T13:30:00Z"}]}]', 't'),
  ('cache:refunds:O-NONE', '[{"refunds":[{"id":"R-S4","order_id":"O-NONE","amount_minor":1}]}]', 't'),

  ('cache:open_tickets', '[{"id":"TK0","subtotal":1},{"id":"TK1","subtotal":3000,"bill":{"subtotal":3000,
    "discount_amount":0,"service_charge_amount":300,"tax_amount":462,"total":3762,"tax_rate":0.14,
    "service_charge_rate":0.1,"tax_inclusive":false,"service_charge_taxable":true}}]', 't'),
  ('cache:delivery:list', '[]', 't'),
  ('cache:bookings:arrivals', '[]', 't'),
  ('cache:kds:lan', '{"peers":[]}', 't'),
  ('cache:kds:board', '[]', 't'),
  ('cache:loyalty_settings', '{}', 't');

INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES
  ('till', 'T-SYNC1', '00000000-0000-4000-8000-0000000000b1', 10, '{"id":"T-SYNC1",
    "branch_id":"00000000-0000-4000-8000-0000000000b1","teller_id":"u2","status":"closed","opening_cash":1000,
    "opened_at":"2024-03-09T10:00:00Z","closed_at":"2024-03-09T18:00:00Z"}'),
  ('till', 'T-SYNC2', '00000000-0000-4000-8000-0000000000b1', 11, '{"id":"T-SYNC2",
    "branch_id":"00000000-0000-4000-8000-0000000000b1","teller_id":"u1","status":"closed","opening_cash":0,
    "opened_at":"2024-03-01T10:00:00Z","closed_at":"2024-03-01T18:00:00Z",
    "spot_views":[{"id":"sv2","viewed_at":"2024-03-01T12:00:00Z"}]}'),
  ('order', 'srv-9', '00000000-0000-4000-8000-0000000000b1', 12, '{"id":"srv-9","idempotency_key":"O-SYNC",
    "order_ref":"REF-SYNC","branch_id":"00000000-0000-4000-8000-0000000000b1","till_id":"T-SYNC1",
    "status":"completed","payment_method":"cash","total_amount":800,"created_at":"2024-03-09T11:00:00Z",
    "payment_legs":[{"method":"cash","amount":800,"is_cash":true}]}'),
  ('order', 'junk', '00000000-0000-4000-8000-0000000000b1', 13, 'not json'),
  ('cash_movement', 'srv-c1', '00000000-0000-4000-8000-0000000000b1', 14, '{"id":"srv-c1","client_ref":"C-SYNC",
    "till_id":"T-SYNC1","amount":2000,"kind":"pay_in","created_at":"2024-03-09T12:00:00Z"}'),
  ('refund', 'srv-r1', '00000000-0000-4000-8000-0000000000b1', 15, '{"id":"srv-r1","client_ref":"R-SYNC",
    "order_id":"srv-9","till_id":"T-SYNC1","amount":300,"method":"cash","is_cash":true,
    "issued_at":"2024-03-09T13:00:00Z"}'),
  ('menu_item', 'm1', '00000000-0000-4000-8000-0000000000b1', 7, '{}');

INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status, user_id, till_id) VALUES
  -- 1: the opening of the till kept under till:rec: (the request names no id: the command's id does)
  ('T-REC1', 'open_till', 'T-REC1', '{"till_id":"T-REC1","request":{"opening_cash":10000,
    "opened_at":"2024-03-10T07:00:00Z"}}', '2024-03-10T07:00:00Z', 't', 'pending', 'u1', 'T-REC1'),
  -- 2: an opening the ledger has no row for; its opening cash is kept as the text it was
  ('cmd-open2', 'open_till', 'cmd-open2', '{"device_id":"dev-1","verification":"pin","request":{
    "id":"00000000-0000-4000-8000-00000000a001","opening_cash":"120","edit_reason":"float miscounted"}}',
    '2024-03-10T08:30:00+02:00', 't', 'dead', 'u2', NULL),
  -- 3: a sale with a device stamp, split payments, a card tip and the older "shift_id"
  ('O-LOCAL1', 'create_order', 'O-LOCAL1', '{"request":{"branch_id":"00000000-0000-4000-8000-0000000000b1",
    "shift_id":"00000000-0000-4000-8000-00000000a001","payment_method":"cash","subtotal":5000,"tax_amount":0,
    "total_amount":5000,"tip_amount":500,"tip_payment_method":"card","order_ref":"B1-0310-K7-42",
    "customer_name":"","created_at":"2024-03-10T10:15:00.5+03:00",
    "payment_splits":[{"method":"cash","amount":3000},{"method":"card","amount":2000,"reference":"x"}],
    "items":[{"menu_item_id":"00000000-0000-4000-8000-0000000000e1","quantity":2,"unit_price":2500,"notes":null}],
    "device_code":"IGNORED"},"device":{"device_id":"dev-1","device_code":"K7","order_number":42,"verification":null}}',
    '2024-03-10T07:15:00Z', 't', 'inflight', 'u1', '00000000-0000-4000-8000-00000000a001'),
  -- 4: a sale whose payload does not decode (its lines are not a list)
  ('O-LOCAL2', 'create_order', 'O-LOCAL2', '{"request":{"till_id":"00000000-0000-4000-8000-00000000a001",
    "payment_method":"wallet","total_amount":900,"tip_amount":100,"items":"bad"}}',
    '2024-03-10T07:20:00Z', 't', 'pending', 'u2', '00000000-0000-4000-8000-00000000a001'),
  -- 5: a void of the order the feed brought, named by its server id
  ('cmd-void1', 'void_order', 'cmd-void1', '{"order_id":"srv-9","request":{"reason":"customer_left"}}',
    '2024-03-10T07:25:00Z', 't', 'pending', 'u1', 'T-SYNC1'),
  -- 6, 7: cash movements: a pay-out; one with a client ref and an amount that is not an integer
  ('cmd-cash1', 'cash_movement', 'cmd-cash1', '{"till_id":"00000000-0000-4000-8000-00000000a001",
    "request":{"amount":-500,"note":"change run"}}', '2024-03-10T07:30:00Z', 't', 'pending', 'u2', NULL),
  ('cmd-cash2', 'cash_movement', 'cmd-cash2', '{"request":{"client_ref":"C-REQ","amount":12.5,
    "till_id":"ignored"}}', '2024-03-10T07:31:00Z', 't', 'pending', 'u9',
    '00000000-0000-4000-8000-00000000a001'),
  -- 8: a refund keyed by its idempotency key, in a method the catalog calls cash
  ('cmd-ref1', 'refund_order', 'R-IDEM', '{"request":{"order_id":"O-S1","amount":200,"method":"wallet",
    "shift_id":"T-CACHE","reason":"cold"}}', '2024-03-10T07:40:00Z', 't', 'pending', 'u1', 'T-CACHE'),
  -- 9, 10: settled tickets, one cached, one not
  ('cmd-settle1', 'settle_open_ticket', 'cmd-settle1', '{"ticket_id":"TK1","branch_id":"ignored",
    "request":{"payment_method":"card","till_id":"00000000-0000-4000-8000-00000000a001","tip_amount":200,
    "payment_splits":[{"method":"cash","amount":2000},{"method":"card","amount":1762}]}}',
    '2024-03-10T09:00:00Z', 't', 'pending', 'u1', NULL),
  ('cmd-settle2', 'settle_open_ticket', 'cmd-settle2', '{"ticket_id":"TK-MISSING","request":{"payment_method":"cash"}}',
    '2024-03-10T09:05:00Z', 't', 'pending', NULL, '00000000-0000-4000-8000-00000000a001'),
  -- 11, 12: a close of the new till, and one that names no till
  ('cmd-close1', 'close_till', 'cmd-close1', '{"till_id":"00000000-0000-4000-8000-00000000a001",
    "request":{"closed_at":"2024-03-10T20:00:00Z","closing_cash_declared":15000,"held_orders_left_open":1}}',
    '2024-03-10T20:00:00Z', 't', 'pending', 'u2', NULL),
  ('cmd-close2', 'close_till', 'cmd-close2', '{"request":{}}', '2024-03-10T20:01:00Z', 't', 'pending', 'u2', NULL),
  -- 13, 14: left alone: another command type, and an acknowledged sale
  ('cmd-held', 'park_held_order', 'cmd-held', '{}', '2024-03-10T20:02:00Z', 't', 'pending', 'u2', NULL),
  ('O-ACKED', 'create_order', 'O-ACKED', '{}', '2024-03-10T20:03:00Z', 't', 'acked', 'u2', NULL);
