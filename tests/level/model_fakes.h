// A model source held in memory for the model cache's tests: model files and
// effect descriptions by name (ASCII case-insensitive, as the game's
// archives answer), with a record of the names asked as spelled.
#pragma once

#include "fixtures/model_writer.h"
#include "level/models/model_cache.h"
#include "platform/text.h"

#include <map>
#include <string>
#include <vector>

namespace qm::testing {

// Tests fill the two maps, hand source() to a cache and then read back what was asked. The cache
// reaches this object through a plain pointer, so it must stay in place and outlive the cache.
struct MemoryModels {
    std::map<std::string, fixtures::ModelFiles> models;
    std::map<std::string, std::string> descriptions;
    std::vector<std::string> asked;
    std::vector<std::string> askedDescriptions;
    int destroyed = 0;

    // A plain scan, because the maps order their keys with regard to case. Were both "Knight" and
    // "knight" entered, the first in key order would win.
    template <class T>
    static const T* find(const std::map<std::string, T>& entries, std::string_view name)
    {
        for (const auto& [key, value] : entries)
            if (text::equalsIgnoreCase(key, name)) return &value;
        return nullptr;
    }

    ModelAssetSource source()
    {
        ModelAssetSource out;
        out.context = this;
        out.load = [](void* context, std::string_view name) -> Result<Model> {
            auto& self = *static_cast<MemoryModels*>(context);
            // Recorded before the lookup, so names that end in NotFound are counted too.
            self.asked.emplace_back(name);
            const fixtures::ModelFiles* files = find(self.models, name);
            if (!files) return Error::NotFound;
            return model::decode(files->mesh, files->animations, files->boneFrames);
        };
        out.readDsc = [](void* context, std::string_view name) -> Result<DscFile> {
            auto& self = *static_cast<MemoryModels*>(context);
            self.askedDescriptions.emplace_back(name);
            const std::string* text = find(self.descriptions, name);
            if (!text) return Error::NotFound;
            DscFile file;
            file.bytes.assign(text->begin(), text->end());
            // Parsed from the file's own copy of the bytes, not from the text in the map.
            file.list = model::parseDsc(
                std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
            return file;
        };
        // Just counts; the test owns the object that the context points to.
        out.destroy = [](void* context) { ++static_cast<MemoryModels*>(context)->destroyed; };
        return out;
    }
};

// The decoded and prepared model of the files.
inline CachedModel preparedModel(const fixtures::ModelFiles& files)
{
    Result<Model> decoded = model::decode(files.mesh, files.animations, files.boneFrames);
    // A failure in either step gives an empty CachedModel instead of an error, so a broken fixture
    // shows up in the test's own expectations.
    if (!decoded) return {};
    Result<CachedModel> prepared = modelCache::prepare(std::move(decoded).value());
    return prepared ? std::move(prepared).value() : CachedModel{};
}

} // namespace qm::testing
