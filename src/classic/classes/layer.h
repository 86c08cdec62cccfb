// The classic layer of one runtime: the parse cache of class script files and
// the runtime's classic seam (compiler, class lookup, name map), installed
// together. It lives in the runtime's classArena and goes with it.
#pragma once

#include "classic/classes/tree.h"
#include "platform/result.h"

#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <unordered_map>

namespace qm {
struct Runtime;
}

namespace qm::classic {

class SharedFiles;

// The longest class script text read from anywhere (an archive entry, a mods
// folder's loose file, a generated source): a longer one is StreamTooLong.
inline constexpr uint64_t kClassTextLimit = 1024 * 1024;

struct Layer {
    explicit Layer(Runtime& owner);

    Runtime& runtime;
    // Parses kept across the Worlds of a game, asked before a file is parsed; none: each file is parsed here.
    SharedFiles* shared = nullptr;
    // Parsed files by their lower-cased name; failures are never kept.
    std::pmr::unordered_map<std::string_view, const File*> files;
    // Classes being built, each inside the build of the class that inherits it.
    uint32_t buildsUnderway = 0;
};

// The text lower-cased (ASCII) into a new copy in `arena`.
Result<std::string_view> lowerCopy(std::pmr::memory_resource& arena, std::string_view text);

// Makes the runtime's classic layer and installs its seam; the runtime's
// nameResolver is the source provider of class script files.
Result<Layer*> install(Runtime& runtime);

// The layer install() made for the runtime.
Layer& layerOf(const Runtime& runtime);

struct ParsedFile {
    const File* file = nullptr;
    std::string_view key;  // the file name lower-cased, in classArena
};

// The parse of a class script file, shared by every request that names it in
// any ASCII case; the first request's spelling is what the source provider
// is asked for. Errors: ScriptNotFound when the provider has no text for the
// name or the name is no safe relative path (the provider is then not
// asked); StreamTooLong for a text over kClassTextLimit (the provider's or
// the text's own), with the runtime's loadError message saying so; ParseError or a lexer error with the runtime's loadError filled
// (its file empty; the caller names it); OutOfMemory.
Result<ParsedFile> parseFile(Layer& layer, std::string_view name);

} // namespace qm::classic
