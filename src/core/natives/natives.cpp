/*
 * Binds the classic script names to the functions that do their work and hands the whole set to a
 * Runtime. Two constant tables carry this: one describes calls by signature, script-side name and
 * flags, the other pairs each classic name with a position in the first table and a function.
 * registerAll walks the second table, fetches each description through descriptorOf and passes the
 * World along as the context the natives later receive. Compile-time checks tie the table lengths
 * and positions together, so the lookup does without a check at run time. The tables are constant;
 * registration changes the Runtime alone.
 */
#include "core/natives/natives.h"

#include "core/natives/actor_link_natives.h"
#include "core/natives/actor_queue_natives.h"
#include "core/natives/actor_setup_natives.h"
#include "core/natives/battle_natives.h"
#include "core/natives/classic_battle_natives.h"
#include "core/natives/event_natives.h"
#include "core/natives/fighter_natives.h"
#include "core/natives/hero_natives.h"
#include "core/natives/item_natives.h"
#include "core/natives/level_natives.h"
#include "core/natives/object_natives.h"
#include "core/natives/path_walker_natives.h"
#include "core/natives/scene_natives.h"
#include "core/natives/sound_natives.h"
#include "core/natives/script_call_natives.h"
#include "core/world/deferred_calls.h"
#include "core/world/world.h"

