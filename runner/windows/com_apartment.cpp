/*
 * Balances a successful CoInitializeEx, S_FALSE included, with one CoUninitialize, which must run
 * on the same thread.
 */
#include "com_apartment.h"

#include <objbase.h>

namespace velto::runner::windows {

ComApartment::ComApartment() : entered_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
  if (entered_) ::CoUninitialize();
}

}  // namespace velto::runner::windows
