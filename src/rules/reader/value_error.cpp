/*
 * Turns a refusal code into fixed text by using its number as an index into a constant table, so
 * the order of the texts must follow the values of the enum.
 */
#include "rules/reader/value_error.h"

#include <array>

namespace qm::rules {

std::string_view valueErrorText(rows::ValueError code)
{
    // The text for code 17, ExpectedRecord, stands at index 17; a text inserted midway would shift
    // the message of every later code.
    static constexpr std::array<std::string_view, rows::kValueErrorCount> texts = {
        "arguments are name = value",
        "unknown field",
        "a field without a default is missing",
        "not a value",
        "one value",
        "number out of range",
        "portrait slot out of range",
        "unknown name",
        "wrong number of list items",
        "expected tag(...)",
        "expected tag(value)",
        "unknown kind",
        "bad number in the list",
        "expected a number",
        "expected list(...)",
        "expected a string",
        "unknown resistance word",
        "expected Type(field = value, ...)",
        "expected adjust(\"name\", default)",
        "at most two adjust() values",
        "expected a number or adjust(\"name\", default)",
        "bad pattern list",
        "unknown table",
    };
    const auto index = static_cast<uint8_t>(code);
    return index < texts.size() ? texts[index] : texts[3];
}

} // namespace qm::rules
