/*
 * Turns a list of names into queue entries and plays them in order. playNextVideo starts an entry
 * only when no player exists, and finishVideo releases the current one and calls it again. The
 * interrupted and resumePending flags last across the whole sequence, so the level's sounds are
 * restored once, after the last video.
 */
#include "app/loop/video_queue.h"

#include "platform/text.h"
#include "rules/lookups/rules_state.h"

namespace qm::app {

std::span<const rows::ExeVideoRow> videoTable(rules::RulesState* rules)
{
    return rules != nullptr ? rules->style().exeVideoRows : rules::classicStyle().exeVideoRows;
}

std::vector<std::string> captionNames(std::span<const rows::ExeVideoRow> table)
{
    std::vector<std::string> names;
    for (const rows::ExeVideoRow& row : table)
        if (row.caption) names.emplace_back(row.name);
    return names;
}

void queueVideos(VideoState& video, std::span<const rows::ExeVideoRow> table, std::string_view names)
{
    size_t i = 0;
    while (i < names.size()) {
        // Separators in a row make no empty entries: "a,, b" queues a and b.
        if (names[i] == ',' || names[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < names.size() && names[end] != ',' && names[end] != ' ') ++end;
        const std::string_view name = names.substr(i, end - i);
        i = end;

        level::VideoRequest entry{.name = std::string(name)};
        for (const rows::ExeVideoRow& row : table) {
            if (text::equalsIgnoreCase(row.name, name)) {
                entry = level::VideoRequest{std::string(row.name), row.x, row.y, row.doubleSize, false};
                break;
            }
        }
        video.queue.push_back(std::move(entry));
    }
}

void playNextVideo(const CutsceneParts& parts)
{
    VideoState& video = parts.video;
    const SoundPart& sound = parts.sound;
    if (video.player) return;
    while (!video.queue.empty()) {
        const level::VideoRequest entry = std::move(video.queue.front());
        video.queue.pop_front();
        // Noted before the checks below, so the flag survives even if this entry cannot be played
        // and is dropped.
        if (entry.resume) video.resumePending = true;
        if (!video.backend) continue;
        const std::optional<std::string> path = video.backend->resolvePath(entry.name);
        if (!path) continue;
        std::unique_ptr<video::VideoPlayer> player = video.backend->open(*path, entry.x, entry.y, entry.doubleHeight);
        if (!player) continue;

        // Reached only once a player is open, so an entry that fails to open leaves the level's
        // sounds alone.
        if (parts.play.inPlay()) {
            parts.play.level->stopLevelSounds();
            if (sound.live && sound.mixer) sound.mixer->removeGroup(audio::VoiceGroup::Effects);
            video.interrupted = true;
        }
        if (sound.live && sound.mixer) {
            if (const audio::Sound* track = player->soundTrack()) {
                const Result<uint32_t> voice = sound.mixer->play(audio::VoiceGroup::Music, *track, false, 1.0f, 0.0f);
                // If the mixer gives no voice, the video still plays, without sound.
                if (voice) player->voiceId = *voice;
            }
        }
        // Picture and sound start together from here.
        if (parts.clock) player->startMs = parts.clock->ticksMs();
        video.player = std::move(player);
        return;
    }
}

void destroyVideo(VideoState& video, const SoundPart& sound)
{
    if (!video.player) return;
    // The voice goes first: its id is stored in the player, and the track it plays was obtained
    // from the player too.
    if (sound.live && sound.mixer && video.player->voiceId) sound.mixer->removeVoice(*video.player->voiceId);
    video.player.reset();
}

void finishVideo(const CutsceneParts& parts, bool skipAll)
{
    VideoState& video = parts.video;
    destroyVideo(video, parts.sound);
    // Cleared before playNextVideo, which would otherwise start the next entry.
    if (skipAll) video.queue.clear();
    playNextVideo(parts);
    // Another video has started, so the level's sounds stay held.
    if (video.player) return;
    if (video.interrupted) {
        video.interrupted = false;
        if (parts.play.inPlay()) parts.play.level->restoreLevelSounds(video.resumePending);
    }
    video.resumePending = false;
}

} // namespace qm::app
