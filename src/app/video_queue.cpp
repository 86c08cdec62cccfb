/*
 * Turns lists of names into queue entries and plays them one at a time. The state lives in
 * app.video: a set player means a video is playing, so destroyVideo has to empty it before
 * playNextVideo can start another. finishVideo runs those two in that order and closes the
 * sequence once nothing more starts.
 */
#include "app/video_queue.h"

#include "app/app.h"
#include "platform/text.h"

namespace qm::app {

std::vector<VideoRow> classicVideoTable()
{
    return {
        {"introkon.avi", 0, 60, true, true},  {"logo1.avi", -1000, 0, false, false},
        {"cairnway.avi", 0, 67, false, false}, {"fernlock.avi", 0, 80, false, false},
        {"logo.avi", 80, 100, false, false},  {"presents.avi", 160, 160, false, false},
        {"intro.avi", 0, 60, true, false},
    };
}

void queueVideos(App& app, std::string_view names)
{
    size_t i = 0;
    while (i < names.size()) {
        if (names[i] == ',' || names[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < names.size() && names[end] != ',' && names[end] != ' ') ++end;
        const std::string_view name = names.substr(i, end - i);
        i = end;

        // A name outside the table still gets an entry, at 0, 0 and normal height; a match takes
        // the row's spelling too.
        VideoQueueEntry entry{.name = std::string(name)};
        for (const VideoRow& row : app.video.table) {
            if (text::equalsIgnoreCase(row.name, name)) {
                entry = VideoQueueEntry{row.name, row.x, row.y, row.doubleHeight, false};
                break;
            }
        }
        app.video.queue.push_back(std::move(entry));
    }
}

void playNextVideo(App& app)
{
    VideoState& video = app.video;
    if (video.player) return;
    while (!video.queue.empty()) {
        const VideoQueueEntry entry = std::move(video.queue.front());
        video.queue.pop_front();
        // The flag is kept before the entry can be skipped, so a video that cannot be opened still
        // asks for the resume.
        if (entry.resume) video.resumePending = true;
        if (!video.backend) continue;
        const std::optional<std::string> path = video.backend->resolvePath(entry.name);
        if (!path) continue;
        std::unique_ptr<VideoPlayer> player = video.backend->open(*path, entry.x, entry.y, entry.doubleHeight);
        if (!player) continue;

        // Level sounds stop only after a player has opened, so a run of unplayable names leaves
        // them alone.
        if (app.play.inPlay()) {
            app.play.level->stopLevelSounds();
            if (app.sound.live && app.sound.mixer) app.sound.mixer->removeGroup(VoiceGroup::Effects);
            video.interrupted = true;
        }
        if (app.sound.live && app.sound.mixer) {
            if (const Sound* track = player->soundTrack()) {
                const Result<uint32_t> voice = app.sound.mixer->play(VoiceGroup::Music, *track, false, 1.0f, 0.0f);
                if (voice) player->voiceId = *voice;
            }
        }
        // Picture and sound start together from here.
        if (app.platform) player->startMs = app.platform->ticksMs();
        video.player = std::move(player);
        return;
    }
}

void destroyVideo(App& app)
{
    if (!app.video.player) return;
    // The voice goes first, because it points at a sound handed out by the player, and a clip must
    // outlive its voice.
    if (app.sound.live && app.sound.mixer && app.video.player->voiceId)
        app.sound.mixer->removeVoice(*app.video.player->voiceId);
    app.video.player.reset();
}

void finishVideo(App& app, bool skipAll)
{
    destroyVideo(app);
    if (skipAll) app.video.queue.clear();
    playNextVideo(app);
    if (app.video.player) return;
    // The flag stays set between videos, so level sounds return once, after the last one, and not
    // in the gaps.
    if (app.video.interrupted) {
        app.video.interrupted = false;
        if (app.play.inPlay()) app.play.level->restoreLevelSounds(app.video.resumePending);
    }
    app.video.resumePending = false;
}

} // namespace qm::app
