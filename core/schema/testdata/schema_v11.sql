-- trigger kv_writes_delete ON kv
CREATE TRIGGER kv_writes_delete AFTER DELETE ON kv WHEN substr(OLD.k, 1, 8) = 'catalog:' BEGIN
  INSERT INTO kv_writes(k, tag) VALUES (OLD.k, random()) ON CONFLICT(k) DO UPDATE SET tag = excluded.tag;
END
-- trigger kv_writes_insert ON kv
CREATE TRIGGER kv_writes_insert AFTER INSERT ON kv WHEN substr(NEW.k, 1, 8) = 'catalog:' BEGIN
  INSERT INTO kv_writes(k, tag) VALUES (NEW.k, random()) ON CONFLICT(k) DO UPDATE SET tag = excluded.tag;
END
-- trigger kv_writes_update ON kv
CREATE TRIGGER kv_writes_update AFTER UPDATE ON kv
  WHEN substr(NEW.k, 1, 8) = 'catalog:' OR substr(OLD.k, 1, 8) = 'catalog:' BEGIN
  INSERT INTO kv_writes(k, tag) SELECT k, random() FROM (SELECT NEW.k AS k UNION SELECT OLD.k)
    WHERE substr(k, 1, 8) = 'catalog:' ON CONFLICT(k) DO UPDATE SET tag = excluded.tag;
