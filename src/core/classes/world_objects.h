// Making the objects of a level: from a class and a host template, and from
// a classic class file; setting up an object's variables from its class's
// declarations; and the host trait an object's host kind picks.
#pragma once

#include "core/objects/host.h"
#include "platform/result.h"
#include "script/values/type_kind.h"
#include "script/values/value.h"

#include <string_view>

namespace qm {
struct Class;
struct Object;
struct Runtime;
struct Trait;
struct World;
}

namespace qm::world {

// A new object of the level: a copy of `hostTemplate` as its host (in the
// World's host pool), its name copied into the Runtime's arena, its
// variables from the class, appended to the objects list and entered in the
// name map unless an earlier object holds the name, and its host trait.
// Errors: OutOfMemory (the host copy is freed).
Result<Object*> createObject(World& world, std::string_view name, Class* cls, const ClassRecord& hostTemplate);
// The same with the record of a class file of the extension
// (`initForExtension`), marked as made from a class file; the record is
// made in place.
Result<Object*> createObjectOfKind(World& world, std::string_view name, Class* cls, std::string_view extension);

// The object of a classic class file, named after the path less its
// extension. None, without a word, for an extension of no class kind; none
// after one warning "<path>: <script error> (<error name>)" when the class
// cannot be built. A level object becomes the World's current level.
// Errors: OutOfMemory only.
Result<Object*> createObjectFromFile(World& world, std::string_view path);

// The value a new variable of the declared kind starts with: int 0, float
// 0.0, the empty text for string and object, false, nil for any.
Value zeroValue(TypeKind kind);

// Adds one variable per declaration of the class, in order, under its
// engine field name lower-cased, with the initial value of its declared
// kind; a name already present keeps its value and kind. Errors: OutOfMemory.
Status initObjectVars(Runtime& runtime, Object& object, const Class& cls);

// The word that picks the host trait of an object with a host ("level",
// "battle", "anim", "fighter", ...), and that trait (none when no trait of
// the table has the word).
std::string_view hostKindName(const Object& object);
const Trait* findHostTrait(const Object& object);

} // namespace qm::world
