// Why a rule row was refused: the value-error code stored beside BadRow, and
// its fixed text for the warning line.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm::rows {

enum class ValueError : uint8_t {
    Positional = 0,
    UnknownField = 1,
    MissingField = 2,
    NotAValue = 3,
    OneValue = 4,
    OutOfRange = 5,
    PortraitSlot = 6,
    UnknownName = 7,
    ListLength = 8,
    ExpectedTagCall = 9,
    ExpectedTagValue = 10,
    UnknownKind = 11,
    BadListNumber = 12,
    ExpectedNumber = 13,
    ExpectedList = 14,
    ExpectedString = 15,
    UnknownResistance = 16,
    ExpectedRecord = 17,
    ExpectedAdjust = 18,
    TooManyAdjust = 19,
    ExpectedNumberOrAdjust = 20,
    BadPattern = 21,
    UnknownTable = 22,
};

inline constexpr uint8_t kValueErrorCount = 23;

} // namespace qm::rows

namespace qm::rules {

// The text of a code; a code past the table gives the text of "not a value".
std::string_view valueErrorText(rows::ValueError code);

} // namespace qm::rules
