// The battle grid's lines: the list of the sides of the free cells reached
// from the grid's corner, and their reveal, which raises each side's level
// from 0 to 16 while showing and lowers it while hiding. The reveal state
// and speed belong to the process and survive level changes.
#pragma once

#include "level/play/view_records.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qm::view::gridReveal {

enum class Mode : uint8_t { Hidden = 0, Showing = 1, Hiding = 2 };

struct Reveal {
    Mode mode = Mode::Hidden;
    int32_t speed = 0;
};

// The process-wide reveal the view draws with.
Reveal& current();
// The application's copy of the mode (0..2, larger values are 2), set at
// start-up from the tunable "grid_mode". The speed is left as it is.
void setMode(uint8_t mode);
// The grid key: speed 0, and hiding when it was showing, else showing.
void toggle();

// The sides of the free cells (walk-block bit 0 clear) reached breadth-first
// from the free cell nearest to (0, 0), each once, all at level 0; empty
// without a free cell near enough. `cells` holds columns × rows bytes.
std::vector<level::GridEdge> buildEdges(std::span<const uint8_t> cells, uint32_t columns, uint32_t rows);

// Rebuilds the list when the cell map differs from the one it was built for
// (then it counts from `tick`), and advances the reveal by the ticks since
// the last advance, at most 200 steps. Errors: OutOfMemory.
Status update(Reveal& reveal, level::GridEdges& edges, std::span<const uint8_t> cells, uint32_t columns,
              uint32_t rows, uint64_t tick);

// `steps` reveal steps over the list.
void advance(Reveal& reveal, std::span<level::GridEdge> edges, uint64_t steps);

} // namespace qm::view::gridReveal
