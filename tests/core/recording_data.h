// A level's data provider for the world model's tests: it serves scripts and
// loose files from maps, names a level block, records every name it is asked
// for and counts its releases; its builder records the levels it is asked for.
#pragma once

#include "loaders/game_data.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// What the providers of one test share, outliving each provider.
struct DataLog {
    std::vector<std::string> asked;  // "script <name>", "loose <name>", "level <name>"
    int released = 0;
};

class RecordingData final : public GameData {
public:
    explicit RecordingData(DataLog& log) : log_(log) {}
    ~RecordingData() override { ++log_.released; }

    std::map<std::string, std::string, std::less<>> scripts;  // the archive's
    std::map<std::string, std::string, std::less<>> loose;    // the mods folders'
    Error scriptError = Error::None;
    std::string blockKey;

    std::string_view levelBlockKey() const override { return blockKey; }
    Result<std::optional<std::vector<uint8_t>>> readScript(std::string_view name) override
    {
        log_.asked.push_back("script " + std::string(name));
        if (scriptError != Error::None) return scriptError;
        return bytesOf(scripts, name);
    }
    std::optional<std::vector<uint8_t>> findOverride(std::string_view name) override
    {
        log_.asked.push_back("loose " + std::string(name));
        return bytesOf(loose, name);
    }
    uint32_t spriteFrameCount(std::string_view) override { return 0; }
    std::optional<BackgroundSize> readBackgroundImage() override { return std::nullopt; }
    Result<GeometryRead> readLevelGeometry() override { return GeometryRead{}; }
    bool hasVoice(std::string_view) override { return false; }
    Result<ScriptletFile> readScriptlets(std::string_view) override { return Error::NotFound; }
    Result<std::vector<DialogLine>> readDialog(std::string_view, uint8_t) override { return Error::NotFound; }
    Result<LevelBackground> readBackground() override { return Error::NotFound; }

private:
    static std::optional<std::vector<uint8_t>> bytesOf(const std::map<std::string, std::string, std::less<>>& files,
                                                       std::string_view name)
    {
        const auto found = files.find(name);
        if (found == files.end()) return std::nullopt;
        return std::vector<uint8_t>(found->second.begin(), found->second.end());
    }

    DataLog& log_;
};

// Makes a RecordingData for every level but those it is told to refuse.
class RecordingBuilder final : public GameDataBuilder {
public:
    explicit RecordingBuilder(DataLog& log) : log_(log) {}

    Error refusal = Error::None;  // every level fails with it when set

    Result<std::unique_ptr<GameData>> create(std::string_view level) override
    {
        log_.asked.push_back("level " + std::string(level));
        if (refusal != Error::None) return refusal;
        return std::unique_ptr<GameData>(std::make_unique<RecordingData>(log_));
    }

private:
    DataLog& log_;
};

} // namespace qm::testing
