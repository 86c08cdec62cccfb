// The engine's own script source, compiled into the program: the built-in
// traits (short text) and the same followed by the engine's enums and structs.
#pragma once

#include <string_view>

namespace qm::foundation {

// Both texts are parsed under this source name; errors about the foundation
// call it "foundation/traits.qms".
inline constexpr std::string_view kSourceName = "engine.qms";
inline constexpr std::string_view kPanicName = "foundation/traits.qms";

// The 22 built-in traits, read by the traits table.
std::string_view shortText();
// The short text followed by the engine's enums and structs: the checker's first module.
std::string_view longText();

} // namespace qm::foundation
