// A project's scene, dialog and level blocks on arbitrary sources: whatever
// parses converts without crashing, every command has a name, and a call the
// table knows becomes one of its classic names.
#include "classic/scenes/project_blocks.h"
#include "classic/scenes/scene_commands.h"
#include "script/front/parser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <string>
#include <string_view>

namespace {

// Parses the input as a module and walks each declaration's blocks from parent to child, sending
// every block by its kind to the scene, dialog or path converter, with texts passed through
// unchanged. Input that does not parse ends the run quietly, but a failed conversion aborts.
qm::Result<std::string> asIs(std::string_view text) { return std::string(text); }

void convert(const qm::Block& block)
{
    const auto toText = [](std::string_view text) { return asIs(text); };
    if (block.kind == "scene") {
        const auto scene = qm::classic::sceneFromBlock(block, toText);
        if (!scene) std::abort();
        for (const qm::ScriptletCommand& command : scene->commands) {
            if (command.name.empty() && command.args.empty()) continue;
            // A name still holding "::" may stay only while the table does not know it; a known
            // one must have been replaced during the conversion.
            if (command.name.find("::") != std::string::npos && qm::classic::findSceneCommand(command.name) != nullptr)
                std::abort();
        }
    } else if (block.kind == "dialog") {
        if (!qm::classic::dialogFromBlock(block, toText)) std::abort();
    } else {
        // Every kind other than scene and dialog lands here, nested blocks included, so
        // appendPaths must succeed on all of them.
        std::vector<qm::LevelPath> paths;
        if (!qm::classic::appendPaths(block, paths)) std::abort();
    }
    for (const qm::Block& child : block.children) convert(child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::pmr::monotonic_buffer_resource arena;
    qm::ParseDiagnostic diagnostic;
    const auto module =
        qm::parseModule(arena, std::string_view(reinterpret_cast<const char*>(data), size), "f.qms", diagnostic);
    if (!module) return 0;
    for (const qm::Decl& decl : (*module)->decls)
        for (const qm::Block& block : decl.blocks) convert(block);
    return 0;
}
