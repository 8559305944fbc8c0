// The receipt of a sale as printer bytes, at the terminal's paper (DeviceConfig printer_paper) and
// with its receipt options (the stub, the promotion line), the organisation's footer and logo.
#pragma once

#include <string>
#include <string_view>

#include "api/models/receipts.h"
#include "core/print/printer_encoding.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::checkout {

// kv "org_receipt_footer" trimmed when it has text, else the catalog's thank-you text in `language`;
// in Arabic the organisation's footer only when it is written in Arabic (holds an Arabic letter).
std::string receipt_footer(store::Store& store, std::string_view language);

// The receipt in `language`, in the branch's zone, with the organisation logo (blob "org_logo_png")
// when one is stored and readable. The title is the business's name when the branch's settings
// carry one, with `shop_name` (the branch) under it; else `shop_name`, and blank the product name.
std::string receipt_bytes(store::Store& store, std::string_view language, const api::ReceiptView& receipt,
                          std::string_view shop_name, std::string_view currency, print::PrinterBrand brand);

}  // namespace velto::checkout
