// The built-in table of classic scene commands: each command's classic name
// (what the scene executor recognises), the engine name a project's scene
// block calls it by, and the letters that say how each argument converts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::classic {

// High byte 1: the row holds a fixed bool (several rows share the engine
// name); low byte: that bool.
inline constexpr uint16_t kNoFixed = 0;
inline constexpr uint16_t kFixedFalse = 0x100;
inline constexpr uint16_t kFixedTrue = 0x101;

struct SceneCommandRow {
    std::string_view classicName;
    std::string_view engineName;
    std::string_view signature;  // one letter per argument of the classic command
    uint16_t fixed = kNoFixed;

    constexpr bool hasFixed() const { return (fixed >> 8) == 1; }
    constexpr bool fixedValue() const { return (fixed & 0xFF) != 0; }
};

inline constexpr size_t kSceneCommandCount = 67;

// What the executor puts in place of the selected hero and the hero who acted last.
inline constexpr std::string_view kHeroSelected = "#HERO_SELECTED";
inline constexpr std::string_view kLastActionHero = "#LAST_ACTION_HERO";

// clang-format off
inline constexpr std::array<SceneCommandRow, kSceneCommandCount> kSceneCommands = {{
    {"PLACEHEROES", "hero::PlaceAll", "ni"},
    {"WALKTO", "actor::WalkTo", "ap"},
    {"PLACE", "actor::Place", "api"},
    {"NO_SKIP", "scene::NoSkip", ""},
    {"ACTOR_MORPH", "actor::Morph", "annn"},
    {"EARTHQUAKE", "camera::Shake", "T"},
    {"MP3_PLAY", "music::Play", "n"},
    {"MP3_FADE", "music::Fade", ""},
    {"GUI_DISABLE", "gui::Input", "", kFixedFalse},
    {"GUI_CREDITS", "gui::Credits", ""},
    {"GUI_MENU", "gui::Menu", ""},
    {"GUI_ENABLE", "gui::Input", "", kFixedTrue},
    {"GUI_CUTSCENE", "gui::Cutscene", "", kFixedTrue},
    {"GUI_ENDDEMO", "gui::EndDemo", ""},
    {"GUI_GAMEOVER", "gui::GameOver", ""},
    {"GUI_NORMAL", "gui::Cutscene", "", kFixedFalse},
    {"ACTORSETSTATE", "actor::SetState", "aS"},
    {"PLAYAVI", "video::Play", "niib"},
    {"WAITFORACTOR", "actor::Wait", "a"},
    {"FX_WEAPON", "fx::Weapon", "ai"},
    {"VOLTAGE", "fx::Voltage", "a"},
    {"ROCKET", "fx::Rocket", "afffw"},
    {"ATTACK", "actor::Attack", "a"},
    {"USEANIMATION", "actor::UseAnimation", "an"},
    {"FAST_ANIMATION", "actor::FastAnimation", "an"},
    {"ANIMATION", "actor::Animation", "anib"},
    {"SYSTEMANIMATION", "actor::SystemAnimation", "an"},
    {"GO_RUNFUN", "object::Call", "on"},
    {"SIGNATURE_ON", "scene::Signature", "i"},
    {"SIGNATURE_OFF", "scene::SignatureOff", ""},
    {"IMPULSEOBJECT", "object::Impulse", "oi"},
    {"ABA_MOVE", "anim::Move", "offf"},
    {"ABA_POS", "anim::Position", "oii"},
    {"ABA_STATE", "anim::State", "oi"},
    {"WAITFORANIMATION", "anim::Wait", "o"},
    {"DELAY", "scene::Wait", "T"},
    {"LOADLEVEL", "level::Load", "l"},
    {"PREVLEVEL", "level::Back", ""},
    {"DIALOG_INIT", "dialog::Open", "_d__"},
    {"DIALOG_DISPLAY", "dialog::Say", "L"},
    {"DIALOG_SHOW", "dialog::Show", "L"},
    {"PANORAMA_OFF", "camera::Panorama", "", kFixedFalse},
    {"PANORAMA_ON", "camera::Panorama", "", kFixedTrue},
    {"AUTOCAMERA_ON", "camera::Auto", "", kFixedTrue},
    {"AUTOCAMERA_OFF", "camera::Auto", "", kFixedFalse},
    {"DISABLEOBJECT", "object::Enable", "oB"},
    {"DELETEOBJECT", "object::Delete", "o"},
    {"IDLE_OFF", "actor::Idle", "a", kFixedFalse},
    {"ASSIGN_ITEM", "item::Give", "ao"},
    {"IDLE_ON", "actor::Idle", "a", kFixedTrue},
    {"IDLE_ANIMATION", "actor::IdleAnimation", "an"},
    {"WALK_ANIMATION", "actor::WalkAnimation", "anf"},
    {"FADE_IN", "screen::FadeIn", ""},
    {"FADE_BLACK", "screen::Black", ""},
    {"FADE_OUT", "screen::FadeOut", ""},
    {"WALK_ON_SCENERY_TRACK", "actor::WalkOnTrack", "anff"},
    {"ACTOR_GOINDOWN", "actor::GoDown", "aff"},
    {"ZOOM", "camera::Zoom", "ZC"},
    {"DOLLY", "camera::Move", "pCZ"},
    {"WEAPON", "actor::Weapon", "anP"},
    {"SOUND", "sound::Play", "s"},
    {"ALLOW_WALK_IN_AREA", "area::Walkable", "ni", kFixedTrue},
    {"FORBID_WALK_IN_AREA", "area::Walkable", "ni", kFixedFalse},
    {"ADDONSCRIPTLET", "scene::Add", "e"},
    {"SETHERO", "hero::SetInParty", "ab"},
    {"STOP_HEROES", "hero::StopAll", ""},
    {"WALKAREA", "area::WalkableAt", "nib"},
}};
// clang-format on

// The classic names in row order: the list the scene executor recognises
// commands by.
inline constexpr std::array<std::string_view, kSceneCommandCount> kCommandNames = [] {
    std::array<std::string_view, kSceneCommandCount> names{};
    for (size_t i = 0; i < kSceneCommandCount; ++i) names[i] = kSceneCommands[i].classicName;
    return names;
}();

// The first row of that engine name (exact bytes); with `fixed` given and
// the first row holding a fixed bool, the first row of the name whose fixed
// bool equals it (the first row when none does).
constexpr const SceneCommandRow* findSceneCommand(std::string_view engineName, std::optional<bool> fixed = std::nullopt)
{
    const SceneCommandRow* first = nullptr;
    for (const SceneCommandRow& row : kSceneCommands) {
        if (row.engineName != engineName) continue;
        if (first == nullptr) {
            first = &row;
            if (!fixed || !row.hasFixed()) return first;
        }
        if (row.hasFixed() && row.fixedValue() == *fixed) return &row;
    }
    return first;
}

} // namespace qm::classic
