// The seven stats a hero's stats panel lists, as a value and its maximum:
// experience and the next level's threshold, hp, walk range, luck,
// accuracy, counter attack (the three up to the stat cap) and rage.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui {

struct StatValue {
    float value = 0.0f;
    float maximum = 0.0f;
};

// The stat cap of the rules' game values, 100 by default.
int32_t statCap(const World& world);

// Row 0 experience of the threshold of the hero's level (0 without one);
// 1 hp of max_hp; 2 walk_range (its own maximum); 3 to 5 luck, accuracy and
// counter_attack of the stat cap; 6 rage (0 when negative or above
// max_rage) of max_rage. Rows past 6 give zeros.
StatValue objectHint(const World& world, const Object& hero, size_t row);

} // namespace qm::ui
