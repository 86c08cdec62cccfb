// The classic class registry: a class script file becomes the runtime's Class
// on its first request, with its parent from "#inherit", the items of its
// top-level "#include" files merged in, its classic kind, its declared
// variables and one method per function, compiled on its first call.
#pragma once

#include "platform/result.h"
#include "script/values/names.h"

#include <cstdint>
#include <memory_resource>
#include <string_view>

namespace qm {
struct Class;
struct ClassDeclaration;
}

namespace qm::classic {

struct Layer;

// Top-level include lines nest at most this deep in one class.
inline constexpr uint32_t kMaxClassIncludeDepth = 16;

// What one class may merge (items of its files and its parents'
// declarations); past it the class fails with Overflow, its loadError saying
// so, instead of copying a file that two lines of every level include.
inline constexpr uint32_t kMaxMergedItems = 100000;

// Classes inherit through at most this many files being built at once; a
// longer chain fails with IncludeCycle rather than exhausting the stack.
inline constexpr uint32_t kMaxInheritNesting = 256;

// The class of the file (its name lower-cased is the key in the runtime's
// classes), built on the first request; a class still being built is
// returned as it is, which ends inheritance cycles. Errors: OutOfMemory;
// ScriptNotFound (a missing or refused file or include); StreamTooLong (a
// file's text over kClassTextLimit); Overflow (more to merge than one class
// may hold); IncludeCycle (top-level includes deeper than 16, or an
// inheritance chain longer than kMaxInheritNesting);
// ParseError or a lexer error with the runtime's loadError naming the failing
// file. A failed class is not kept and is tried again at the next request.
Result<Class*> classicClass(Layer& layer, std::string_view fileName);

// The id an object of the class stores the declared variable under: the
// declaration's resolved one, else its name mapped for the class's kind
// (interned when the map renames it). Errors: OutOfMemory.
Result<names::NameId> declaredFieldId(const Class& cls, const ClassDeclaration& declared);

// The class script file of a class name: the name followed by ".s".
Result<std::string_view> scriptFileName(std::pmr::memory_resource& arena, std::string_view className);

} // namespace qm::classic
