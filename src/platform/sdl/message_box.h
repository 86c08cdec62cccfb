// A simple modal message box with a title, a text and a kind. It goes
// through a replaceable hook, so that tests never wait on one.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm::platform {

enum class MessageBoxKind : uint8_t { Error, Warning, Information };

// Shows the box and returns once it is closed; false when none could be shown.
using MessageBoxHook = bool (*)(MessageBoxKind kind, std::string_view title, std::string_view text);

bool showSimpleMessageBox(MessageBoxKind kind, std::string_view title, std::string_view text);

// Replaces the process-wide hook and returns the previous one; nullptr puts
// SDL's own box back.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

} // namespace qm::platform
