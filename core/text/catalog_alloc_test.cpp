// The look-up allocates only its result. Counting allocations means replacing the global operator
// new, which would reach every test of the core; so this check has an executable of its own, and
// every form of new and delete it replaces goes to malloc and free, so no block is allocated by one
// allocator and released by another.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "core/text/catalog.h"

namespace {
thread_local bool counting = false;
thread_local int allocations = 0;

void* counted_malloc(std::size_t size) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted_malloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = counted_malloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_malloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_malloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace velto::text {
namespace {

TEST(CatalogTest, ALookUpAllocatesOnlyItsResult) {
  const std::string key = "till.force_close_unavailable";  // longer than the short-string buffer
  ASSERT_GT(catalog_lookup("en", key).size(), 15u);
  for (const char* language : {"en", "ar"}) {
    allocations = 0;
    counting = true;
    std::string text = catalog_lookup(language, key);
    std::string plural = catalog_lookup_plural(language, "deal.applies_times", 3);
    counting = false;
    EXPECT_EQ(allocations, 2) << language;
    EXPECT_FALSE(text.empty() || plural.empty());
  }
}


}  // namespace
}  // namespace velto::text
