// The position tree keeps order through appends, inserts and removals across node boundaries.
#include "records/position_tree.h"

#include <gtest/gtest.h>

#include <deque>

#include "records/record_list.h"

namespace varo {
namespace {

// Entries are told apart by their cache slot field.
std::unique_ptr<ListEntry> E(int id) {
  auto e = std::make_unique<ListEntry>();
  // The cache slot field serves only as a label here, so each entry's identity can be compared
  // with the model deque.
  e->cacheSlot = id;
  return e;
}

void ExpectSame(const PositionTree& t, const std::deque<int>& model) {
  ASSERT_EQ(t.size(), model.size());
  // ASSERT inside a void helper returns from the helper only, and the calling test carries on
  // after a mismatch.
  for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(t.At(i)->cacheSlot, model[i]) << "position " << i;
}

TEST(PositionTree, MatchesAPlainSequence) {
  PositionTree t;
  std::deque<int> model;
  for (int i = 0; i < 2000; ++i) {
    t.Insert(t.size(), E(i));
    model.push_back(i);
  }
  EXPECT_EQ(t.Depth(), 3) << "32 x 32 = 1024 entries per two levels";
  ExpectSame(t, model);
  uint32_t state = 7;
  auto next = [&](size_t n) {
    // A linear congruential generator with a fixed seed makes the mix of inserts and removals the
    // same on every run.
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  for (int i = 0; i < 3000; ++i) {
    // Roughly one step in three removes an entry, and the others insert, so the tree grows while
    // it churns.
    if (next(3) == 0 && !model.empty()) {
      const size_t p = next(model.size());
      auto removed = t.Remove(p);
      EXPECT_EQ(removed->cacheSlot, model[p]);
      model.erase(model.begin() + static_cast<long>(p));
    } else {
      // Size + 1 choices include the end, so appends are drawn as well as inserts in the middle.
      const size_t p = next(model.size() + 1);
      t.Insert(p, E(10000 + i));
      model.insert(model.begin() + static_cast<long>(p), 10000 + i);
    }
  }
  ExpectSame(t, model);
  while (!model.empty()) {
    t.Remove(0);
    model.pop_front();
  }
  EXPECT_EQ(t.size(), 0u);
  EXPECT_EQ(t.Depth(), 1) << "the tree collapses back to one leaf";
  // A position past the end yields nullptr rather than failing.
  EXPECT_EQ(t.At(0), nullptr);
}

TEST(PositionTree, RemovingTheFirstOfFortyShiftsTheRest) {
  PositionTree t;
  // Forty entries are more than one 32-entry node holds, so removing the first moves an entry
  // across the node boundary.
  for (int i = 0; i < 40; ++i) t.Insert(t.size(), E(i));
  EXPECT_EQ(t.Remove(0)->cacheSlot, 0);
  EXPECT_EQ(t.size(), 39u);
  EXPECT_EQ(t.At(0)->cacheSlot, 1);
  EXPECT_EQ(t.At(38)->cacheSlot, 39);
}

}  // namespace
}  // namespace varo
