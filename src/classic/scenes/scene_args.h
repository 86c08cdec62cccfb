// A scene command's arguments as every command handler reads them: missing
// ones give the empty text and 0, texts read as their leading number, and
// the integer, count and flag forms the commands share.
#pragma once

#include "core/classes/leading_float.h"
#include "core/world/scene_services.h"
#include "platform/checked.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm::classic {

class SceneArgs {
public:
    explicit SceneArgs(std::span<const qm::SceneArg> args) : args_(args) {}

    size_t size() const { return args_.size(); }
    bool has(size_t i) const { return i < args_.size(); }
    bool isNumber(size_t i) const { return has(i) && args_[i].isNumber; }
    bool isText(size_t i) const { return has(i) && !args_[i].isNumber; }
    std::string_view text(size_t i) const { return isText(i) ? args_[i].text : std::string_view{}; }
    float number(size_t i) const
    {
        if (!has(i)) return text::parseLeadingFloat({});
        return args_[i].isNumber ? args_[i].number : text::parseLeadingFloat(args_[i].text);
    }
    // Truncated toward zero, its low 32 bits; 0 from 2^63 on and for NaN.
    int32_t integer(size_t i) const { return checked::truncateLow32(number(i)); }
    // A repeat count: the integer held to 1..255.
    uint8_t count(size_t i) const { return static_cast<uint8_t>(std::clamp(integer(i), 1, 255)); }
    bool flag(size_t i) const { return number(i) != 0.0f; }  // NaN counts as set

private:
    std::span<const qm::SceneArg> args_;
};

} // namespace qm::classic
