// The settings file's text: reading key lines into a Settings, telling whether
// every key is there, and writing the commented template.
#pragma once

#include "app/config/settings.h"
#include "platform/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm::settings {

// "1", "on", "true" and "0", "off", "false", the words in any letter case.
std::optional<bool> parseBool(std::string_view text);

// Applies every valid key line of the text to the settings; invalid values
// and unknown keys leave the fields as they were.
void parseText(std::string_view text, Settings& settings);

// Whether every one of the keys has a line, valid or not.
bool isComplete(std::string_view text);

// The whole file text; NoSpaceLeft past 8 KiB.
Result<std::string> formatText(const Settings& settings);

} // namespace qm::settings
