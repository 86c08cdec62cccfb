/*
 * Turns an interface field into a sound name and starts that clip once on the effects voices, at
 * full volume. The request is dropped quietly when audio is not live or the clip cannot be had.
 */
#include "app/output/interface_sound.h"

#include "rules/lookups/rules_state.h"

namespace qm::app {

// An interface sound's name: the UiSounds row's, else the built-in default.
std::string_view interfaceSoundName(rules::RulesState* rules, std::string_view field)
{
    const rows::UiSoundsRow* row = rules != nullptr ? &rules->style().interfaceSounds : nullptr;
    // An empty name in the row counts as unset, so a row with no click sound still gives "click".
    const auto pick = [](std::string_view given, std::string_view builtIn) { return given.empty() ? builtIn : given; };
    if (field == "menu_open") return pick(row != nullptr ? row->menuOpen : "", "menu1");
    if (field == "keyboard") return pick(row != nullptr ? row->keyboard : "", "keyboard");
    if (field == "click") return pick(row != nullptr ? row->click : "", "click");
    if (field == "key_accept") return pick(row != nullptr ? row->keyAccept : "", "keyaccept");
    if (field == "safe_key") return pick(row != nullptr ? row->safeKey : "", "safekey");
    // A field not listed above is used as the sound's name itself.
    return field;
}

void playInterfaceSound(App& app, std::string_view field)
{
    SoundPart& sound = app.sound;
    if (!sound.live || sound.cache == nullptr || sound.mixer == nullptr) return;
    const audio::Sound* clip =
        sound.cache->get(audio::SoundCollection::Effects, interfaceSoundName(app.rules, field), ".wav");
    if (clip != nullptr) (void)sound.mixer->play(audio::VoiceGroup::Effects, *clip, false, 1.0f, 0.0f);
}

} // namespace qm::app
