// The event queue against a plain recursive transcription of its merge
// rule, over random sequences of adds and removals with many equal times.
// The queue's exact tree shape fixes the order of equal-time events, so the
// two trees must be the same node for node after every operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "harness.h"

namespace {

struct RefNode {
    SimTime time;
    int id;
    RefNode* left = nullptr;
    RefNode* right = nullptr;
};

// The rule as stated: h1 stays on top unless h2 is strictly earlier; a root
// with a left child takes merge(its right child, h2) as its left child and
// moves the old left child to the right; a root without one takes h2 there.
RefNode* refMerge(RefNode* h1, RefNode* h2) {
    if (!h1) return h2;
    if (!h2) return h1;
    if (h2->time < h1->time) return refMerge(h2, h1);
    if (h1->left) {
        RefNode* oldLeft = h1->left;
        h1->left = refMerge(h1->right, h2);
        h1->right = oldLeft;
    } else {
        h1->left = h2;
    }
    return h1;
}

// True when both trees have the same shape with the same event at each node.
bool sameTree(const Event* e, const RefNode* r) {
    if (!e || !r) return !e && !r;
    return e->time == r->time && e->signalSerialNumber == r->id && sameTree(e->lptr, r->left) &&
           sameTree(e->rptr, r->right);
}

TEST(EventQueue, BuildsTheTreeOfTheRecursiveMergeRule) {
    // times drawn from: a few values (dense ties), a wider range, and values
    // around 2^63 where only an unsigned comparison orders them right.
    struct Row {
        SimTime base;
        SimTime spread;
    } rows[] = {{0, 2}, {100, 4}, {0, 1000}, {(SimTime(1) << 63) - 2, 4}};
    for (const Row& row : rows) {
        for (unsigned seed = 1; seed <= 8; seed++) {
            SCOPED_TRACE(testing::Message()
                         << "base " << row.base << " spread " << row.spread << " seed " << seed);
            std::mt19937_64 rng(seed);
            SkewHeap heap;
            std::vector<std::unique_ptr<RefNode>> nodes;
            RefNode* ref = nullptr;
            int refLength = 0;
            for (int op = 0; op < 3000; op++) {
                if (refLength == 0 || rng() % 5 < 3) {
                    SimTime t = row.base + rng() % row.spread;
                    int id = (int)nodes.size();
                    heap.add(Event(t, signalChange, id, ONE));
                    nodes.emplace_back(new RefNode{t, id});
                    ref = refMerge(ref, nodes.back().get());
                    refLength++;
                } else {
                    ASSERT_EQ(heap.min().signalSerialNumber, ref->id) << "removal at op " << op;
                    heap.removeMin();
                    RefNode* old = ref;
                    ref = refMerge(old->right, old->left);
                    refLength--;
                }
                ASSERT_EQ(heap.getLength(), refLength);
                ASSERT_TRUE(sameTree(heap.top(), ref)) << "trees differ after op " << op;
            }
        }
    }
}

}  // namespace