namespace qm::natives {

// Fits the native calling convention but reads no argument and touches neither the World nor the
// Runtime, so a name bound to it can be called without any effect. The table below binds
// SetGlobalStringVariable to it: a script that passes two strings stores nothing and gets int 0
// without an error. It stands outside the unnamed namespace, so other files can bind names to it
// as well.
void answerZero(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t)
{
    // Both fields are written, so the outcome does not depend on what the result held before the
    // call.
    result.value = Value::ofInt(0);
    result.error = Error::None;
}

namespace {

// Signature, script-side name, flag bytes b0 to b3. b0: only reads state; b1:
// a set-up call that classic lifecycle functions may replay; b2: callable by
// its classic name only; b3: kept with the entry, read by nothing.
constexpr NativeDescriptor kDescriptors[] = {
    {"int(string, string)", "", {1, 0, 1, 0}},
    {"bool(string a, string b)", "", {1, 0, 0, 0}},
    {"int(string)", "", {0, 0, 0, 0}},
    {"string()", "", {1, 0, 1, 0}},
    {"int(string)", "object::Enable", {0, 0, 0, 0}},
    {"int(string)", "object::Disable", {0, 0, 0, 0}},
    {"int(string)", "object::Delete", {0, 0, 0, 0}},
    {"int(string)", "object::Impulse", {0, 0, 0, 0}},
    {"int(sound, ?int)", "sound::Play", {0, 0, 0, 0}},
    {"int(int, int, string, ?int)", "sound::PlayRandom2D", {0, 0, 0, 0}},
    {"int(string, int, int, string)", "sound::NewAmbient", {0, 1, 0, 0}},
    {"int(string, string, int, ?int)", "actor::Place", {0, 1, 0, 0}},
    {"int(int, string, int)", "actor::RegisterIdleAnimation", {0, 1, 0, 0}},
    {"int(int, string, string)", "actor::RegisterAnimation", {0, 1, 0, 0}},
    {"int(string)", "actor::NotInPlaceAnimation", {0, 1, 0, 0}},
    {"int(string)", "actor::ReferenceAnimation", {0, 1, 0, 0}},
    {"int(string, string, ?int, ?int)", "actor::SetAsyncAnimation", {0, 0, 0, 0}},
    {"int(string, any)", "actor::TextEffect", {0, 0, 0, 0}},
    {"bool(string)", "object::Exists", {1, 0, 0, 0}},
    {"bool(any x)", "object::IsHere", {1, 0, 0, 0}},
    {"int()", "", {0, 0, 1, 0}},
    {"int(int)", "actor::InitState", {0, 0, 0, 0}},
    {"bool(string, string)", "actor::InArea", {1, 0, 0, 0}},
    {"bool(string, string)", "item::HasAmmo", {0, 0, 0, 0}},
    {"bool(string)", "hero::AnyHasAmmo", {0, 0, 0, 0}},
    {"int(string, string)", "level::SetGlobalString", {0, 0, 0, 0}},
    {"int(string, float)", "actor::SetWalkSpeed", {0, 1, 0, 0}},
    {"int(string, string, ?int)", "actor::SetAnimation", {0, 0, 0, 0}},
    {"int(string, int, ?int)", "actor::SetState", {0, 0, 0, 0}},
    {"int(float)", "actor::SetModelAngle", {0, 0, 0, 0}},
    {"int(string, string, string)", "actor::AttachByLink", {0, 0, 0, 0}},
    {"int(string)", "actor::DetachAllFrom", {0, 0, 0, 0}},
    {"int(string, string, ?float, ?int)", "actor::WalkOnTrack", {0, 0, 0, 0}},
    {"int(string)", "actor::Stop", {0, 0, 0, 0}},
    {"int(string, float, float)", "actor::Vibrato", {0, 0, 0, 0}},
    {"bool(string)", "hero::AnyInArea", {1, 0, 0, 0}},
    {"string()", "hero::GetSelected", {1, 0, 0, 0}},
    {"int(scene)", "scene::Start", {0, 0, 0, 0}},
    {"int(int)", "gui::Panorama", {0, 0, 0, 0}},
    {"int(level)", "level::Load", {0, 0, 0, 0}},
    {"int(level)", "level::LoadAfterBattle", {0, 0, 0, 0}},
    {"int(string, float, float, float)", "battle::PlaceProp", {0, 1, 0, 0}},
    {"bool(int, int)", "battle::IsFreeTile", {1, 0, 0, 0}},
    {"int()", "hero::EnableAll", {0, 0, 0, 0}},
    {"int()", "hero::DisableOthers", {0, 0, 0, 0}},
    {"int(string, int, int, int, int)", "fighter::Appear", {0, 0, 0, 0}},
    {"int(string, string, ?string, ?int)", "item::NewWeapon", {0, 1, 0, 0}},
    {"int(string, string, ?string, ?int)", "item::New", {0, 1, 0, 0}},
    {"int(string)", "fighter::GetHp", {0, 0, 0, 0}},
    {"int(string, int)", "fighter::SetHp", {0, 0, 0, 0}},
    {"int(string, int, int)", "fighter::SetWeaponSkill", {0, 0, 0, 0}},
    {"int()", "battle::GetTurnNo", {1, 0, 0, 0}},
    {"any(list tile, string side)", "battle::Nearest", {1, 0, 0, 0}},
    {"int()", "battle::EndTurn", {0, 0, 0, 0}},
    {"int(string, string)", "fighter::LockTarget", {0, 0, 0, 0}},
    {"int(string, string, int)", "item::Animation", {0, 0, 0, 1}},
    {"int(string, float, float, float)", "item::SetPos", {0, 0, 0, 1}},
    {"int(string, float)", "item::SetAngle", {0, 0, 0, 1}},
    {"int(string, int)", "item::SetNameID", {0, 0, 0, 1}},
    {"int(string, ?int)", "level::ForbidWalk", {0, 0, 0, 0}},
    {"int(string, int)", "level::TestFloorChange", {0, 0, 0, 0}},
    {"int(string, int)", "actor::SetFloor", {0, 0, 0, 0}},
    {"int(string, ?int)", "path::SetWalkAnimation", {0, 0, 0, 0}},
    {"int(string, ?int, ?int, ?int)", "path::Animation", {0, 0, 0, 0}},
    {"int(string, ?int, ?int, ?int)", "path::AsyncAnimation", {0, 0, 0, 0}},
    {"int(string, ?int, ?int, ?int)", "path::QueueWalkAnimation", {0, 0, 0, 0}},
    {"int()", "path::AdjustAngle", {0, 0, 0, 0}},
    {"int(int)", "scene::Signature", {0, 0, 0, 0}},
    {"bool(string)", "hero::InParty", {1, 0, 0, 0}},
    {"int()", "level::IncAdvVar", {0, 0, 0, 0}},
    {"int()", "level::DecAdvVar", {0, 0, 0, 0}},
    {"int()", "level::GetAdvVar", {1, 0, 0, 0}},
    {"int(int)", "level::SetAdvVar", {0, 0, 0, 0}},
    {"int(string)", "object::GetNameID", {0, 0, 0, 1}},
    {"string(string)", "object::GetClass", {0, 0, 0, 1}},
    {"string(any)", "", {1, 0, 0, 0}},
    {"string()", "level::GetName", {1, 0, 0, 0}},
    {"int(string)", "item::GetNameID", {0, 0, 0, 1}},
    {"int(scene)", "scene::StartNext", {0, 0, 0, 0}},
    {"int(string, string)", "", {0, 0, 1, 0}},
    {"int(dialog)", "scene::Dialog", {0, 0, 0, 0}},
    {"int(string, float, float, float)", "actor::SetModelOffset", {0, 1, 0, 0}},
    {"int(string, int)", "hero::SetInParty", {0, 0, 0, 0}},
    {"int(string, int)", "fighter::SetLevel", {0, 0, 0, 0}},
    {"int(string, string)", "actor::LinkRider", {0, 0, 0, 0}},
    {"int(int, int)", "battle::PutLargeTimeBomb", {0, 0, 0, 0}},
    {"int(float)", "actor::ModifyScale", {0, 1, 0, 0}},
    {"int()", "scene::FadeIn", {0, 0, 0, 0}},
    {"int(string, int)", "actor::QueueDelay", {0, 0, 0, 0}},
    {"int(string)", "actor::QueueJustifyPosition", {0, 0, 0, 0}},
    {"int(string, string, int)", "actor::QueuePlace", {0, 0, 0, 0}},
    {"int(string, string)", "actor::ShowItemInHand", {0, 0, 0, 0}},
    {"int(string)", "actor::HideAllLinkMeshes", {0, 0, 0, 0}},
    {"int(string, string, ?int)", "actor::ShowLinkMesh", {0, 0, 0, 0}},
    {"int(string, int, int, int)", "scene::PlayVideo", {0, 0, 0, 0}},
    {"int(string)", "gui::SelectMode", {0, 0, 0, 0}},
    {"int(string, ?int)", "hero::PlaceAll", {0, 0, 0, 0}},
    {"int(int)", "gui::SetMode", {0, 0, 0, 0}},
    {"int(int)", "path::EnableRotation", {0, 0, 0, 0}},
    {"int()", "path::DisableInterpolation", {0, 0, 0, 0}},
    {"int(?string)", "path::WaitForAnimation", {0, 0, 0, 0}},
    {"int()", "path::WaitForInterpolation", {0, 0, 0, 0}},
    {"int(int)", "path::Delay", {0, 0, 0, 0}},
    {"int(string, int)", "actor::QueueState", {0, 0, 0, 0}},
    {"int(string)", "actor::PutBackItem", {0, 0, 0, 0}},
    {"int(string)", "actor::PutFrontItem", {0, 0, 0, 0}},
    {"int(string, string, float, float, float, float)", "actor::Attach", {0, 0, 0, 0}},
    {"int(string)", "actor::HideLinkMesh", {0, 0, 0, 0}},
    {"int(int, int, string)", "actor::RegisterExtraBody", {0, 1, 0, 0}},
    {"int(?int, ?int)", "path::AsyncWalkAnimation", {0, 0, 0, 0}},
    {"int(string, ?int)", "level::AllowWalk", {0, 0, 0, 0}},
    {"int(string, int)", "item::SetPlace", {0, 0, 0, 1}},
    {"int(string)", "item::GetPlace", {0, 0, 0, 1}},
    {"int(string, int)", "item::SetVisible", {0, 0, 0, 1}},
    {"int(string, any)", "item::SetFuncID", {0, 0, 0, 1}},
    {"int(string name)", "object::ActionId", {1, 0, 0, 0}},
    {"int(string)", "item::GetType", {0, 0, 0, 1}},
    {"int(string)", "item::EnableWalkCircle", {0, 0, 0, 1}},
    {"int(string)", "item::DisableWalkCircle", {0, 0, 0, 1}},
    {"int(string, string, string)", "actor::QueueCall", {0, 0, 0, 0}},
    {"any(string, string, string)", "actor::Call", {0, 0, 0, 0}},
    {"any(string, string)", "object::Call", {0, 0, 0, 0}},
    {"bool(string)", "hero::AnyHasItem", {1, 0, 0, 0}},
    {"int(string, int, int)", "fighter::GuardTile", {0, 0, 0, 0}},
    {"int(string who, int amount, ?string kind, ?string from)", "fighter::Damage", {0, 0, 0, 0}},
    {"int(string who, string target)", "fighter::SetTarget", {0, 0, 0, 0}},
    {"any(string who)", "fighter::GetLastAttacker", {0, 0, 0, 0}},
    {"any(string who, string name)", "fighter::Native", {0, 0, 0, 0}},
    {"int(string who, string state, ?int turns)", "fighter::AddState", {0, 0, 0, 0}},
    {"string(string who)", "fighter::Side", {0, 0, 0, 0}},
    {"bool(string who)", "fighter::IsAlive", {0, 0, 0, 0}},
    {"int(string who, string text)", "fighter::Popup", {0, 0, 0, 0}},
    {"int(string who, string into, ?string anim, ?string idle, ?sound sound)", "fighter::Transform", {0, 0, 0, 0}},
    {"any(character fighter, int x, int y)", "battle::SpawnEnemy", {0, 0, 0, 0}},
    {"any(character fighter, int x, int y)", "battle::SpawnHero", {0, 0, 0, 0}},
    {"any(character fighter, int x, int y, ?string ai)", "battle::SpawnCivilian", {0, 0, 0, 0}},
    {"int()", "battle::Win", {0, 0, 0, 0}},
    {"int()", "battle::Lose", {0, 0, 0, 0}},
    {"any(string name)", "battle::GetVar", {0, 0, 0, 0}},
    {"any(string name, any value)", "battle::SetVar", {0, 0, 0, 0}},
    {"any(string name, any delta)", "battle::AddVar", {0, 0, 0, 0}},
    {"bool(string event, method handler)", "events::Subscribe", {0, 0, 0, 0}},
    {"int(string event, ?method handler)", "events::Unsubscribe", {0, 0, 0, 0}},
    {"int(string event, ?any args...)", "events::Emit", {0, 0, 0, 0}},
};

// Classic name, position in kDescriptors counted from 0, and the function to run. LEVEL_Load
// carries 39, which is the row of level::Load. Because the number is a position, a row inserted
// into the middle of kDescriptors moves all later rows, and the numbers here must move with them;
// a row added at the end disturbs none. ActorDelay and ActorQueueDelay both carry 102, so they
// share the description path::Delay and the function walkerDelay. That one shared row is why 145
// names go with 144 descriptions.
constexpr Registration kRegistrations[] = {
    {"s_stricmp", 0, objectNatives::stricmp},
    {"EqualsIgnoreCase", 1, objectNatives::equalsIgnoreCase},
    {"print", 2, objectNatives::print},
    {"GetName", 3, objectNatives::getName},
    {"EnableObject", 4, objectNatives::enableObject},
    {"DisableObject", 5, objectNatives::disableObject},
    {"DeleteObject", 6, objectNatives::deleteObject},
    {"ABA_Impulse", 7, objectNatives::impulse},
    {"PlaySound", 8, sounds::play},
    {"PlayRandomSound2D", 9, sounds::playRandom2D},
    {"Ambient_New", 10, sounds::newAmbient},
    {"PlaceActor", 11, placeActor},
    {"RegisterIdleAnimation", 12, actorSetup::registerIdleAnimation},
    {"RegisterAnimation", 13, actorSetup::registerAnimation},
    {"NotInPlaceAnimation", 14, actorSetup::notInPlaceAnimation},
    {"ReferenceAnimation", 15, actorSetup::referenceAnimation},
    {"Actor_SetAsyncAnimation", 16, setAsyncAnimation},
    {"Actor_TextEffect", 17, actorSetup::textEffect},
    {"IsObject", 18, objectNatives::isObject},
    {"IsHere", 19, objectNatives::isHere},
    {"Disable", 20, objectNatives::disableSelf},
    {"SetActorState", 21, actorSetup::setActorState},
    {"ActorInArea", 22, actorSetup::actorInArea},
    {"Actor_HaveAmmoForWeapon", 23, items::actorHasAmmo},
    {"AnyHero_HaveAmmoForWeapon", 24, items::anyHeroHasAmmo},
    {"SetGlobalStringVariable", 25, answerZero},
    {"ActorSetWalkSpeed", 26, actorSetup::setWalkSpeed},
    {"Actor_SetAnimation", 27, setAnimation},
    {"Actor_SetState", 28, setState},
    {"AdjustAngle", 29, actorSetup::adjustAngle},
    {"AttachActorsByLink", 30, actorLinks::attachActorsByLink},
    {"DetachActorsFrom", 31, actorLinks::detachActorsFrom},
    {"WalkOnSceneryTrack", 32, walkOnSceneryTrack},
    {"StopActor", 33, stopActor},
    {"Vibrato", 34, actorSetup::vibrato},
    {"HeroInArea", 35, heroes::heroInArea},
    {"GUI_GetSelectedHero", 36, heroes::selectedHero},
    {"StartScriptlet", 37, scenes::startScriptlet},
    {"GUI_Panorama", 38, scenes::panorama},
    {"LEVEL_Load", 39, levels::load},
    {"LEVEL_LoadAB", 40, levels::loadAfterBattle},
    {"PlaceCombatActor", 41, classicBattle::placeProp},
    {"AIFreeTile", 42, classicBattle::isFreeTile},
    {"EnableHeroes", 43, heroes::enableHeroes},
    {"DisableHeroes", 44, heroes::disableHeroes},
    {"AIEnemyAppear", 45, classicBattle::appear},
    {"Weapon_New", 46, items::weaponNew},
    {"Item_New", 47, items::itemNew},
    {"FighterGetHp", 48, classicBattle::getHp},
    {"FighterSetHp", 49, classicBattle::setHp},
    {"FighterSetWeaponSkillLevel", 50, classicBattle::setWeaponSkill},
    {"AIGetTurnNo", 51, classicBattle::turnNumber},
    {"BattleNearest", 52, classicBattle::nearest},
    {"EndTurnGlobal", 53, classicBattle::endTurn},
    {"AITargetLock", 54, classicBattle::lockTarget},
    {"Item_Animation", 55, items::animation},
    {"Item_SetPos", 56, items::setPos},
    {"Item_SetAngle", 57, items::setAngle},
    {"Item_SetNameID", 58, items::setNameId},
    {"ForbidWalkInArea", 59, levels::forbidWalk},
    {"TestActorMapChange", 60, levels::testFloorChange},
    {"SetActorMap", 61, actorSetup::setActorMap},
    {"ActorSetWalkAnimation", 62, setWalkAnimation},
    {"ActorAnimation", 63, walkerAnimation},
    {"ActorAsyncAnimation", 64, walkerAsyncAnimation},
    {"ActorQueueWalkAnimation", 65, queueWalkAnimation},
    {"ActorAdjustAngle", 66, adjustWalkerAngle},
    {"Signature", 67, scenes::signature},
    {"GUI_IsHero", 68, heroes::isHero},
    {"LEVEL_IncAdvVar", 69, levels::incAdvVar},
    {"LEVEL_DecAdvVar", 70, levels::decAdvVar},
    {"LEVEL_GetAdvVar", 71, levels::getAdvVar},
    {"LEVEL_SetAdvVar", 72, levels::setAdvVar},
    {"GetNameID", 73, objectNatives::getNameId},
    {"GetClass", 74, objectNatives::getClass},
    {"str", 75, objectNatives::str},
    {"GetLevel", 76, levels::getName},
    {"Item_GetNameID", 77, items::getNameId},
    {"SetAddonScriptlet", 78, scenes::setAddonScriptlet},
    {"DialogInit", 79, scenes::dialogInit},
    {"Dialog", 80, scenes::dialog},
    {"SetActorAddVariables", 81, actorSetup::setAddVariables},
    {"HERO_EnableEnumerate", 82, heroes::enableEnumerate},
    {"FighterSetLevel", 83, classicBattle::setLevel},
    {"LinkActor", 84, actorLinks::linkActor},
    {"PutLargeTimeBomb", 85, classicBattle::putLargeTimeBomb},
    {"ActorModifyScale", 86, actorSetup::modifyScale},
    {"FadeIn", 87, scenes::fadeIn},
    {"Actor_QueueDelay", 88, queueDelay},
    {"Actor_QueueJustifyPosition", 89, queueJustifyPosition},
    {"Actor_QueuePlace", 90, queuePlace},
    {"Actor_ActivateLink", 91, actorLinks::actorActivateLink},
    {"Actor_DeactivateAllLinks", 92, actorLinks::deactivateAllLinks},
    {"ActivateLink", 93, actorLinks::activateLink},
    {"AVI_Play", 94, scenes::playVideo},
    {"GUI_SelectMode", 95, scenes::selectMode},
    {"PlaceHeroes", 96, heroes::placeHeroes},
    {"GUI_Disable", 97, scenes::setMode},
    {"ActorEnableRotation", 98, enableRotation},
    {"ActorDisableInterpolation", 99, disableInterpolation},
    {"ActorQueueWaitForAnimation", 100, waitForAnimation},
    {"ActorQueueWaitForInterpolation", 101, waitForInterpolation},
    {"ActorDelay", 102, walkerDelay},
    {"ActorQueueDelay", 102, walkerDelay},
    {"Actor_QueueState", 103, queueState},
    {"ActorPutBackItem", 104, putBackItem},
    {"ActorPutFrontItem", 105, putFrontItem},
    {"AttachActors", 106, actorLinks::attachActors},
    {"DeactivateLink", 107, actorLinks::deactivateLink},
    {"RegisterExtraBody", 108, actorSetup::registerExtraBody},
    {"ActorAsyncWalkAnimation", 109, asyncWalkAnimation},
    {"AllowWalkInArea", 110, levels::allowWalk},
    {"Item_SetPlace", 111, items::setPlace},
    {"Item_GetPlace", 112, items::getPlace},
    {"Item_SetVisible", 113, items::setVisible},
    {"Item_SetFuncID", 114, items::setFuncId},
    {"ActionId", 115, objectNatives::actionId},
    {"Item_GetType", 116, scriptCalls::itemGetType},
    {"Item_EnableWalkCircle", 117, scriptCalls::enableWalkCircle},
    {"Item_DisableWalkCircle", 118, scriptCalls::disableWalkCircle},
    {"Actor_QueueGOScriptFunc", 119, scriptCalls::queueCall},
    {"Actor_GORunFun", 120, scriptCalls::actorCall},
    {"GO_RunFun", 121, scriptCalls::objectCall},
    {"AnyHero_HaveItem", 122, scriptCalls::anyHeroHasItem},
    {"AIGuardPoint", 123, fighterNatives::guardTile},
    {"FighterDamage", 124, fighterNatives::damage},
    {"FighterSetTarget", 125, fighterNatives::setTarget},
    {"FighterGetLastAttacker", 126, fighterNatives::lastAttacker},
    {"FighterNative", 127, fighterNatives::markComponent},
    {"FighterAddState", 128, fighterNatives::addState},
    {"FighterSide", 129, fighterNatives::side},
    {"FighterAlive", 130, fighterNatives::isAlive},
    {"FighterPopup", 131, fighterNatives::popup},
    {"FighterTransform", 132, fighterNatives::transform},
    {"BattleSpawnEnemy", 133, battleNatives::spawnEnemy},
    {"BattleSpawnHero", 134, battleNatives::spawnHero},
    {"BattleSpawnCivilian", 135, battleNatives::spawnCivilian},
    {"BattleWin", 136, battleNatives::win},
    {"BattleLose", 137, battleNatives::lose},
    {"BattleGetVar", 138, battleNatives::getVar},
    {"BattleSetVar", 139, battleNatives::setVar},
    {"BattleAddVar", 140, battleNatives::addVar},
    {"Subscribe", 141, eventNatives::subscribe},
    {"Unsubscribe", 142, eventNatives::unsubscribe},
    {"Emit", 143, eventNatives::emit},
};

// The count is a constant kept apart from the table, so adding or removing a row stops the build
// until both agree. The agreement matters beyond bookkeeping: descriptorsInRange measures
// positions against the constant, and a constant larger than the table would let a position past
// the last row through.
static_assert(std::size(kDescriptors) == kDescriptorCount);
// registerAll reserves room by this constant but loops over the table itself, so the two must be
// equal for the reserve to cover the loop. Names are counted, not functions: the two names for
// walkerDelay count twice.
static_assert(std::size(kRegistrations) == kRegistrationCount);

// Looks at the registrations during compilation and tells whether each position lies inside
// kDescriptors. It cannot tell whether the position is the right one: LEVEL_Load with 40 instead
// of 39 would pass and be registered under the signature, script-side name and flags of
// level::LoadAfterBattle. After a change to either table the pairs therefore have to be compared
// by hand, above all behind the place where a row was added or taken out.
constexpr bool descriptorsInRange()
{
    // Positions start at 0, so the count itself is already outside. With 144 rows, 143 is the last
    // one allowed, the row of events::Emit, and 144 makes the function give false.
    for (const Registration& registration : kRegistrations)
        if (registration.descriptor >= kDescriptorCount) return false;
    return true;
}
// Evaluated by the compiler, so a position outside the table breaks the build instead of reading
// past the array while natives are being registered. descriptorOf relies on this line.
static_assert(descriptorsInRange());

} // namespace

// The span looks straight into the table without a copy. The table has static storage, so the span
// and its rows stay valid for the whole run, and the elements are const. A row's place in this
// span is not its descriptor position: the second name for 102 moves what follows by one, so
// Actor_QueueState stands at place 104 but carries 103. To get from a name to its description, use
// descriptorOf rather than the same place in the other span.
std::span<const Registration> registrations() { return kRegistrations; }

// Here the place in the span does have a meaning: it is the number that Registration::descriptor
// holds, so a caller that sorts or filters a copy loses the link to the registrations. Equal
// signature texts do not make two rows interchangeable either. Rows 0 and 79 both read int(string,
// string), yet b0 is set in the first and clear in the second, so merging them would change how
// one of the two calls is flagged.
std::span<const NativeDescriptor> descriptors() { return kDescriptors; }

// Gives a reference into the static table, so nothing is copied and the caller may keep it. For
// ActorQueueDelay, whose position is 102, it gives the row of path::Delay, the same object that
// ActorDelay gets.
const NativeDescriptor& descriptorOf(const Registration& registration)
{
    // The position is used as it comes. For rows of kRegistrations the compile-time check has
    // settled it; a Registration built anywhere else must bring a position below kDescriptorCount
    // itself.
    return kDescriptors[registration.descriptor];
}

// Works in two stages: first room is made for all the rows, then they are registered one by one,
// and the first failure in either stage is returned at once. The World may be null. It is handed
// on as the context, and natives such as those for levels test the context before use and then
// answer int 0, or an empty text for the level's name. The context has to be a World and nothing
// else, because the natives cast the untyped pointer straight back to that type.
Status registerAll(Runtime& runtime, World* world)
{
    // Growing the containers can run out of memory. The wrapper turns that into a Status, and
    // QM_TRY passes it up before the loop below has registered a single name.
    QM_TRY(catchOutOfMemory([&]() -> Status {
        // reserve takes the total wanted, not the number to add, so the present size is included.
        // A runtime that already holds 10 natives asks for room for 155. With the constant alone,
        // those 10 would use up part of the room meant for the new rows.
        runtime.natives.reserve(runtime.natives.size() + kRegistrationCount);
        // Room is again measured by registrations, not by distinct script-side names, so
        // path::Delay is allowed for twice.
        runtime.nativeScriptNames.reserve(runtime.nativeScriptNames.size() + kRegistrationCount);
        return success();
    }));
    // Rows go in from the top of the table to the bottom, each joining its own classic name and
    // function with the description its position selects, and all with the same context pointer. A
    // failure leaves the loop at that row. Nothing here takes back the rows before it, so after an
    // error the runtime may hold part of the set, and the caller should not treat it as ready for
    // scripts.
    for (const Registration& registration : kRegistrations)
        QM_TRY(runtime.registerNative(registration.classicName, world, registration.fn, descriptorOf(registration)));
    return success();
}

// Registers into the World's own runtime with that same World as context, so a script running
// there acts on the World that owns its runtime. The context is the object's plain address, not a
// copy or a shared reference. The World must therefore stay alive and in place for as long as its
// runtime can call these natives.
Status registerAll(World& world) { return registerAll(world.runtime, &world); }

} // namespace qm::natives
