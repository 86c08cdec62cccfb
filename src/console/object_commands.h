// The commands that look at one world object: get and set of a script
// variable, where, and morph.
#pragma once

#include "console/command_context.h"

#include <string>

namespace qm {
struct Value;
}

namespace qm::console {

Status getOrSet(CommandContext& context);
void printWhere(CommandContext& context);
Status startMorph(CommandContext& context);

// A variable's value as get prints it: ints in decimal, floats in their
// shortest decimal form without exponent or ".0", strings quoted, anything
// else in the script's own form.
Status appendValue(std::string& out, const Value& value);

} // namespace qm::console
