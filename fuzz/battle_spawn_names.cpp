// Fighters spawned into a small battle World by names, "weapons" texts and
// tiles from the input: the name, a NUL, the weapons text, a NUL, then the
// tile's column and row (two little-endian i32), the side byte and the
// passive byte. The name is spawned on the tile; then a fighter whose
// "weapons" is the text (quotes and line ends taken out) on the same tile.
// Spawning may refuse or fail with any error but never crashes, leaks or
// reads out of bounds, and never hands the provider a name that climbs out.
#include "battle/spawn/fighter_spawn.h"
#include "byte_reader.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/world/world.h"
#include "fixtures/classic_writer.h"
#include "fixtures/memory_game_data.h"
#include "level/sim/world_layers.h"
#include "loaders/store/safe_path.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace qm;

std::string_view takeSection(std::string_view& input)
{
    const size_t split = std::min(input.find('\0'), input.size());
    const std::string_view out = input.substr(0, split);
    input.remove_prefix(std::min(split + 1, input.size()));
    return out;
}

std::string quotedSafely(std::string_view text)
{
    std::string out;
    for (const char c : text)
        if (c != '"' && c != '\\' && c != '\r' && c != '\n') out.push_back(c);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    log::setLevel(0);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view name = takeSection(input);
    const std::string_view weapons = takeSection(input);
    ByteReader reader{{reinterpret_cast<const uint8_t*>(input.data()), input.size()}};
    const auto x = reader.take<int32_t>();
    const auto y = reader.take<int32_t>();
    const auto side = static_cast<BattleSide>(reader.take<uint8_t>() & 3);
    const bool passive = (reader.take<uint8_t>() & 1) != 0;

    fixtures::MemoryLevel level;
    for (const fixtures::ClassScript& base : fixtures::baseClassScripts()) level.scripts.emplace(base.name, base.text);
    level.scripts.emplace("Fighter.s", "#inherit fighter\r\nint walk_range;\r\nint footprint_tiles;\r\n");
    level.entries = {"arena.lev"};
    level.scripts.emplace("arena.lev", "#inherit combatlevel\r\n");
    level.scripts.emplace("rat.ss", "  walk_range = 3;\r\n");
    level.scripts.emplace("a.wpn", "#inherit weapon\r\nstring owner;\r\nint place;\r\n");
    level.scripts.emplace("big.ftr", "function init() {\r\n  walk_range = 2;\r\n  footprint_tiles = 4;\r\n}\r\n"
                                     "#inherit fighter\r\nint walk_range;\r\nint footprint_tiles;\r\nstring weapons;\r\n");
    level.scripts.emplace("armed.ftr", "function init() {\r\n  walk_range = 2;\r\n  weapons = \"" + quotedSafely(weapons) +
                                           "\";\r\n}\r\n#inherit fighter\r\nint walk_range;\r\nstring weapons;\r\n");
    LevelGrid grid;
    grid.width = 6;
    grid.height = 6;
    grid.cells.assign(36, 0);
    grid.cells[14] = 1;
    grid.xSize = 10.0f;
    grid.ySize = 10.0f;
    level.geometry.grid = grid;

    rules::RulesState rules;
    fixtures::MemoryBuilder builder(level);
    WorldMaker maker;
    maker.rules = &rules;
    maker.builder = &builder;
    maker.layers = level::worldLayers();
    const Result<World*> made = world::create(maker, "arena", {});
    if (!made) return 0;
    World& world = **made;
    level.asked.clear();
    (void)battle::addFighterAt(world, name, x, y, side, passive);
    (void)battle::addFighterAt(world, "armed.ftr", x, y, side, passive);
    (void)battle::addFighterAt(world, "big.ftr", x, y, side, passive);
    for (const std::string& asked : level.asked)
        if (!isSafePath(asked) || asked.find('\\') != std::string::npos) std::abort();
    world::destroy(&world);
    return 0;
}
