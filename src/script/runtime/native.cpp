#include "script/runtime/native.h"

namespace qm::signature {

namespace {

std::string_view trimItem(std::string_view item)
{
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t' || item.front() == '?')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t' || item.back() == '?')) item.remove_suffix(1);
    return item;
}

std::string_view firstWord(std::string_view item)
{
    // A loop rather than find_first_of, which searches the set once per byte.
    size_t end = 0;
    while (end < item.size() && item[end] != ' ' && item[end] != '\t') ++end;
    return item.substr(0, end);
}

} // namespace

std::string_view paramType(std::string_view signature, uint32_t index)
{
    const size_t open = signature.find('(');
    const size_t close = signature.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    std::string_view list = signature.substr(open + 1, close - open - 1);
    std::string_view last;
    uint32_t position = 0;
    for (;;) {
        const size_t comma = list.find(',');
        const std::string_view item = trimItem(list.substr(0, comma));
        if (position == index) return firstWord(item);
        last = item;
        ++position;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    if (last.size() >= 3 && last.ends_with("...")) return firstWord(last);
    return {};
}

ParamMasks paramMasks(std::string_view signature)
{
    // Every world registers the whole natives table through this, so it walks
    // the parameter list once, byte by byte, rather than item by item.
    ParamMasks masks;
    constexpr uint32_t kParams = 32;
    // Sets the bits of `slots` as a parameter of that type word wants.
    const auto mark = [&masks](uint32_t slots, std::string_view type) {
        if (type == "any") return;
        masks.objectsAsNames |= slots;
        if (!type.empty()) masks.boolsAsInts |= slots;
    };
    const size_t open = signature.find('(');
    const size_t close = signature.rfind(')');
    uint32_t position = 0;
    std::string_view rest;  // the type word of every parameter past the last item
    if (open != std::string_view::npos && close != std::string_view::npos && close >= open) {
        const std::string_view list = signature.substr(open + 1, close - open - 1);
        std::string_view item;
        size_t start = 0;
        for (size_t at = 0; at <= list.size(); ++at) {
            if (at < list.size() && list[at] != ',') continue;
            item = trimItem(list.substr(start, at - start));
            if (position < kParams) mark(uint32_t{1} << position, firstWord(item));
            ++position;
            start = at + 1;
        }
        if (item.size() >= 3 && item.ends_with("...")) rest = firstWord(item);
    }
    if (position < kParams) mark(~((uint32_t{1} << position) - 1), rest);
    return masks;
}

} // namespace qm::signature
