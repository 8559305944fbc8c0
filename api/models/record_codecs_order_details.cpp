// The codecs of the cloud records of the sales in full: their lines, add-ons, deals and delivery,
// compiled here once (their headers declare them extern). The codecs are spread over several files,
// each of them well under a gigabyte to compile.
#include "api/models/orders.h"

VELTO_JSON_CODEC(velto::api::OrderItemAddon);
VELTO_JSON_CODEC(velto::api::OrderItemOptional);
VELTO_JSON_CODEC(velto::api::OrderItemFull);
VELTO_JSON_CODEC(velto::api::OrderDealLine);
VELTO_JSON_CODEC(velto::api::OrderDeal);
VELTO_JSON_CODEC(velto::api::OrderDeliveryInfo);
VELTO_JSON_CODEC(velto::api::OrderFull);
