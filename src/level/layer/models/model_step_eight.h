// The model step's vertex passes eight at a time on processors with AVX2
// (when `eightLanes()` says so): a mesh's face normals and the pass that
// places, projects and lights its vertices, with the four-lane forms'
// operations lane by lane, so the same values. Inside this module only.
#pragma once

#include "level/layer/models/model_lighting.h"
#include "level/models/model_frames.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::layer::eight {

using modelFrames::Position;

// The face normals of the first whole eights of triangles, each as x, y, z
// and z again (the corners of a triangle not below the vertex count read as
// vertex 0). Returns how many it did (0 without AVX2).
size_t faceNormals(std::span<const Position> positions, std::span<const std::array<uint32_t, 3>> triangles,
                   std::span<lanes::Float4> normals);

// How a mesh's vertices are placed into the world (the model space's
// rotation and offset, the draw's scale, yaw and place), projected with the
// target's scroll and scale, and lit.
struct VertexPass {
    const std::array<float, 9>* rotation = nullptr;  // row-major
    Vector3 offset{};
    float k = 0.0f;
    float cosYaw = 0.0f;
    float sinYaw = 0.0f;
    float lift = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float baseZ = 0.0f;
    const Camera* camera = nullptr;
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    float scale = 1.0f;
    LightSet lights;
};

// The first whole eights of `count` vertices (sixteen at a time where the
// processor has AVX-512): each vertex's position and its group's normal sum
// placed, projected into `screen` and lit into `colours`, the picture bounds
// {min x, min y, max x, max y} widened by each in vertex order. Returns how
// many it did (0 without AVX2, or at a scale below 1).
size_t placeVertices(const VertexPass& pass, const Position* positions, const Vector3* sums, size_t count,
                     ScreenVertex* screen, VertexColour* colours, float (&bounds)[4]);

} // namespace qm::layer::eight
