/*
 * Builds the two help pages from constant tables and appends them to the caller's string, leaving
 * what is already there. appendEntry lays out one row so that its description starts at column 30,
 * or behind a longer entry after a set number of blanks. That layout is a contract with
 * line_cut.h, which finds the two columns again from the blanks alone when it wraps a long line.
 */
#include "console/help_text.h"

#include <array>
#include <string_view>

namespace qm::console {
namespace {

// An entry and its description; entries of 30 characters or more say how
// many blanks stand between them.
struct HelpEntry {
    // Empty for a row that carries on the description above it. Such a line begins with blanks, so
    // line_cut.h takes it for plain text and cuts it at 78: its description has room for 48
    // characters.
    std::string_view entry;
    std::string_view description;
    // Read only for entries of 30 characters or more, which need at least 2: textColumn finds
    // their description by the first pair of blanks. With 0 the entry and its description would
    // run together.
    size_t blanks = 0;
};

// The size has to follow the rows. One row too many does not compile, and one too few leaves an
// empty entry at the end that prints as 30 blanks.
constexpr std::array<HelpEntry, 50> kPageOne{{
    {"help", "this list"},
    {"give <class.s> [count] [hero]", "new item from common\\classes (cw_* = weapon)"},
    {"godmode", "heroes take no damage (toggle)"},
    {"levelup [hero] [n]", "raise level by n (+5 points per level)"},
    {"exp [hero] [n]", "set experience (default: level threshold, next hit levels up)"},
    {"popups", "battle popups: text, delay, phase, alpha"},
    {"heal [hero]", "full health (all heroes by default)"},
    {"ammo [n] [min]", "+n (30) rounds to every hero ammo stack; `min`: at least n"},
    {"win / lose", "end the battle"},
    {"level <name>", "go to a location"},
    {"auto", "battle: heroes play by AI (toggle)"},
    {"skip", "skip the current scene line (Space)"},
    {"skipscene", "skip the whole scene (Esc), unless NO_SKIP"},
    {"tile x y", "battle: click a tile (select, walk; attack with `aim`)"},
    {"targets", "battle: aim tiles of the selected hero"},
    {"explode <barrel>", "battle: blow up a barrel (chain, 8 neighbours)"},
    {"push x y", "battle: selected hero pushes the obstacle at a tile"},
    {"wait <ticks>", "run world ticks (console scripts in --shot)"},
    {"launch <weaponID> x y", "battle: projectile from the selected hero to a tile"},
    {"hitfx <weaponID> x y", "battle: hit effects of a weapon at a tile (no damage)"},
    {"skills [hero]", "weapon skills: weapon classic_id, level, uses"},
    {"call <obj> <func> [args...]", "call a script function (args: numbers or strings)"},
    {"scene <name>", "play a cutscene (common\\scriptlets\\<name>.scr)"},
    {"playscene <name>", "the level's own start scene dropped, then <name> (debugging a scene)"},
    {"hero <name>", "select a hero"},
    {"click <x> <y>", "click the background point like the player (walk, areas)"},
    {"get <object> <var>", "script variable"},
    {"set <object> <var> <value>", "set a script variable"},
    {"items [hero]", "hero's items"},
    {"equip <item>", "put on / take in hand (also in battle)"},
    {"fire <x> <y> [turns]", "set fire on a battle tile (3)"},
    {"gas <x> <y> [turns]", "set gas on a battle tile (1)"},
    {"where <object>", "tile, background position, state, animation, pickable"},
    {"immunities", "reveal all monster immunities"},
    {"fighters", "battle fighters: tile, bg, classic_id, hp"},
    {"medicine <item> <hero>", "selected hero gives a medicine (battle: moved next to it)"},
    {"put <fighter> x y", "battle: move a fighter to a free tile"},
    {"spawn <file.ftr> x y", "battle: place an own fighter (mods)"},
    {"plan <fighter>", "battle: what the AI would do (weapon, aim, score, path)"},
    {"map / whereami", "current location, battle, scene, hero position"},
    {"endturn", "battle: end the turn (as E)"},
    {"aim", "battle: aim mode (right button, toggle)"},
    {"defend [hero]", "battle: defend (X)"},
    {"pick <item>", "in hand and Use/Heal mode, as the quick list"},
    {"state <fighter> sleep|freeze|gas|burn", "battle: apply a state as a hit", 3},
    {"attack <hero> <weapon> [target]", "battle: attack as in a turn (weapon: object or class.s,", 2},
    {"", "given if missing; hero moved to a tile in range)"},
    {"morph <obj> <class> <mesh>", "actor morph (ACTOR_MORPH)"},
    {"fxstate <obj> shock|appear|vanish|alpha N", "actor effect state", 3},
    {"clear / close", "clear / close the console (PgUp/PgDn, wheel - scroll)"},
}};

constexpr std::array<HelpEntry, 9> kPageTwo{{
    {"show [layer] / hide <layer>", "debug layers (no arg - list): walk walk2 cells"},
    {"", "areas objects hud depth shadows"},
    {"impulse", "ABA_Impulse to all doors and active animations"},
    {"placeheroes", "put the party at the camera centre"},
    {"fast [n]", "world speed x n (toggle 1/8)"},
    {"scale <percent>", "model scale tweak (100)"},
    {"back", "go back to the previous location"},
    {"mute / pause", "sound on/off, world pause"},
    {"shadowstat", "shadow pixels of the last frame, cut by background depth"},
}};

constexpr std::string_view kKeysLine = "keys: Up/Down history, Shift+Up/Down, PgUp/PgDn, wheel - scroll, Home/End";
// The same column as in line_cut.h; the two have to change together.
constexpr size_t kColumn = 30;

void appendEntry(std::string& out, const HelpEntry& entry)
{
    out += entry.entry;
    // An entry of 29 characters, as `give` has with its arguments, gets a single blank, and
    // textColumn has a test of its own for that case. The `attack` entry has 31, so its own 2
    // blanks put the description at column 33.
    out.append(entry.entry.size() < kColumn ? kColumn - entry.entry.size() : entry.blanks, ' ');
    out += entry.description;
}

} // namespace

void appendHelp(std::string& out)
{
    for (size_t i = 0; i < kPageOne.size(); ++i) {
        // The line feed stands between rows only, so page 1 ends without one and the feed that
        // opens appendHelpMore can close its last line.
        if (i > 0) out += '\n';
        appendEntry(out, kPageOne[i]);
    }
}

void appendHelpMore(std::string& out)
{
    out += '\n';
    for (const HelpEntry& entry : kPageTwo) {
        appendEntry(out, entry);
        out += '\n';
    }
    out += kKeysLine;
    out += '\n';
}

} // namespace qm::console
