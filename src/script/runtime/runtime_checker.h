// What the interpreter reads of the checker's results, kept in the runtime
// while the checker lives there: a component's expanded traits and the enums
// known by qualified name.
#pragma once

#include "script/front/ast_expr.h"

#include <span>
#include <string_view>

namespace qm {

struct ComponentDecl;

class CheckerState {
public:
    virtual ~CheckerState() = default;
    // Every trait the component implements, its supertraits expanded; empty
    // for a component the checker does not know.
    virtual std::span<const TraitRef> componentTraits(const ComponentDecl& component) const = 0;
    // True when an enum is registered whose qualified name equals the prefix
    // or ends with "::" and the prefix.
    virtual bool isEnumPrefix(std::string_view prefix) const = 0;
};

} // namespace qm
