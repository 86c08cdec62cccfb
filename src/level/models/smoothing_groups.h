// Which vertices of a mesh share one position, so that their smooth normals
// are made as one: each vertex's group is the first vertex at exactly the
// same x, y and z (as floats compare: 0 and -0 meet, a NaN meets nothing).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qm::smoothing {

// A vertex as the model file carries it: x, y, z, u, v as float bits.
using VertexBits = std::array<uint32_t, 5>;

// One group per vertex, found through a hash of the exact position bits.
// Throws std::bad_alloc when memory runs out.
std::vector<uint32_t> groups(std::span<const VertexBits> vertices);

// The same groups by comparing each vertex with every earlier one: the plain
// definition, kept as the reference that the hashed form is proved against.
std::vector<uint32_t> groupsByScan(std::span<const VertexBits> vertices);

// For each group, the triangles whose face normals its smooth normal sums,
// in the order they are added: the triangles in order, a triangle once for
// each of its corners in the group. Group g's are
// triangles[starts[g]] .. triangles[starts[g + 1] − 1]; a vertex that is not
// its own group has none. A triangle with a corner not below the vertex
// count is in no list.
struct FaceLists {
    std::vector<uint32_t> starts;  // one per vertex, and one more
    std::vector<uint32_t> triangles;
};

// The face lists of a mesh's groups (one per vertex, each below the vertex
// count) and triangles. Throws std::bad_alloc when memory runs out.
FaceLists faceLists(std::span<const uint32_t> groups, std::span<const std::array<uint32_t, 3>> triangles);

} // namespace qm::smoothing