END
-- table asset_files ON asset_files
CREATE TABLE asset_files (
  hash TEXT PRIMARY KEY,
  ext TEXT NOT NULL,
  bytes INTEGER NOT NULL,
  verified_at TEXT NOT NULL
)
-- table blob ON blob
CREATE TABLE blob (
  k TEXT PRIMARY KEY,
  v BLOB NOT NULL,
  updated_at TEXT NOT NULL
)
-- table catalog_spans ON catalog_spans
CREATE TABLE catalog_spans (
  k TEXT PRIMARY KEY,
  tag INTEGER NOT NULL,
  spans BLOB NOT NULL
)
-- table id_map ON id_map
CREATE TABLE id_map (
  entity_type TEXT NOT NULL,
  client_temp_id TEXT NOT NULL,
  server_id TEXT NOT NULL,
  PRIMARY KEY (entity_type, client_temp_id)
)
-- table kv ON kv
CREATE TABLE kv (
  k TEXT PRIMARY KEY,
  v TEXT NOT NULL,
  updated_at TEXT NOT NULL
)
-- table kv_writes ON kv_writes
CREATE TABLE kv_writes (
  k TEXT PRIMARY KEY,
  tag INTEGER NOT NULL
)
-- table lan_authz_flags ON lan_authz_flags
CREATE TABLE lan_authz_flags (
  branch_id TEXT NOT NULL,
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  author TEXT NOT NULL,
  cell TEXT NOT NULL,
  reason TEXT NOT NULL,
  recorded_at INTEGER NOT NULL,
  PRIMARY KEY (branch_id, type, id, cell)
)
-- table lan_log ON lan_log
CREATE TABLE lan_log (
  key TEXT PRIMARY KEY,
  branch_id TEXT NOT NULL,
  topic TEXT NOT NULL,
  event_type TEXT NOT NULL,
  data TEXT NOT NULL,
  replay_op TEXT,
  origin TEXT NOT NULL,
  sent_at_ms INTEGER NOT NULL,
  received_at_ms INTEGER NOT NULL,
  hash INTEGER NOT NULL,
  ver INTEGER NOT NULL DEFAULT 0
)
-- table ledger_cash ON ledger_cash
CREATE TABLE ledger_cash (
  ckey TEXT PRIMARY KEY,
  server_id TEXT UNIQUE,
  till_id TEXT NOT NULL,
  amount INTEGER NOT NULL,
  kind TEXT NOT NULL,
  corrects_id TEXT,
  created_at TEXT NOT NULL,
  raw TEXT NOT NULL,
  srv_raw TEXT,
  srv_seq INTEGER NOT NULL DEFAULT 0,
  origin TEXT NOT NULL,
  acked INTEGER NOT NULL DEFAULT 0,
  ack_seq INTEGER,
  peer_seq INTEGER,
  local_updated_at INTEGER NOT NULL
)
-- table ledger_orders ON ledger_orders
CREATE TABLE ledger_orders (
  okey TEXT PRIMARY KEY,
  server_id TEXT UNIQUE,
  order_ref TEXT,
  branch_id TEXT NOT NULL,
  till_id TEXT NOT NULL,
  status TEXT NOT NULL,
  payment_method TEXT NOT NULL,
  total_amount INTEGER NOT NULL DEFAULT 0,
  tip_amount INTEGER NOT NULL DEFAULT 0,
  tip_is_cash INTEGER,
  tip_payment_method TEXT,
  created_at TEXT NOT NULL,
  order_number INTEGER,
  device_code TEXT,
  raw TEXT NOT NULL,
  srv_raw TEXT,
  srv_seq INTEGER NOT NULL DEFAULT 0,
  origin TEXT NOT NULL,
  acked INTEGER NOT NULL DEFAULT 0,
  ack_seq INTEGER,
  peer_seq INTEGER,
  local_updated_at INTEGER NOT NULL
)
-- table ledger_payments ON ledger_payments
CREATE TABLE ledger_payments (
  okey TEXT NOT NULL REFERENCES ledger_orders(okey) ON DELETE CASCADE ON UPDATE CASCADE,
  idx INTEGER NOT NULL,
  method TEXT NOT NULL,
  amount INTEGER NOT NULL,
  is_cash INTEGER,
  PRIMARY KEY (okey, idx)
)
-- table ledger_refunds ON ledger_refunds
CREATE TABLE ledger_refunds (
  rkey TEXT PRIMARY KEY,
  server_id TEXT UNIQUE,
  order_id TEXT NOT NULL,
  till_id TEXT NOT NULL,
  amount INTEGER NOT NULL,
  method TEXT NOT NULL,
  is_cash INTEGER NOT NULL,
  issued_at TEXT NOT NULL,
  raw TEXT NOT NULL,
  srv_raw TEXT,
  srv_seq INTEGER NOT NULL DEFAULT 0,
  origin TEXT NOT NULL,
  acked INTEGER NOT NULL DEFAULT 0,
  ack_seq INTEGER,
  peer_seq INTEGER,
  local_updated_at INTEGER NOT NULL
)
-- table ledger_spot_views ON ledger_spot_views
CREATE TABLE ledger_spot_views (
  id TEXT PRIMARY KEY,
  till_id TEXT NOT NULL,
  viewed_at TEXT NOT NULL,
  raw TEXT NOT NULL,
  origin TEXT NOT NULL,
  local_updated_at INTEGER NOT NULL
)
-- table ledger_staff_drinks ON ledger_staff_drinks
CREATE TABLE ledger_staff_drinks (
  id TEXT PRIMARY KEY,
  branch_id TEXT NOT NULL,
  business_date TEXT NOT NULL,
  quantity INTEGER NOT NULL DEFAULT 1,
  recorded_at TEXT NOT NULL,
  raw TEXT NOT NULL,
  origin TEXT NOT NULL,
  local_updated_at INTEGER NOT NULL
)
-- table ledger_tills ON ledger_tills
CREATE TABLE ledger_tills (
  id TEXT PRIMARY KEY,
  branch_id TEXT NOT NULL,
  teller_id TEXT NOT NULL,
  status TEXT NOT NULL,
  opening_cash INTEGER NOT NULL DEFAULT 0,
  closing_cash_system INTEGER,
  opened_at TEXT NOT NULL,
  closed_at TEXT,
  raw TEXT NOT NULL,
  srv_raw TEXT,
  srv_seq INTEGER NOT NULL DEFAULT 0,
  origin TEXT NOT NULL,
  acked INTEGER NOT NULL DEFAULT 0,
  ack_seq INTEGER,
  peer_seq INTEGER,
  complete INTEGER NOT NULL DEFAULT 0,
  local_updated_at INTEGER NOT NULL
)
-- table order_details ON order_details
CREATE TABLE order_details (
  order_id TEXT PRIMARY KEY,
  raw TEXT NOT NULL,
  fetched_at INTEGER NOT NULL
)
-- table outbox ON outbox
CREATE TABLE outbox (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  op_type TEXT NOT NULL,
  idempotency_key TEXT NOT NULL,
  payload TEXT NOT NULL,
  event_at TEXT NOT NULL,
  enqueued_at TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  attempts INTEGER NOT NULL DEFAULT 0,
  last_error TEXT,
  server_id TEXT,
  depends_on_seq INTEGER,
  next_attempt_at INTEGER NOT NULL DEFAULT 0,
  synced_at INTEGER,
  user_id TEXT,
  clock_offset_ms INTEGER,
  shift_id TEXT
, till_id TEXT, device_id TEXT, entity_type TEXT, entity_id TEXT, refused_cap TEXT)
-- table sentry_outbox ON sentry_outbox
CREATE TABLE sentry_outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  envelope BLOB NOT NULL,
  created_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at INTEGER NOT NULL DEFAULT 0
)
-- table sqlite_sequence ON sqlite_sequence
CREATE TABLE sqlite_sequence(name,seq)
-- table sync_cursors ON sync_cursors
CREATE TABLE sync_cursors (
  stream TEXT PRIMARY KEY,
  last_server_seq INTEGER NOT NULL DEFAULT 0
)
-- table sync_rows ON sync_rows
CREATE TABLE sync_rows (
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  branch_id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  data TEXT NOT NULL, peer_seq INTEGER,
  PRIMARY KEY (branch_id, type, id)
)
-- table sync_streams ON sync_streams
CREATE TABLE sync_streams (
  stream TEXT PRIMARY KEY,
  scope_key TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'bootstrapping',
  last_ok_at INTEGER,
  last_attempt_at INTEGER,
  last_err TEXT,
  last_err_kind TEXT,
  window_from TEXT
)
-- table sync_tombstones ON sync_tombstones
CREATE TABLE sync_tombstones (
  branch_id TEXT NOT NULL,
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  peer INTEGER NOT NULL DEFAULT 0,
  recorded_at INTEGER NOT NULL,
  PRIMARY KEY (branch_id, type, id)
)
-- table till_reports ON till_reports
CREATE TABLE till_reports (
  till_id TEXT PRIMARY KEY,
  raw TEXT NOT NULL,
  fetched_at INTEGER NOT NULL
)
-- table wenra_adjustments ON wenra_adjustments
CREATE TABLE wenra_adjustments (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_advances ON wenra_advances
CREATE TABLE wenra_advances (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_attendance ON wenra_attendance
CREATE TABLE wenra_attendance (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_branches ON wenra_branches
CREATE TABLE wenra_branches (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_coverable ON wenra_coverable
CREATE TABLE wenra_coverable (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_expenses ON wenra_expenses
CREATE TABLE wenra_expenses (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_flags ON wenra_flags
CREATE TABLE wenra_flags (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_holidays ON wenra_holidays
CREATE TABLE wenra_holidays (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_meta ON wenra_meta
CREATE TABLE wenra_meta (
  k TEXT PRIMARY KEY,
  data TEXT NOT NULL,
  fetched_at INTEGER NOT NULL
)
-- table wenra_notifications ON wenra_notifications
CREATE TABLE wenra_notifications (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_open_shifts ON wenra_open_shifts
CREATE TABLE wenra_open_shifts (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_payslips ON wenra_payslips
CREATE TABLE wenra_payslips (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_people ON wenra_people
CREATE TABLE wenra_people (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_periods ON wenra_periods
CREATE TABLE wenra_periods (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_preview ON wenra_preview
CREATE TABLE wenra_preview (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_requests ON wenra_requests
CREATE TABLE wenra_requests (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_roster ON wenra_roster
CREATE TABLE wenra_roster (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_suggestions ON wenra_suggestions
CREATE TABLE wenra_suggestions (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_swaps ON wenra_swaps
CREATE TABLE wenra_swaps (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- table wenra_work_shifts ON wenra_work_shifts
CREATE TABLE wenra_work_shifts (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  branch_id TEXT,
  on_date TEXT,
  status TEXT,
  data TEXT NOT NULL
)
-- index lan_log_branch ON lan_log
CREATE INDEX lan_log_branch ON lan_log(branch_id, received_at_ms)
-- index lan_log_branch_sent ON lan_log
CREATE INDEX lan_log_branch_sent ON lan_log(branch_id, sent_at_ms)
-- index lan_log_bucket ON lan_log
CREATE INDEX lan_log_bucket ON lan_log(branch_id, (hash & 31), key)
-- index lan_log_sent ON lan_log
CREATE INDEX lan_log_sent ON lan_log(sent_at_ms)
-- index ledger_cash_feed_position ON ledger_cash
CREATE INDEX ledger_cash_feed_position ON ledger_cash((CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END))
-- index ledger_cash_till ON ledger_cash
CREATE INDEX ledger_cash_till ON ledger_cash(till_id, created_at)
-- index ledger_cash_unconfirmed ON ledger_cash
CREATE INDEX ledger_cash_unconfirmed ON ledger_cash(till_id, acked, srv_seq, ack_seq) WHERE acked=1 AND srv_seq=0
-- index ledger_orders_branch ON ledger_orders
CREATE INDEX ledger_orders_branch ON ledger_orders(branch_id, created_at DESC)
-- index ledger_orders_feed_position ON ledger_orders
CREATE INDEX ledger_orders_feed_position ON ledger_orders((CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END))
-- index ledger_orders_newest ON ledger_orders
CREATE INDEX ledger_orders_newest ON ledger_orders(julianday(created_at) DESC, local_updated_at DESC)
-- index ledger_orders_ref ON ledger_orders
CREATE INDEX ledger_orders_ref ON ledger_orders(order_ref)
-- index ledger_orders_till ON ledger_orders
CREATE INDEX ledger_orders_till ON ledger_orders(till_id, created_at DESC)
-- index ledger_orders_unconfirmed ON ledger_orders
CREATE INDEX ledger_orders_unconfirmed ON ledger_orders(till_id, acked, srv_seq, ack_seq) WHERE acked=1 AND srv_seq=0
-- index ledger_refunds_feed_position ON ledger_refunds
CREATE INDEX ledger_refunds_feed_position ON ledger_refunds((CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END))
-- index ledger_refunds_order ON ledger_refunds
CREATE INDEX ledger_refunds_order ON ledger_refunds(order_id)
-- index ledger_refunds_till ON ledger_refunds
CREATE INDEX ledger_refunds_till ON ledger_refunds(till_id)
-- index ledger_refunds_unconfirmed ON ledger_refunds
CREATE INDEX ledger_refunds_unconfirmed ON ledger_refunds(till_id, acked, srv_seq, ack_seq) WHERE acked=1 AND srv_seq=0
-- index ledger_spot_views_till ON ledger_spot_views
CREATE INDEX ledger_spot_views_till ON ledger_spot_views(till_id, viewed_at)
-- index ledger_staff_drinks_day ON ledger_staff_drinks
CREATE INDEX ledger_staff_drinks_day ON ledger_staff_drinks(branch_id, business_date, recorded_at)
-- index ledger_tills_branch ON ledger_tills
CREATE INDEX ledger_tills_branch ON ledger_tills(branch_id, opened_at DESC)
-- index ledger_tills_feed_position ON ledger_tills
CREATE INDEX ledger_tills_feed_position ON ledger_tills((CASE WHEN srv_seq > 0 THEN srv_seq ELSE peer_seq END))
-- index outbox_depends_till ON outbox
CREATE INDEX outbox_depends_till ON outbox(depends_on_seq, till_id) WHERE depends_on_seq IS NOT NULL
-- index outbox_entity ON outbox
CREATE INDEX outbox_entity ON outbox(entity_type, entity_id, status)
-- index outbox_open_by_type ON outbox
CREATE INDEX outbox_open_by_type ON outbox(status, op_type) WHERE status<>'acked'
-- index outbox_status_seq ON outbox
CREATE INDEX outbox_status_seq ON outbox(status, seq)
-- index outbox_till_seq ON outbox
CREATE INDEX outbox_till_seq ON outbox(till_id, status, seq)
-- index sentry_outbox_due ON sentry_outbox
CREATE INDEX sentry_outbox_due ON sentry_outbox(next_attempt_at, id)
-- index sqlite_autoindex_asset_files_1 ON asset_files
(made by SQLite)
-- index sqlite_autoindex_blob_1 ON blob
(made by SQLite)
-- index sqlite_autoindex_catalog_spans_1 ON catalog_spans
(made by SQLite)
-- index sqlite_autoindex_id_map_1 ON id_map
(made by SQLite)
-- index sqlite_autoindex_kv_1 ON kv
(made by SQLite)
-- index sqlite_autoindex_kv_writes_1 ON kv_writes
(made by SQLite)
-- index sqlite_autoindex_lan_authz_flags_1 ON lan_authz_flags
(made by SQLite)
-- index sqlite_autoindex_lan_log_1 ON lan_log
(made by SQLite)
-- index sqlite_autoindex_ledger_cash_1 ON ledger_cash
(made by SQLite)
-- index sqlite_autoindex_ledger_cash_2 ON ledger_cash
(made by SQLite)
-- index sqlite_autoindex_ledger_orders_1 ON ledger_orders
(made by SQLite)
-- index sqlite_autoindex_ledger_orders_2 ON ledger_orders
(made by SQLite)
-- index sqlite_autoindex_ledger_payments_1 ON ledger_payments
(made by SQLite)
-- index sqlite_autoindex_ledger_refunds_1 ON ledger_refunds
(made by SQLite)
-- index sqlite_autoindex_ledger_refunds_2 ON ledger_refunds
(made by SQLite)
-- index sqlite_autoindex_ledger_spot_views_1 ON ledger_spot_views
(made by SQLite)
-- index sqlite_autoindex_ledger_staff_drinks_1 ON ledger_staff_drinks
(made by SQLite)
-- index sqlite_autoindex_ledger_tills_1 ON ledger_tills
(made by SQLite)
-- index sqlite_autoindex_order_details_1 ON order_details
(made by SQLite)
-- index sqlite_autoindex_outbox_1 ON outbox
(made by SQLite)
-- index sqlite_autoindex_sync_cursors_1 ON sync_cursors
(made by SQLite)
-- index sqlite_autoindex_sync_rows_1 ON sync_rows
(made by SQLite)
-- index sqlite_autoindex_sync_streams_1 ON sync_streams
(made by SQLite)
-- index sqlite_autoindex_sync_tombstones_1 ON sync_tombstones
(made by SQLite)
-- index sqlite_autoindex_till_reports_1 ON till_reports
(made by SQLite)
-- index sqlite_autoindex_wenra_adjustments_1 ON wenra_adjustments
(made by SQLite)
-- index sqlite_autoindex_wenra_advances_1 ON wenra_advances
(made by SQLite)
-- index sqlite_autoindex_wenra_attendance_1 ON wenra_attendance
(made by SQLite)
-- index sqlite_autoindex_wenra_branches_1 ON wenra_branches
(made by SQLite)
-- index sqlite_autoindex_wenra_coverable_1 ON wenra_coverable
(made by SQLite)
-- index sqlite_autoindex_wenra_expenses_1 ON wenra_expenses
(made by SQLite)
-- index sqlite_autoindex_wenra_flags_1 ON wenra_flags
(made by SQLite)
-- index sqlite_autoindex_wenra_holidays_1 ON wenra_holidays
(made by SQLite)
-- index sqlite_autoindex_wenra_meta_1 ON wenra_meta
(made by SQLite)
-- index sqlite_autoindex_wenra_notifications_1 ON wenra_notifications
(made by SQLite)
-- index sqlite_autoindex_wenra_open_shifts_1 ON wenra_open_shifts
(made by SQLite)
-- index sqlite_autoindex_wenra_payslips_1 ON wenra_payslips
(made by SQLite)
-- index sqlite_autoindex_wenra_people_1 ON wenra_people
(made by SQLite)
-- index sqlite_autoindex_wenra_periods_1 ON wenra_periods
(made by SQLite)
-- index sqlite_autoindex_wenra_preview_1 ON wenra_preview
(made by SQLite)
-- index sqlite_autoindex_wenra_requests_1 ON wenra_requests
(made by SQLite)
-- index sqlite_autoindex_wenra_roster_1 ON wenra_roster
(made by SQLite)
-- index sqlite_autoindex_wenra_suggestions_1 ON wenra_suggestions
(made by SQLite)
-- index sqlite_autoindex_wenra_swaps_1 ON wenra_swaps
(made by SQLite)
-- index sqlite_autoindex_wenra_work_shifts_1 ON wenra_work_shifts
(made by SQLite)
-- index sync_rows_feed_position ON sync_rows
CREATE INDEX sync_rows_feed_position ON sync_rows(branch_id, (CASE WHEN seq > 0 THEN seq ELSE peer_seq END))
-- index sync_rows_type ON sync_rows
CREATE INDEX sync_rows_type ON sync_rows(branch_id, type)
-- index sync_tombstones_feed_position ON sync_tombstones
CREATE INDEX sync_tombstones_feed_position ON sync_tombstones(branch_id, seq)
-- index wenra_adjustments_user ON wenra_adjustments
CREATE INDEX wenra_adjustments_user ON wenra_adjustments(user_id, on_date)
-- index wenra_advances_user ON wenra_advances
CREATE INDEX wenra_advances_user ON wenra_advances(user_id, on_date)
-- index wenra_attendance_user ON wenra_attendance
CREATE INDEX wenra_attendance_user ON wenra_attendance(user_id, on_date)
-- index wenra_branches_user ON wenra_branches
CREATE INDEX wenra_branches_user ON wenra_branches(user_id, on_date)
-- index wenra_coverable_user ON wenra_coverable
CREATE INDEX wenra_coverable_user ON wenra_coverable(user_id, on_date)
-- index wenra_expenses_user ON wenra_expenses
CREATE INDEX wenra_expenses_user ON wenra_expenses(user_id, on_date)
-- index wenra_flags_user ON wenra_flags
CREATE INDEX wenra_flags_user ON wenra_flags(user_id, on_date)
-- index wenra_holidays_user ON wenra_holidays
CREATE INDEX wenra_holidays_user ON wenra_holidays(user_id, on_date)
-- index wenra_notifications_user ON wenra_notifications
CREATE INDEX wenra_notifications_user ON wenra_notifications(user_id, on_date)
-- index wenra_open_shifts_user ON wenra_open_shifts
CREATE INDEX wenra_open_shifts_user ON wenra_open_shifts(user_id, on_date)
-- index wenra_payslips_user ON wenra_payslips
CREATE INDEX wenra_payslips_user ON wenra_payslips(user_id, on_date)
-- index wenra_people_user ON wenra_people
CREATE INDEX wenra_people_user ON wenra_people(user_id, on_date)
-- index wenra_periods_user ON wenra_periods
CREATE INDEX wenra_periods_user ON wenra_periods(user_id, on_date)
-- index wenra_preview_user ON wenra_preview
CREATE INDEX wenra_preview_user ON wenra_preview(user_id, on_date)
-- index wenra_requests_user ON wenra_requests
CREATE INDEX wenra_requests_user ON wenra_requests(user_id, on_date)
-- index wenra_roster_user ON wenra_roster
CREATE INDEX wenra_roster_user ON wenra_roster(user_id, on_date)
-- index wenra_suggestions_user ON wenra_suggestions
CREATE INDEX wenra_suggestions_user ON wenra_suggestions(user_id, on_date)
-- index wenra_swaps_user ON wenra_swaps
CREATE INDEX wenra_swaps_user ON wenra_swaps(user_id, on_date)
-- index wenra_work_shifts_user ON wenra_work_shifts
CREATE INDEX wenra_work_shifts_user ON wenra_work_shifts(user_id, on_date)
