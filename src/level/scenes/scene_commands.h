// The scene commands that act on one actor, item, active anim or object,
// one handler each, grouped by what they touch: the party, one actor's
// place, walk and animations, its weapon and effects, and objects and
// items. `SceneActors::runCommand` picks the handler by classic name. An
// object that is missing or of the wrong kind makes a command do nothing.
#pragma once

#include "classic/scenes/scene_args.h"
#include "core/world/world.h"
#include "platform/result.h"

#include <string_view>

namespace qm::level::sceneCommands {

using classic::SceneArgs;

using Handler = Status (*)(World& world, Scriptlet& scriptlet, const SceneArgs& args);

// The handler of a classic command name (its canonical spelling); none for
// a command that is not one of these.
Handler find(std::string_view name);

// Shared by the handlers.
// The object named by the text, when it is an actor.
Object* findActor(World& world, std::string_view name);
// Appends the action to the actor's queue and runs the queue at once, so an
// action that can start starts this tick. Errors: OutOfMemory, the queue's.
Status queueAndRun(World& world, Object& actor, const ActorAction& action);
// A copy in the World's string arena (the empty text is not copied).
// Errors: OutOfMemory.
Result<std::string_view> keep(World& world, std::string_view text);

// The party: PLACEHEROES, SETHERO, STOP_HEROES.
Status placeHeroes(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status setHero(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status stopHeroes(World& world, Scriptlet& scriptlet, const SceneArgs& args);

// Placing and walking: PLACE, WALKTO, WALK_ON_SCENERY_TRACK, ACTOR_GOINDOWN.
Status place(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status walkTo(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status walkOnTrack(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status goDown(World& world, Scriptlet& scriptlet, const SceneArgs& args);

// Animations and idles: ANIMATION, SYSTEMANIMATION, USEANIMATION,
// FAST_ANIMATION, IDLE_ANIMATION, WALK_ANIMATION, IDLE_ON, IDLE_OFF,
// ACTORSETSTATE, ACTOR_MORPH.
Status animation(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status systemAnimation(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status useAnimation(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status fastAnimation(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status idleAnimation(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status walkAnimation(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status idleOn(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status idleOff(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status setState(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status morph(World& world, Scriptlet& scriptlet, const SceneArgs& args);

// Weapons and effects: WEAPON, ATTACK, FX_WEAPON, VOLTAGE, ROCKET.
Status weapon(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status attack(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status fxWeapon(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status voltage(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status rocket(World& world, Scriptlet& scriptlet, const SceneArgs& args);

// Objects and items: ASSIGN_ITEM, DISABLEOBJECT, DELETEOBJECT,
// IMPULSEOBJECT, ABA_STATE, ABA_POS, ABA_MOVE, GO_RUNFUN.
Status assignItem(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status disableObject(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status deleteObject(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status impulseObject(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status animState(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status animPosition(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status animMove(World& world, Scriptlet& scriptlet, const SceneArgs& args);
Status runFunction(World& world, Scriptlet& scriptlet, const SceneArgs& args);

} // namespace qm::level::sceneCommands
