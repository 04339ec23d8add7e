// The position tree of a record list: entries by position in nodes of 32, found in O(log32 n).
//
// A node covers `span` entries per child (a leaf has span 1 and holds its entries itself); every
// child but the last is full, so position p lies in child p / span at p mod span. A full root gets a
// new root above it; inserting or removing shifts the following entries by one, carrying entries
// between neighbouring nodes; empty nodes are freed and a root with one child collapses into it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace varo {

struct ListEntry;

class PositionTree {
 public:
  static constexpr size_t kFanOut = 32;

  PositionTree();
  ~PositionTree();
  PositionTree(const PositionTree&) = delete;
  PositionTree& operator=(const PositionTree&) = delete;

  size_t size() const;
  ListEntry* At(size_t position) const;
  // Inserts at `position` (at most size()); following entries move up by one.
  void Insert(size_t position, std::unique_ptr<ListEntry> entry);
  // Removes and returns the entry at `position`; following entries move down by one.
  std::unique_ptr<ListEntry> Remove(size_t position);
  // Empties the tree back to one empty leaf.
  void Clear();
  // Depth of the tree (1 for a single leaf), for tests.
  int Depth() const;

 private:
  struct Node;
  std::unique_ptr<Node> root_;
};

}  // namespace varo
