/*
 * Checks how a file extension decides the kind of a ClassRecord and the starting values of its
 * fields. The extension is compared without regard to case but has to match as a whole, and one
 * that is not known still gives a usable record of kind Other. Records are filled with 0xA5 bytes
 * before they are initialised, so a field that initForExtension skips shows up as a wrong value
 * instead of passing on memory that happened to be zero.
 */
#include "core/objects/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace qm {
namespace {

TEST(ClassRecords, KindOfExtension)
{
    struct Row {
        std::string_view extension;
        uint8_t kind;
    };
    // The last row holds near misses: no dot, a blank at the end, and ".obs_" and ".b", which are
    // only the beginnings of known extensions.
    constexpr Row rows[] = {
        {".lev", 0},   {".LEV", 0},   {".ba", 1},  {".aba", 2}, {".are", 3}, {".itm", 4},
        {".obs", 5},   {".OBS_I", 5}, {".act", 5}, {".ftr", 5}, {".Hro", 5}, {".wpn", 6},
        {".txt", 248}, {"wpn", 248},  {".wpn ", 248}, {"", 248}, {".obs_", 248}, {".b", 248},
    };
    for (const Row& row : rows) EXPECT_EQ(classRecord::kindOfExtension(row.extension), row.kind) << row.extension;
}

TEST(ClassRecords, InitForExtensionSetsKindAndFlags)
{
    struct Row {
        std::string_view extension;
        HostKind kind;
        uint8_t obstacle;
        uint8_t hero;
        uint8_t fighter;
    };
    // Several extensions share the kind Actor and differ only in the flags; a hero is also a
    // fighter.
    constexpr Row rows[] = {
        {".lev", HostKind::Level, 0, 0, 0},    {".ba", HostKind::Anim, 0, 0, 0},
        {".aba", HostKind::ActiveAnim, 0, 0, 0}, {".are", HostKind::Area, 0, 0, 0},
        {".itm", HostKind::Item, 0, 0, 0},     {".obs", HostKind::Actor, 1, 0, 0},
        {".obs_i", HostKind::Actor, 1, 0, 0},  {".OBS_I", HostKind::Actor, 1, 0, 0},
        {".act", HostKind::Actor, 0, 0, 0},    {".ftr", HostKind::Actor, 0, 0, 1},
        {".hro", HostKind::Actor, 0, 1, 1},    {".HRO", HostKind::Actor, 0, 1, 1},
        {".wpn", HostKind::Weapon, 0, 0, 0},   {".txt", HostKind::Other, 0, 0, 0},
        {"", HostKind::Other, 0, 0, 0},
    };
    for (const Row& row : rows) {
        ClassRecord record;
        // Whatever the record held before is replaced.
        std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
        record.initForExtension(row.extension);
        EXPECT_EQ(record.kind, row.kind) << row.extension;
        EXPECT_EQ(record.obstacle, row.obstacle) << row.extension;
        EXPECT_EQ(record.hero, row.hero) << row.extension;
        EXPECT_EQ(record.fighter, row.fighter) << row.extension;
        EXPECT_EQ(record.drawn, 1) << row.extension;
        EXPECT_EQ(record.deleted, 0) << row.extension;
        EXPECT_EQ(record.heroFlags, 0) << row.extension;
        EXPECT_EQ(record.fromClassFile, 0) << row.extension;
        EXPECT_EQ(record.carried, 0) << row.extension;
        EXPECT_EQ(record.setOnInit[0], 1) << row.extension;
        EXPECT_EQ(record.setOnInit[1], 1) << row.extension;
    }
}

TEST(ClassRecords, ActorBodyStartsEmptyWithWalkSpeedsOfOne)
{
    ClassRecord record;
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
    // An extension of the Actor kind, because the actor body is what is read below.
    record.initForExtension(".ftr");
    for (const float speed : record.actor.classicWalkSpeeds) EXPECT_EQ(speed, 1.0f);
    for (const NamedWalkSpeed& slot : record.actor.walkSpeeds) {
        EXPECT_EQ(slot.speed, 1.0f);
        EXPECT_EQ(slot.animationLength, 0);
        // Every byte of the name is checked, not just the first, so no 0xA5 may remain behind a
        // terminator.
        for (const char c : slot.animation) EXPECT_EQ(c, 0);
    }
    EXPECT_EQ(record.actor.shockLightRange, 600.0f);
    EXPECT_EQ(record.actor.shockLightLevel, 500.0f);
}

} // namespace
} // namespace qm
