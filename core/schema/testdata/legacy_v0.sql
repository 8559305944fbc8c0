-- A store of one of the first builds (user_version 0): no versioned table at all, an outbox
-- without the columns added later (no next_attempt_at, no till column: tills were "shifts"), no
-- device settings, no payment method catalog and an unreadable credential bundle. The teller
-- opened a shift here, sold, moved cash and closed; nothing of it reached the server.

CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE blob (k TEXT PRIMARY KEY, v BLOB NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE id_map (entity_type TEXT NOT NULL, client_temp_id TEXT NOT NULL, server_id TEXT NOT NULL,
  PRIMARY KEY (entity_type, client_temp_id));
CREATE TABLE sync_cursors (stream TEXT PRIMARY KEY, last_server_seq INTEGER NOT NULL DEFAULT 0);
CREATE TABLE outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, op_type TEXT NOT NULL,
  idempotency_key TEXT NOT NULL, payload TEXT NOT NULL, event_at TEXT NOT NULL, enqueued_at TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending', attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT,
  server_id TEXT, depends_on_seq INTEGER, user_id TEXT, shift_id TEXT);
CREATE INDEX outbox_status_seq ON outbox(status, seq);
CREATE TABLE sync_rows (type TEXT NOT NULL, id TEXT NOT NULL, branch_id TEXT NOT NULL, seq INTEGER NOT NULL,
  data TEXT NOT NULL, PRIMARY KEY (branch_id, type, id));

INSERT INTO kv(k, v, updated_at) VALUES
  ('offline_auth_bundle', '{"tellers":', 't'),
  ('till:rec:00000000-0000-4000-8000-00000000c001', '{"id":"00000000-0000-4000-8000-00000000c001",
    "teller_id":"u1","status":"open","opening_cash":2500,"opened_at":"2023-11-02T07:00:00+02:00"}', 't'),
  ('till:rec:S-PREV', '{"id":"S-PREV","teller_id":"u1","status":"closed","opening_cash":1000,
    "opened_at":"2023-11-01T07:00:00+02:00","closed_at":"2023-11-01T16:00:00+02:00"}', 't'),
  ('cache:tills', '{"id":"S-PREV","status":"closed"}', 't'),
  ('cache:shift_orders:S-PREV', '[{"id":"srv-o1","order_number":3,"subtotal_minor":700,"tax_minor":0,
    "total_minor":700,"payment_label":"cash","status":"refunded","created_at":"2023-11-01T09:00:00+02:00",
    "teller_name":"Mona","order_type":"dine_in","customer_name":"Ali","price_flagged":true,
    "order_ref":"R-3","display_number":"3"}]', 't'),
  ('cache:cash:S-PREV', '{"id":"srv-c9","amount_minor":400,"kind":"pay_in","created_at":"2023-11-01T08:00:00+02:00"}', 't'),
  ('cache:refunds:shift:S-PREV', '{"refunds":[{"id":"srv-r9","order_id":"srv-o1","amount_minor":700,
    "method":"cash","is_cash":true,"issued_at":"2023-11-01T10:00:00+02:00","lines":{"x":1}}]}', 't'),
  ('cache:shift_report:S-PREV', '{"shift":{"id":"S-PREV","status":"closed"},"till":{"branch_id":"00000000-0000-4000-8000-0000000000b1","id":"00000000-0000-4000-8000-0000000000c9","opened_at":"2024-03-08T06:00:00Z","opening_cash":2000,"opening_cash_was_edited":false,"status":"closed","teller_id":"00000000-0000-4000-8000-0000000000d1","teller_name":"Karim"},
    "total_payments":700,"cash_adjustments":0,"cash_movements":[],"cash_movements_in":0,"cash_movements_net":0,"cash_movements_out":0,"cash_tips":0,"expected_cash":400,"net_payments":700,"non_cash_tips":0,"payment_summary":[],"printed_at":"2023-11-01T20:00:00+02:00","safe_drops":0,"total_tips":0,"voided_amount":0}', 't'),
  ('cache:open_tickets', 'null', 't');

INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES
  ('till', 'S-OTHER', 'B9', 4, '{"id":"S-OTHER","branch_id":"B9","teller_id":"u7","status":"open",
    "opening_cash":0,"opened_at":"2023-11-02T06:00:00+02:00"}'),
  ('till', 'S-OLDER', 'B9', 5, '{"id":"S-OLDER","branch_id":"B9","status":"closed","opened_at":"2023-10-02T06:00:00Z"}'),
  ('order', 'no-key', 'B9', 6, '{"total_amount":5}');

INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status, depends_on_seq, user_id,
                   shift_id) VALUES
  ('00000000-0000-4000-8000-00000000c001', 'open_shift', '00000000-0000-4000-8000-00000000c001',
    '{"shift_id":"00000000-0000-4000-8000-00000000c001","request":{"opening_cash":2500}}',
    '2023-11-02T07:00:00+02:00', 't', 'pending', 4, 'u1', '00000000-0000-4000-8000-00000000c001'),
  ('00000000-0000-4000-8000-00000000d001', 'create_order', '00000000-0000-4000-8000-00000000d001',
    '{"request":{"branch_id":"00000000-0000-4000-8000-0000000000b9",
    "shift_id":"00000000-0000-4000-8000-00000000c001","payment_method":"cash","order_number":7,"subtotal":1500,
    "total_amount":1500,"amount_tendered":2000,"change_given":500,"created_at":"2023-11-02T09:00:00Z",
    "items":[{"quantity":1,"unit_price":1500}]}}',
    '2023-11-02T09:00:00+02:00', 't', 'pending', NULL, 'u1', '00000000-0000-4000-8000-00000000c001'),
  ('cm-1', 'cash_movement', 'cm-1', '{"shift_id":"00000000-0000-4000-8000-00000000c001",
    "request":{"amount":-1000,"kind":"safe_drop","corrects_id":null}}',
    '2023-11-02T12:00:00+02:00', 't', 'dead', NULL, 'u1', '00000000-0000-4000-8000-00000000c001'),
  ('close-1', 'close_shift', 'close-1', '{"shift_id":"00000000-0000-4000-8000-00000000c001",
    "request":{"closing_cash_declared":"3000"}}',
    '2023-11-02T16:00:00+02:00', 't', 'pending', NULL, 'u1', '00000000-0000-4000-8000-00000000c001'),
  ('old-close', 'close_shift', 'old-close', '{"shift_id":"S-PREV"}', '2023-11-01T16:00:00+02:00', 't', 'acked',
    NULL, 'u1', 'S-PREV');
