// The project manifest "quillmoor.mod": finding its text in a project folder
// or package, and reading it as text slices or as a fixed-size summary.
#pragma once

#include "loaders/store/io.h"
#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class Package;

enum class ProjectFormat : uint8_t { Classic = 0, Qms = 1 };

// Slices into the manifest text; valid as long as the text is.
struct Manifest {
    std::string_view format;
    std::string_view engine;
    std::string_view id;
    std::string_view title;
    std::string_view base = "en";
    std::string_view language = "en";
    std::string_view game;
};

// The manifest as package lists and start-up checks keep it: no pointers
// into the text. The engine version packs the major number in the low 16 bits
// and the minor number in the high 16 bits.
struct ManifestSummary {
    text::FixedString<64> id;     // the first 64 bytes
    text::FixedString<128> title; // the first 128 bytes
    uint32_t engineVersion = uint32_t{1} << 16; // 0.1
    ProjectFormat format = ProjectFormat::Classic;
    bool baseIsRussian = false;
};

} // namespace qm

namespace qm::manifest {

inline constexpr std::string_view kFileName = "quillmoor.mod";
inline constexpr size_t kReadLimit = 65536;

// The newest manifest version this engine reads, packed: 0.1.
inline constexpr uint32_t kEngineVersion = uint32_t{1} << 16;

constexpr uint16_t versionMajor(uint32_t version) { return static_cast<uint16_t>(version & 0xFFFF); }
constexpr uint16_t versionMinor(uint32_t version) { return static_cast<uint16_t>(version >> 16); }

// Versions 0.0 and 0.1: every bit but bit 16 clear.
constexpr bool isReadable(uint32_t version) { return (version & ~kEngineVersion) == 0; }

// Whether the path names a package: it ends in ".qmp", ignoring ASCII case.
bool isPackagePath(std::string_view path);

// Where a package path points: the folder before its last "/" ("." when
// there is none, "/" for a file at the root) and the file name after it.
struct PackagePlace {
    std::string_view folder;
    std::string_view name;
};
PackagePlace splitPackagePath(std::string_view path);

// The text of an open package's entry named exactly "quillmoor.mod":
// BadPackage when it has none or it is shorter than the index says,
// StreamTooLong past 65,536 bytes, OutOfMemory, or the read's error.
Result<std::string> readFromPackage(const Package& package);

// The manifest text of a project folder or package, relative to the working
// folder. Every failure (no manifest, unreadable, over 65,536 bytes, a
// damaged package) gives an empty text.
std::string read(Io& io, std::string_view projectPath);

// Neither reader fails: malformed lines are skipped, unreadable values keep
// their defaults.
Manifest parse(std::string_view text);
ManifestSummary readSummary(std::string_view text);

} // namespace qm::manifest
