// The owner's data file of the installed classic game, "classic-data.txt":
// lines of a kind word and its fields, read by several readers, each of
// which takes its own kinds and passes over the others' (a kind no reader
// knows is a bad line).
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace qm::classicData {

inline constexpr std::string_view kFileName = "classic-data.txt";

// Every kind a reader of the file takes: the dialog quirks' speakers and
// skip rules, the tunables file's key constants, the classic battle
// class names (one a line, in number order) and the models every mesh of
// which casts a shadow (one a line).
inline constexpr std::array<std::string_view, 5> kKinds = {"speaker", "dialog-skip", "adjust-key", "battle-class",
                                                           "shadow-model"};

constexpr bool isKnownKind(std::string_view kind)
{
    return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

} // namespace qm::classicData
