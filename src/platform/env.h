// The process environment and the few facts of the host the engine asks for:
// environment variables, the user data folder and the logical processor count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm::env {

// The variable's value when it is set (possibly empty).
std::optional<std::string_view> get(const char* name);
// Whether the variable is set at all, whatever its value.
bool present(const char* name);
// The value when it is set and not empty: an empty HOME, QUILLMOOR_SAVES or
// QUILLMOOR_MODS counts as unset, so nothing ever resolves to the root folder.
std::optional<std::string_view> nonEmpty(const char* name);

// The folder that holds the settings, saves and mods:
// $XDG_DATA_HOME/Quillmoor when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/Quillmoor. None without a usable variable, or when the
// folder path does not fit its 512-byte buffer.
std::optional<std::string> userDataFolder();

constexpr size_t kUserFolderCapacity = 512;

// Processors this process may run on (its affinity mask), at least 1.
unsigned logicalCpuCount();

} // namespace qm::env
