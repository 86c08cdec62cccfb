// A World for the effects tests: actors placed by position and angle, and
// project rows (Setting, WeaponFx, FighterFx, ...) published into its rules.
#pragma once

#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "rules/lookups/published_rows.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm::testing {

class FxRig {
public:
    WorldHarness harness;
    World& world = harness.world;
    TestCatalogue catalogue;

    Object* actor(std::string_view name, float x, float y, float z, std::optional<Value> angle = std::nullopt,
                  HostKind kind = HostKind::Actor)
    {
        Class* cls = harness.makeClass(std::string(name) + "_class",
                                       {{"x", TypeKind::Float},
                                        {"y", TypeKind::Float},
                                        {"z", TypeKind::Float},
                                        {"angle", TypeKind::Other},
                                        {"classic_id", TypeKind::Int}});
        Object* object = harness.make(name, kind, cls);
        objectVars::setPosition(*object, x, y, z);
        if (angle) objectVars::angle(*object)->value = *angle;
        return object;
    }

    // Reads the rows and publishes them with the engine's rules on; they
    // stay alive with the rig.
    void publish(std::string_view source)
    {
        calls_ = std::make_unique<RowCalls>(std::string(source) + ";");
        store_ = std::make_unique<rows::RowStore>(calls_->arena);
        for (const CallExpr* call : calls_->calls) {
            rows::ReadContext context{calls_->arena};
            const Status status = rows::isLookupKind(call->name) ? store_->addLookupRow(*call, context)
                                                                  : store_->addStyleRow(*call, context);
            EXPECT_TRUE(status.ok()) << call->name << " " << static_cast<int>(context.code);
        }
        harness.rules.setCatalogue(catalogue);
        harness.rules.setProjectRules(true);
        EXPECT_TRUE(harness.rules.publishLookup(store_->lookupTables()).ok());
        harness.rules.publish(store_->styleRecord());
    }

private:
    std::unique_ptr<RowCalls> calls_;
    std::unique_ptr<rows::RowStore> store_;
};

} // namespace qm::testing
