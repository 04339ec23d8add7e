// The 32-way position tree (see position_tree.h).
#include "records/position_tree.h"

#include "records/record_list.h"

namespace varo {

// A node is either a leaf of up to kFanOut entries or an inner node of up to kFanOut children,
// each covering `span` entries. Span is a power of kFanOut: the root starts at 1, a new root takes
// the old root's Capacity, and children take span / kFanOut. count is a cache that Recount
// refreshes after each change below.
struct PositionTree::Node {
  size_t count = 0;                                 // entries below this node
  size_t span = 1;                                  // entries per child; 1 for a leaf
  std::vector<std::unique_ptr<ListEntry>> entries;  // leaf
  std::vector<std::unique_ptr<Node>> children;      // inner node

  bool Leaf() const { return span == 1; }
  size_t Capacity() const { return kFanOut * span; }

  static std::unique_ptr<Node> Make(size_t span) {
    auto n = std::make_unique<Node>();
    n->span = span;
    return n;
  }

  // Descends by dividing by span: in a node of span 32, position 70 goes to child 2 at offset 6.
  // This holds because every child but the last is full; the caller has already checked the range.
  ListEntry* At(size_t p) const {
    const Node* n = this;
    while (!n->Leaf()) {
      const Node* child = n->children[p / n->span].get();
      p %= n->span;
      n = child;
    }
    return n->entries[p].get();
  }

  // Inserts at p; when the node was full, the entry pushed out at its end is returned.
  std::unique_ptr<ListEntry> Insert(size_t p, std::unique_ptr<ListEntry> e) {
    if (Leaf()) {
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(p), std::move(e));
      std::unique_ptr<ListEntry> out;
      if (entries.size() > kFanOut) {
        out = std::move(entries.back());
        entries.pop_back();
      }
      count = entries.size();
      return out;
    }
    size_t c = p / span;
    // A position just past the last child starts a new child one level down (span / kFanOut, at
    // least 1).
    if (c == children.size()) children.push_back(Make(span / kFanOut == 0 ? 1 : span / kFanOut));
    std::unique_ptr<ListEntry> carry = children[c]->Insert(p - c * span, std::move(e));
    // Entries pushed out of a full child move to the front of the next one.
    for (size_t k = c + 1; carry && k < children.size(); ++k) carry = children[k]->Insert(0, std::move(carry));
    // An entry carried past the last child opens a new child while there is room. Otherwise it
    // returns to the parent, which passes it to the front of this node's next sibling.
    if (carry && children.size() < kFanOut) {
      children.push_back(Make(span / kFanOut == 0 ? 1 : span / kFanOut));
      carry = children.back()->Insert(0, std::move(carry));
    }
    Recount();
    return carry;
  }

  std::unique_ptr<ListEntry> Remove(size_t p) {
    if (Leaf()) {
      std::unique_ptr<ListEntry> out = std::move(entries[p]);
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(p));
      count = entries.size();
      return out;
    }
    const size_t c = p / span;
    std::unique_ptr<ListEntry> out = children[c]->Remove(p % span);
    // Keep every child but the last full: pull the first entry of each following child back.
    for (size_t k = c; k + 1 < children.size(); ++k) {
      // Each pulled entry is appended at the end of child k. That keeps the order and refills the
      // hole left by the removal.
      std::unique_ptr<ListEntry> moved = children[k + 1]->Remove(0);
      children[k]->Insert(children[k]->count, std::move(moved));
    }
    // Only the last child gives entries without receiving any, so it is the only one that can end
    // up empty.
    if (!children.empty() && children.back()->count == 0) children.pop_back();
    Recount();
    return out;
  }

  void Recount() {
    count = 0;
    for (const auto& child : children) count += child->count;
  }
};

PositionTree::PositionTree() : root_(Node::Make(1)) {}
PositionTree::~PositionTree() = default;

size_t PositionTree::size() const { return root_->count; }

ListEntry* PositionTree::At(size_t position) const { return position < root_->count ? root_->At(position) : nullptr; }

void PositionTree::Insert(size_t position, std::unique_ptr<ListEntry> entry) {
  // Positions past the end are clamped, so inserting at any larger position appends.
  if (position > root_->count) position = root_->count;
  // Growing a full root first gives room for one more entry, so no entry is carried out of the
  // root and the call's return value can be dropped.
  if (root_->count == root_->Capacity()) {
    auto root = Node::Make(root_->Capacity());
    root->children.push_back(std::move(root_));
    root->Recount();
    root_ = std::move(root);
  }
  root_->Insert(position, std::move(entry));
}

std::unique_ptr<ListEntry> PositionTree::Remove(size_t position) {
  if (position >= root_->count) return nullptr;
  std::unique_ptr<ListEntry> out = root_->Remove(position);
  // Collapses level by level while the root has at most one child. A root that lost its last child
  // becomes an empty leaf.
  while (!root_->Leaf() && root_->children.size() <= 1) {
    if (root_->children.empty()) {
      root_ = Node::Make(1);
    } else {
      std::unique_ptr<Node> child = std::move(root_->children.front());
      root_ = std::move(child);
    }
  }
  return out;
}

// Dropping the old root frees every node and entry through their unique_ptrs.
void PositionTree::Clear() { root_ = Node::Make(1); }

int PositionTree::Depth() const {
  int depth = 1;
  // Following the first child is enough, because every leaf lies at the same depth.
  for (const Node* n = root_.get(); !n->Leaf(); n = n->children.front().get()) ++depth;
  return depth;
}

}  // namespace varo
