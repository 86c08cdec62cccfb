// The per-runtime parse cache of class script files.
#include "classic/classes/layer.h"
#include "classic/classes/parser.h"
#include "classic/classes/shared_files.h"
#include "loaders/store/safe_path.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/runtime/runtime.h"

#include <new>

namespace qm::classic {

Result<std::string_view> lowerCopy(std::pmr::memory_resource& arena, std::string_view text)
{
    QM_TRY_ASSIGN(char* const storage, arena::allocateArray<char>(arena, text.size()));
    for (size_t i = 0; i < text.size(); ++i) storage[i] = text::asciiLower(text[i]);
    return std::string_view(storage, text.size());
}

Layer::Layer(Runtime& owner) : runtime(owner), files(&owner.classArena) {}

Layer& layerOf(const Runtime& runtime) { return *static_cast<Layer*>(runtime.classicCompiler.context); }

namespace {

constexpr std::string_view kTooLongMessage = "class text over 1048576 bytes";

// The kept parse of the very same text, else a new one (kept when the layer
// shares its parses).
Result<const File*> parse(Layer& layer, std::string_view lowered, std::string_view text)
{
    Runtime& runtime = layer.runtime;
    if (!layer.shared) return parseText(runtime.classArena, text, runtime.loadError);
    if (const File* const kept = layer.shared->find(lowered, text)) return kept;
    return layer.shared->parse(lowered, text, runtime.loadError);
}

} // namespace

Result<ParsedFile> parseFile(Layer& layer, std::string_view name)
{
    Runtime& runtime = layer.runtime;
    // Names come from class files and level data: only a safe relative path
    // reaches the source provider, and a refused one is simply missing.
    if (!isSafePath(name)) return Error::ScriptNotFound;
    std::string lowered;
    try {
        lowered = text::toLower(name);
        if (const auto found = layer.files.find(lowered); found != layer.files.end())
            return ParsedFile{found->second, found->first};
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    if (!runtime.nameResolver.resolve) return Error::ScriptNotFound;
    runtime.nameResolver.failure = Error::None;
    const std::string_view text = runtime.nameResolver.resolve(runtime.nameResolver.context, name);
    const Error refused = text.size() > kClassTextLimit ? Error::StreamTooLong : runtime.nameResolver.failure;
    if (refused == Error::StreamTooLong) runtime.loadError.message = kTooLongMessage;
    if (refused == Error::OutOfMemory || refused == Error::StreamTooLong) return refused;
    if (text.empty()) return Error::ScriptNotFound;
    QM_TRY_ASSIGN(const File* const file, parse(layer, lowered, cutAtNul(text)));
    QM_TRY_ASSIGN(const std::string_view key, lowerCopy(runtime.classArena, lowered));
    QM_TRY(catchOutOfMemory([&] {
        layer.files.emplace(key, file);
        return success();
    }));
    return ParsedFile{file, key};
}

} // namespace qm::classic
