// The console's command names: 52 commands, each with its code (its place in
// the declaration order) and the group whose handler runs it. The names are
// kept sorted by length with an index of the first name of each length, so a
// lookup compares only names of the typed word's length.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm::console {

enum class Group : uint8_t { Help, BuiltIn, Battle, Hero, World };

enum class Command : uint8_t {
    Help, Clear, Close, Fighters, Put, Spawn, Plan, Medicine, Give, Godmode,
    Levelup, Exp, Popups, Heal, Ammo, Win, Lose, Map, Whereami, Level,
    Launch, Hitfx, Morph, Fxstate, Explode, Wait, Push, Targets, Tile, Skipscene,
    Skip, Aim, Attack, Endturn, Auto, Skills, Call, Scene, Playscene, Click,
    Hero, Defend, Get, Set, Items, Equip, Pick, State, Fire, Gas,
    Where, Immunities,
};

inline constexpr size_t kCommandCount = 52;

struct CommandName {
    std::string_view name;
    Command code;
    Group group;
};

namespace detail {

using enum Command;
using G = Group;

inline constexpr std::array<CommandName, kCommandCount> kCommands{{
    {"put", Put, G::Battle}, {"exp", Exp, G::Hero}, {"win", Win, G::Battle}, {"map", Map, G::World},
    {"aim", Aim, G::Battle}, {"get", Get, G::World}, {"set", Set, G::World}, {"gas", Gas, G::Battle},
    {"help", Help, G::Help}, {"plan", Plan, G::Battle}, {"give", Give, G::Hero}, {"heal", Heal, G::Hero},
    {"ammo", Ammo, G::Hero}, {"lose", Lose, G::Battle}, {"wait", Wait, G::World}, {"push", Push, G::Battle},
    {"tile", Tile, G::Battle}, {"skip", Skip, G::World}, {"auto", Auto, G::Battle}, {"call", Call, G::World},
    {"hero", Hero, G::Hero}, {"pick", Pick, G::Hero}, {"fire", Fire, G::Battle},
    {"clear", Clear, G::BuiltIn}, {"close", Close, G::BuiltIn}, {"spawn", Spawn, G::Battle},
    {"level", Level, G::World}, {"hitfx", Hitfx, G::Battle}, {"morph", Morph, G::World},
    {"scene", Scene, G::World}, {"click", Click, G::World}, {"items", Items, G::Hero}, {"equip", Equip, G::Hero},
    {"state", State, G::Battle}, {"where", Where, G::World},
    {"popups", Popups, G::Battle}, {"launch", Launch, G::Battle}, {"attack", Attack, G::Battle},
    {"skills", Skills, G::Hero}, {"defend", Defend, G::Battle},
    {"godmode", Godmode, G::Hero}, {"levelup", Levelup, G::Hero}, {"fxstate", Fxstate, G::World},
    {"explode", Explode, G::Battle}, {"targets", Targets, G::Battle}, {"endturn", Endturn, G::Battle},
    {"fighters", Fighters, G::Battle}, {"medicine", Medicine, G::Battle}, {"whereami", Whereami, G::World},
    {"skipscene", Skipscene, G::World}, {"playscene", Playscene, G::World},
    {"immunities", Immunities, G::World},
}};

inline constexpr size_t kShortestName = 3;
inline constexpr size_t kLongestName = 10;

// The position of the first name of each length from 3 to 10, and the end.
constexpr std::array<uint8_t, kLongestName - kShortestName + 2> lengthIndex()
{
    std::array<uint8_t, kLongestName - kShortestName + 2> index{};
    size_t position = 0;
    for (size_t length = kShortestName; length <= kLongestName + 1; ++length) {
        index[length - kShortestName] = static_cast<uint8_t>(position);
        while (position < kCommands.size() && kCommands[position].name.size() == length) ++position;
    }
    return index;
}

inline constexpr auto kCommandStarts = lengthIndex();

constexpr bool tableHolds()
{
    std::array<bool, kCommandCount> seen{};
    for (size_t i = 0; i < kCommands.size(); ++i) {
        const std::string_view name = kCommands[i].name;
        if (name.size() < kShortestName || name.size() > kLongestName) return false;
        if (i > 0 && kCommands[i - 1].name.size() > name.size()) return false;
        for (const char c : name)
            if (c < 'a' || c > 'z') return false;
        const auto code = static_cast<size_t>(kCommands[i].code);
        if (code >= kCommandCount || seen[code]) return false;
        seen[code] = true;
        for (size_t j = 0; j < i; ++j)
            if (kCommands[j].name == name) return false;
    }
    return kCommandStarts.back() == kCommands.size();
}
static_assert(tableHolds(), "command names: lower case, 3 to 10 letters, sorted by length, each code once");

} // namespace detail

inline constexpr std::span<const CommandName> commandNames() { return detail::kCommands; }

// The command the word names: ASCII case is ignored for words of up to 16
// characters; only words of 3 to 10 characters can name one.
std::optional<CommandName> findCommand(std::string_view word);

} // namespace qm::console
