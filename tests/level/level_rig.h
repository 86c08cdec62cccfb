// A level on disk for the loading tests: the scene level's archives in a data
// folder, a World whose provider reads its background and geometry from
// them, an I/O that counts open files, a stand-in mixer and a stand-in layer
// pass, each able to fail on request.
#pragma once

#include "core/world_harness.h"
#include "fixtures/scene_data.h"
#include "fixtures/scene_level.h"
#include "level/play/level_audio.h"
#include "level/play/level_load.h"
#include "level/models/model_cache.h"
#include "level/play/view_seams.h"
#include "loaders/recording_io.h"
#include "loaders/store_folder.h"
#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace qm::testing {

// The mixer's voice list and the music the sound source stores, as the
// level's audio context sees them.
class FakeAudio final : public audio::Mixer, public audio::SoundCache {
public:
    std::set<std::string> stored;    // music names whose file exists
    std::set<std::string> loadable;  // music names the cache loads
    std::vector<uint32_t> voices;
    std::vector<std::string> played;  // the music of each voice started
    std::vector<std::string> asked;   // every size probe, as asked
    uint32_t nextVoice = 100;
    Error playError = Error::None;

    level::AudioContext context() { return level::AudioContext{this, this, {}, true}; }

    const audio::Sound* get(audio::SoundCollection, std::string_view name, std::string_view) override
    {
        if (!loadable.contains(std::string(name))) return nullptr;
        return &clips_[std::string(name)];
    }
    std::optional<uint32_t> size(audio::SoundCollection, std::string_view name) override
    {
        asked.emplace_back(name);
        std::string bare(name);
        if (bare.ends_with(".mp3")) bare.resize(bare.size() - 4);
        if (!stored.contains(bare)) return std::nullopt;
        return 100u;
    }

    void mix(std::span<float>) override {}
    Result<uint32_t> play(audio::VoiceGroup, const audio::Sound& sound, bool, float, float) override
    {
        if (playError != Error::None) return playError;
        voices.push_back(nextVoice);
        for (const auto& [name, clip] : clips_)
            if (&clip == &sound) played.push_back(name);
        return nextVoice++;
    }
    bool hasVoice(uint32_t id) const override { return std::find(voices.begin(), voices.end(), id) != voices.end(); }
    audio::Voice* findVoice(uint32_t) override { return nullptr; }
    uint32_t groupVoiceCount(audio::VoiceGroup) const override { return 0; }
    void removeVoice(uint32_t id) override
    {
        const auto found = std::find(voices.begin(), voices.end(), id);
        if (found == voices.end()) return;
        *found = voices.back();
        voices.pop_back();
    }
    void removeGroup(audio::VoiceGroup) override {}
    float& groupVolume(audio::VoiceGroup) override { return volume_; }

private:
    std::map<std::string, audio::Sound> clips_;
    float volume_ = 1.0f;
};

// Makes one texture in the play state's layer, then answers `failure`.
class FakeLayerPass final : public level::LayerPass {
public:
    struct Made final : level::LayerResources {
        std::optional<platform::Texture> texture;
    };
    Error failure = Error::None;
    bool outOfMemory = false;  // throws as an allocation would, after making its texture
    int calls = 0;

    Status createTextures(level::PlayState& state, uint32_t scale, uint32_t width, uint32_t height) override
    {
        ++calls;
        auto made = std::make_unique<Made>();
        if (auto texture = platform::Texture::create(*state.renderer, platform::TextureFormat::Rgba,
                                                     platform::TextureAccess::Streaming, 64, 48))
            made->texture.emplace(std::move(texture).value());
        state.layer = std::move(made);
        if (outOfMemory) throw std::bad_alloc();
        if (failure != Error::None) return failure;
        state.layerScale = scale;
        state.layerWidth = width;
        state.layerHeight = height;
        return success();
    }
    Status render(level::PlayState&, platform::Renderer&, platform::FPoint) override { return success(); }
};

class LevelRig : public RendererTest {
public:
    static constexpr std::string_view kLevel = "L01";

    StoreFolder folder;
    RecordingIo io;
    WorldHarness harness;
    World& world = harness.world;
    FakeAudio audio;
    level::AudioContext audioContext = audio.context();
    FakeLayerPass layerPass;
    ModelCache models;
    DirHandle dat;
    std::unique_ptr<fixtures::SceneData> provider;

    // More archive entries for a test, written with the scene level.
    fixtures::SampleArchives archives;

protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        fixtures::addSceneLevel(archives, kLevel);
        // A picture kind the loader has no decoder for, and a damaged one.
        archives["L01/sprite.dat"].push_back({"background\\L01.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}});
        writeLevel();
    }

public:
    void writeLevel()
    {
        folder.folder("dat");
        ASSERT_TRUE(fixtures::writeArchives(folder.file("dat"), archives).ok());
        dat = folder.dir("dat");
        world.levelName = kLevel;
        provider = std::make_unique<fixtures::SceneData>(dat, std::string(kLevel));
        world.provider = provider.get();
        Result<GeometryRead> geometry = provider->readLevelGeometry();
        ASSERT_TRUE(geometry.ok());
        world.geometry = std::move(geometry->geometry);
        io.clear();
    }

    level::LevelSources sources(bool withAudio = true, bool withModels = false)
    {
        level::LevelSources made;
        made.io = &io;
        made.renderer = &renderer();
        made.dataFolder = dat;
        made.audio = withAudio ? &audioContext : nullptr;
        made.models = withModels ? &models : nullptr;
        made.layerPass = &layerPass;
        return made;
    }

    // The level's music is stored under its name.
    void storeLevelMusic()
    {
        audio.stored.insert(std::string(kLevel));
        audio.loadable.insert(std::string(kLevel));
    }
};

} // namespace qm::testing
