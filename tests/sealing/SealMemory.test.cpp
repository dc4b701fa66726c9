// Sealing when memory runs out: every allocation the sealing makes is made to
// fail in turn, and each time the caller's text must stay as it was. This
// file replaces the global operator new, so it is a test program of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "Sealing.h"

namespace {
// Allocations left before the next one fails; negative means never fail.
long g_allocationsBeforeFailure = -1;
bool g_failedOne = false;
}  // namespace

void* operator new(std::size_t size) {
  if (g_allocationsBeforeFailure == 0) {
    g_failedOne = true;
    throw std::bad_alloc();
  }
  if (g_allocationsBeforeFailure > 0) --g_allocationsBeforeFailure;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(SealingMemory, EachFailedAllocationLeavesTheOutputUntouched) {
  const std::string document(2000, '\xF1');
  const SealClock clock = [] { return SealMoment{}; };
  int failures = 0;
  for (long k = 0; k < 100; ++k) {
    std::string output = "earlier sealed text that must survive";
    g_failedOne = false;
    g_allocationsBeforeFailure = k;
    const std::uint16_t status = SealDeclaration(document, output, clock);
    g_allocationsBeforeFailure = -1;
    const bool failed = g_failedOne;
    if (!failed) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(output.size(), SealedTextLength(document.size()));
      break;
    }
    ++failures;
    EXPECT_EQ(status, 1) << "allocation " << k;
    EXPECT_EQ(output, "earlier sealed text that must survive") << "allocation " << k;
  }
  EXPECT_GE(failures, 3);  // the body, the envelope and the encoded text
}

TEST(SealingMemory, ReaderReportsFailureWithoutThrowing) {
  std::string sealed;
  ASSERT_EQ(SealDeclaration(std::string(3000, 'a'), sealed, [] { return SealMoment{}; }), 0);
  SealReadResult result;
  std::string error;
  g_allocationsBeforeFailure = 0;
  const bool read = ReadSealedText(sealed, result, error);
  g_allocationsBeforeFailure = -1;
  EXPECT_FALSE(read);
  EXPECT_TRUE(result.document.empty());
}

}  // namespace
