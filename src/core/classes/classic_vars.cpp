/*
 * Lays a classic variables file over an object that already has its variables. Each pair's name is
 * mapped, lowercased and matched to an existing slot, whose declared kind decides how the text is
 * parsed. No variable is created, and pairs are applied in file order, so the last one for a
 * variable wins.
 */
#include "core/classes/classic_vars.h"

#include "core/classes/leading_float.h"
#include "core/world/world.h"
#include "loaders/levels/game_data.h"
#include "loaders/store/safe_path.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/names.h"

#include <array>

namespace qm::world {
namespace {

constexpr size_t kNameCapacity = 128;

void assign(VarSlot& slot, std::string_view value)
{
    if (slot.kind == TypeKind::Int) slot.value = Value::ofInt(leadingDigits(value));
    else if (slot.kind == TypeKind::Float) slot.value = Value::ofFloat(text::parseLeadingFloat(value));
}

} // namespace

int32_t leadingDigits(std::string_view value)
{
    // Unsigned arithmetic makes overflow wrap instead of being undefined: "3000000000" comes back
    // as -1294967296. Text that is empty or starts with a non-digit gives 0.
    uint32_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') break;
        number = number * 10u + static_cast<uint32_t>(c - '0');
    }
    return static_cast<int32_t>(number);
}

Status readClassicVars(World& world, Object& object)
{
    if (!SafePath::check(object.name)) {
        log::warn(text::cat(object.name, ": ", errorName(Error::NotFound)));
        return success();
    }
    QM_TRY_ASSIGN(const std::optional<vars::VarsFile> file, world.provider->readVars(object.name));
    if (!file) return success();
    const ClassicCompiler& compiler = world.runtime.classicCompiler;
    const Class* cls = object.cls;
    for (const vars::VarPair& pair : file->pairs()) {
        std::string_view name = pair.name;
        if (compiler.engineFieldName && cls) name = compiler.engineFieldName(cls->classicKind, cls->hasClassicKind, name);
        // Measured after the mapping, because it is the mapped name that must fit the fixed
        // buffer.
        if (name.size() > kNameCapacity) continue;
        std::array<char, kNameCapacity> lowered{};
        for (size_t i = 0; i < name.size(); ++i) lowered[i] = text::asciiLower(name[i]);
        const std::optional<names::NameId> id = names::find(std::string_view(lowered.data(), name.size()));
        if (!id) continue;
        if (VarSlot* slot = object.varById(*id)) assign(*slot, pair.value);
    }
    return success();
}

} // namespace qm::world
