// The parser's name tables: the local slots of a function and the sets behind
// the "declared twice" tests.
#include "script/front/parser_state.h"

#include "platform/text.h"

namespace qm {

std::optional<uint16_t> LocalScope::find(std::string_view name) const
{
    if (names_.size() <= kScanLimit) {
        for (size_t slot = 0; slot < names_.size(); ++slot)
            if (names_[slot] == name) return static_cast<uint16_t>(slot);
        return std::nullopt;
    }
    const auto found = exact_.find(name);
    if (found == exact_.end()) return std::nullopt;
    return found->second;
}

std::optional<uint16_t> LocalScope::findIgnoringCase(std::string_view name)
{
    if (names_.size() <= kScanLimit) {
        for (size_t slot = 0; slot < names_.size(); ++slot)
            if (text::equalsIgnoreCase(names_[slot], name)) return static_cast<uint16_t>(slot);
        return std::nullopt;
    }
    if (lowered_.empty())
        for (size_t slot = 0; slot < names_.size(); ++slot)
            lowered_.emplace(text::toLower(names_[slot]), static_cast<uint16_t>(slot));
    const auto found = lowered_.find(text::toLower(name));
    if (found == lowered_.end()) return std::nullopt;
    return found->second;
}

uint16_t LocalScope::add(std::string_view name)
{
    const auto slot = static_cast<uint16_t>(names_.size());
    names_.push_back(name);
    if (names_.size() == kScanLimit + 1) {
        for (size_t i = 0; i < names_.size(); ++i) exact_.emplace(names_[i], static_cast<uint16_t>(i));
    } else if (names_.size() > kScanLimit + 1) {
        exact_.emplace(name, slot);
    }
    // emplace keeps the first slot of a name that differs from an earlier one only by case.
    if (!lowered_.empty()) lowered_.emplace(text::toLower(name), slot);
    return slot;
}

bool SeenNames::add(std::string_view name)
{
    return seen_.insert(ignoreCase_ ? text::toLower(name) : std::string(name)).second;
}

} // namespace qm
