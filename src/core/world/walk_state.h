// The World's walk bookkeeping: the objects the world tick visits and the
// level's walk lines. The world simulation steps them.
#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm {

struct Object;

struct TickLists {
    explicit TickLists(std::pmr::memory_resource& allocator) : objects(&allocator) {}

    std::pmr::vector<Object*> objects;
    uint64_t word = 0;
};

// A walk line of the level in 8-pixel cells: a start, its points, an end.
struct WalkLine {
    std::array<int32_t, 2> start{};
    std::array<int32_t, 2> end{};
    std::pmr::vector<std::array<int32_t, 2>> points;
};

// The path node event whose hooks run: set only while they run, so the
// path-walker natives know their actor.
struct NodeEventRecord {
    Object* actor = nullptr;
    uint16_t link = 0;
    uint16_t trackPoint = 0;
    uint8_t forward = 0;
    uint8_t further = 0;
    uint8_t active = 0;
};

// One change of an area's walkability, in the order made, kept so that a
// save lays it back; the area name in the World's string arena.
struct AreaWalkChange {
    std::string_view area;
    int32_t grid = 0;
    uint8_t walkable = 0;
};

struct WalkState {
    explicit WalkState(std::pmr::memory_resource& allocator)
        : lines(&allocator), searchCells(&allocator), areaChanges(&allocator)
    {
    }

    std::pmr::vector<WalkLine> lines;
    // The path search's open and closed cell maps, one node index a cell
    // each (all bits set: none), kept between searches.
    std::pmr::vector<uint32_t> searchCells;
    NodeEventRecord currentNodeEvent;
    std::pmr::vector<AreaWalkChange> areaChanges;
};

} // namespace qm
