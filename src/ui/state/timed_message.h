// The message shown at the bottom of the play view until its expiry, in
// milliseconds of the loop's pass clock (the replay clock while an input
// script plays, so that scripted captures repeat). Each message posted
// replaces the one shown; nothing clears it earlier.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::ui {

struct TimedMessage {
    static constexpr uint64_t kShowMs = 2000;

    std::string text;
    uint64_t expiryMs = 0;  // 0: none was posted

    void post(std::string_view message, uint64_t nowMs, uint64_t showMs = kShowMs)
    {
        text.assign(message);
        expiryMs = nowMs + showMs;
    }
    bool shown(uint64_t nowMs) const { return nowMs < expiryMs; }
};

} // namespace qm::ui
