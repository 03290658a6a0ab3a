// The table of touching pairs, against a plain map, through many steps of pairs beginning,
// going on and ending: removal shifts entries back, and a slip there would lose or invent
// contacts without any other test noticing at once.

#include "engine/physics/internal/PairTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace sm::physics {
namespace {

TEST(PairTable, AgreesWithAMapThroughManySteps) {
    PairTable table;
    std::map<uint64_t, uint32_t> model; // key -> step last touched
    std::mt19937 rng(3);
    std::uniform_int_distribution<uint32_t> collider(0, 60); // few colliders: many collisions
    for (uint32_t step = 1; step <= 400; ++step) {
        // Most pairs go on; some stop, some start.
        std::vector<uint64_t> going;
        for (const auto& [key, last] : model) {
            if (rng() % 5 != 0)
                going.push_back(key);
        }
        for (int i = 0; i < 12; ++i) {
            const uint32_t a = collider(rng), b = collider(rng);
            if (a != b)
                going.push_back(PairTable::Key(a, b));
        }
        for (uint64_t key : going) {
            if (PairTable::Entry* e = table.Find(key)) {
                e->step = step;
            } else {
                ASSERT_EQ(model.count(key), 0u) << "lost a pair at step " << step;
                table.Insert({key, 0, 0, step, false});
            }
            model[key] = step;
        }
        std::map<uint64_t, uint32_t> ended;
        table.Sweep(step, [&](const PairTable::Entry& e) { ended[e.key] = e.step; });
        for (auto it = model.begin(); it != model.end();) {
            if (it->second != step) {
                ASSERT_EQ(ended.count(it->first), 1u) << "a pair did not end at step " << step;
                it = model.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& [key, last] : model) {
            const PairTable::Entry* e = table.Find(key);
            ASSERT_NE(e, nullptr) << "a touching pair went missing at step " << step;
            EXPECT_EQ(e->step, step);
        }
        for (const auto& [key, last] : ended)
            ASSERT_EQ(table.Find(key), nullptr) << "an ended pair stayed at step " << step;
    }
}

TEST(PairTable, KeysDoNotDependOnTheOrderOfTheTwo) {
    EXPECT_EQ(PairTable::Key(3, 9), PairTable::Key(9, 3));
    EXPECT_EQ(PairTable::Lo(PairTable::Key(9, 3)), 3u);
    EXPECT_EQ(PairTable::Hi(PairTable::Key(9, 3)), 9u);
}

} // namespace
} // namespace sm::physics
