// Internal to core/ledger: the statements of each ledger table, built once from the table map so
// that the per-row paths neither rebuild SQL text nor miss the connection's statement cache.
#pragma once

#include <string>

#include "core/ledger/rows.h"

namespace velto::ledger::detail {

struct TableSql {
  LedgerTableName name;
  std::string get;             // SELECT raw, srv_raw, srv_seq, origin, acked ... WHERE key=?1
  std::string get_record;      // the same with NULL for srv_raw
  std::string row_state;       // SELECT srv_seq, origin, acked, ack_seq, peer_seq ...
  std::string del;             // DELETE ... WHERE key=?1
  std::string set_server_copy; // UPDATE ... SET srv_raw=?1, srv_seq=MAX(srv_seq, ?2) WHERE key=?3
  std::string set_ack_seq;     // UPDATE ... SET ack_seq=MAX(COALESCE(ack_seq, 0), ?1) ...
  std::string exists;          // SELECT key ... WHERE key=?1
  std::string by_server_id;    // SELECT key ... WHERE server_id=?1 (not for tills)
  std::string key_state;       // SELECT srv_seq, acked, server_id ... (tills: NULL server_id)
  std::string rekey;           // UPDATE ... SET key=?1 WHERE key=?2
  std::string merge;           // UPDATE ... SET srv_seq=MAX(..), acked=MAX(..), server_id=COALESCE(..)
  std::string set_acked;       // UPDATE ... SET acked=?1 WHERE key=?2
  std::string local_updated_at;  // SELECT local_updated_at ... WHERE key=?1
};

const TableSql& table_sql(LedgerKind kind);

}  // namespace velto::ledger::detail
