// The codecs of the cloud records of receipts, compiled here once (their headers declare them
// extern). The codecs are spread over several files, each of them well under a gigabyte to compile.
#include "api/models/receipts.h"

VELTO_JSON_CODEC(velto::api::ReceiptModifierView);
VELTO_JSON_CODEC(velto::api::ReceiptPartView);
VELTO_JSON_CODEC(velto::api::ReceiptLineView);
VELTO_JSON_CODEC(velto::api::ReceiptDealView);
VELTO_JSON_CODEC(velto::api::ReceiptPaymentView);
VELTO_JSON_CODEC(velto::api::ReceiptView);

// The checks of the tables that the formats fix (their headers keep the tables alone).
namespace velto::api {  // api/models/receipts.h
static_assert(json::field_count<ReceiptView>() == 39);
}  // namespace velto::api
