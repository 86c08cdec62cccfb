// The code keypad of a safe: the digits typed so far and the key held down.
#pragma once

#include <array>
#include <cstdint>

namespace qm::ui {

struct KeypadState {
    static constexpr int8_t kNoKey = -1;
    std::array<uint8_t, 8> digits{};
    uint8_t typedCount = 0;
    int8_t pressedKey = kNoKey;

    void clearDigits() { typedCount = 0; }
};

} // namespace qm::ui
