// The viewer's one line of status text about what it shows.
#pragma once

#include "platform/error.h"
#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::viewer {

inline constexpr size_t kStatusCapacity = 255;

struct StatusFacts {
    uint64_t entry = 0; // counted from 1
    uint64_t entries = 0;
    std::string_view name;
    uint64_t frame = 0; // counted from 1
    uint64_t frames = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool playing = false;
};

// NoSpaceLeft when the text passes 255 bytes.
Result<std::string> statusLine(const StatusFacts& facts);
Result<std::string> errorLine(uint64_t entry, uint64_t entries, std::string_view name, Error error);
std::string_view noImagesText();

// A line built by `format` around a name, at most `capacity` bytes (at most
// the buffer's 255). When the whole name does not fit, the name loses its
// front to "..." so that the line ends with the name's tail; errors of
// `format` pass through.
template <typename Format>
Result<std::string> lineWithName(std::string_view name, size_t capacity, Format&& format);

// The name cut from the front behind "..." for a line of `otherBytes` more
// and at most `capacity` bytes.
std::string nameFitting(std::string_view name, size_t otherBytes, size_t capacity);

template <typename Format>
Result<std::string> lineWithName(std::string_view name, size_t capacity, Format&& format)
{
    QM_TRY_ASSIGN(const std::string bare, format(std::string_view()));
    return format(nameFitting(name, bare.size(), capacity));
}

} // namespace qm::viewer
