// The warning lines of reading rule rows from script text, each naming its
// place as "rules <source>:<line>: ".
#pragma once

#include "rules/reader/value_error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::rules {

std::string messagePlace(std::string_view source, uint32_t line);
// "<place><kind>: <the value error's text>": a row call that was not stored.
void warnRow(std::string_view source, uint32_t line, std::string_view kind, rows::ValueError code);

} // namespace qm::rules
