// The scratch-string pool: twenty buffers, reuse, and the two fatal misuses.
#include "values/scratch_string.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/ui_capture.h"

namespace varo {
namespace {

using test::FatalText;
using test::UiCapture;

// Checks the fixed pool of temporary string buffers. A ScratchString holds one slot for its
// lifetime, and Take and GiveBack lend and return raw buffers directly, while InUse counts the
// lent slots. The first test fills all kSlots through heap-held ScratchStrings and shows that one
// more ends in the fatal message. It then shows that leaving the scope returns every slot. The
// other tests show that a returned slot is reused and that giving back a buffer the pool never
// lent is fatal.
TEST(ScratchString, TwentyBuffersThenTheTwentyFirstIsFatal) {
  UiCapture ui;
  {
    std::vector<std::unique_ptr<ScratchString>> held;
    // Fills exactly kSlots holders, and each new buffer must read as an empty C string.
    for (int i = 0; i < TempStringPool::kSlots; ++i) {
      held.push_back(std::make_unique<ScratchString>());
      EXPECT_EQ(held.back()->c_str()[0], 0);
    }
    // The literal 20 here ties the test to kSlots being twenty.
    EXPECT_EQ(TempStringPool::InUse(), 20);
    // FatalText runs the lambda under the UI capture and returns the fatal text, and the
    // ScratchString made inside it is the twenty-first request.
    EXPECT_EQ(FatalText(ui, [] { ScratchString one_too_many; }), "Too many temporary strings allocated");
  }
  // Destroying the vector at the closing brace must return all twenty slots.
  EXPECT_EQ(TempStringPool::InUse(), 0);
}

TEST(ScratchString, GivenBackBuffersAreReusedLowestFirst) {
  // Two buffers are taken so the one given back is not the only lent slot.
  char* a = TempStringPool::Take();
  char* b = TempStringPool::Take();
  a[0] = 'x';
  char* keep = a;
  // GiveBack clears the caller's pointer, as the next check shows, so keep holds the address for
  // the comparison.
  TempStringPool::GiveBack(a);
  EXPECT_EQ(a, nullptr);
  // Take hands back the freed slot, and it arrives empty even though 'x' was written into it.
  char* again = TempStringPool::Take();
  EXPECT_EQ(again, keep);
  EXPECT_EQ(again[0], 0) << "a lent buffer starts empty";
  // Both buffers go back so later tests start from an empty pool.
  TempStringPool::GiveBack(again);
  TempStringPool::GiveBack(b);
}

TEST(ScratchString, GivingBackAForeignBufferIsFatal) {
  UiCapture ui;
  // This stack array belongs to no slot, so giving it back must end in the fatal message.
  char foreign[8];
  char* p = foreign;
  EXPECT_EQ(FatalText(ui, [&] { TempStringPool::GiveBack(p); }), "Temporary string buffer not located");
}

}  // namespace
}  // namespace varo
