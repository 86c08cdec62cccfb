// The part kinds with records of their own, one table a kind: the smallest
// valid item with every default, each field written, and each refusal once.
// An item's "..." stands for the kind's smallest valid fields; a case gives
// the refusal or what differs from the defaults.
#include "effect_part_text.h"

namespace qm {
namespace {

using testing::PartCase;
using testing::expectParts;

TEST(EffectPartKinds, Beam)
{
    constexpr std::string_view kFill = R"(effect = "e", from = [0, 0, 0], to = [1, 0, 0], size = 2, left = 3)";
    constexpr std::string_view kDefaults =
        "beam b(e links=, m= ends=(0,0,0)(1,0,0) size=2 left=3 div=2 ticks=0 chains=0/0/0,0/0/0,0/0/0,0/0/0, "
        "delay=0 dir=(1,0,0) turn=0 kind=0 object=0) from=- to=- chains=[] lift=0 size=- ticks=-";
    const PartCase cases[] = {
        {"beam(b = B(...))", ""},
        {"BEAM(P(b = B(...)))", ""},
        {R"(beam(b = B(effect = "e", from = [0, 0, 0], to = [1, 0, 0], size = 2)))", "e2"},
        {"beam(from = target(1))", "e2"},
        {"beam()", "e2"},
        {"beam(b = 5)", "e17"},
        {"beam(b = B())", "e2"},
        {"beam(1, b = B(...))", "e0"},
        {"beam(b = B(...), colour = 1)", "e1"},
        // The look's own fields.
        {R"(beam(b = B(..., link = "hand", link2 = "tip", material = "glow", div = 4, ticks = 9, delay = 6,
                       dir = [0, 1, 0], turn = 0.5)))",
         "links=,>links=hand,tip | m=>m=glow | div=2 ticks=0>div=4 ticks=9 | delay=0 dir=(1,0,0) turn=0>"
         "delay=6 dir=(0,1,0) turn=0.5"},
        {"beam(b = B(..., kind = laser))", "kind=0>kind=2"},
        {R"(beam(b = B(..., kind = "laser")))", "kind=0>kind=2"},
        {"beam(b = B(..., kind = classic::name(\"lightning\")))", "kind=0>kind=4"},
        {"beam(b = B(..., kind = ion), b = B(..., kind = current))", "kind=0>kind=3"},
        {"beam(b = B(..., kind = Laser))", "e7"},
        {"beam(b = B(..., kind = ION))", "e7"},
        {"beam(b = B(..., kind = 3))", "e15"},
        {"beam(b = B(..., chains = [C(), C(), C(), C(n = 2)]))", "0/0/0,0/0/0,0/0/0,0/0/0,>0/0/0,0/0/0,0/0/0,0/0/2,"},
        {"beam(b = B(..., chains = list(C(start = 1, step = -2, n = 3), C(), C(), C())))",
         "chains=0/0/0,>chains=1/-2/3,"},
        {"beam(b = B(..., chains = [C(), C(), C()]))", "e8"},
        {"beam(b = B(..., chains = [C(), C(), C(), C(), C()]))", "e8"},
        {"beam(b = B(..., chains = C()))", "e14"},
        {"beam(b = B(..., chains = [C(), 1, C(), C()]))", "e17"},
        {"beam(b = B(..., chains = [C(1), C(), C(), C()]))", "e0"},
        {"beam(b = B(..., chains = [C(m = 1), C(), C(), C()]))", "e1"},
        {"beam(b = B(..., chains = [C(n = -1), C(), C(), C()]))", "e5"},
        {"beam(b = B(..., chains = [C(step = \"s\"), C(), C(), C()]))", "e13"},
        {"beam(b = B(1, ...))", "e0"},
        {"beam(b = B(..., glow = 1))", "e1"},
        {"beam(b = B(..., left = -3))", "e5"},
        {"beam(b = B(..., size = \"2\"))", "e13"},
        {"beam(b = B(..., from = [0, 0]))", "e8"},
        {"beam(b = B(..., to = 1))", "e14"},
        {"beam(b = B(..., effect = e))", "e15"},
        // A look written twice is read from scratch the second time.
        {"beam(b = B(..., div = 7), b = B(...))", ""},
        // The part's own fields.
        {R"(beam(b = B(...), from = target(1), to = chain(n = 2), lift = 4, size = A(adj = "attack_ion_size", d = 30),
                 ticks = 2 + adjust("t", 3), actor = true))",
         "from=- to=->from=target(1) to=chain(0,2,0) | lift=0 size=- ticks=->"
         "lift=4 size=adj(attack_ion_size:30) ticks=2+t:3 actor"},
        {"beam(b = B(...), size = -1.5, ticks = 7)", "size=- ticks=->size=-1.5 ticks=7"},
        {R"(beam(b = B(...), chains = [C(start = A(adj = "s", d = 1), step = 2, n = 3), C(start = 4, step = 0, n = 0)]))",
         "chains=[]>chains=[adj(s:1)/2/3,4/0/0,]"},
        {"beam(b = B(...), chains = [])", ""},
        {"beam(b = B(...), chains = [C(start = 1, step = 2)])", "e2"},
        {"beam(b = B(...), chains = [C()])", "e2"},
        {"beam(b = B(...), chains = [C(1, step = 2, n = 1)])", "e0"},
        {"beam(b = B(...), chains = [5])", "e17"},
        {"beam(b = B(...), chains = 3)", "e14"},
        {"beam(b = B(...), chains = [C(start = \"a\", step = 2, n = 1)])", "e13"},
        {"beam(b = B(...), chains = [C(start = 1, step = 2, n = -1)])", "e5"},
        {"beam(b = B(...), to = 5)", "e9"},
        {"beam(b = B(...), from = Chain(n = 2))", "e11"},
        {"beam(b = B(...), lift = \"x\")", "e13"},
        {"beam(b = B(...), size = \"2\")", "e13"},
        {"beam(b = B(...), actor = \"y\")", "e13"},
        {"beam(b = B(...), ticks = \"y\")", "e20"},
    };
    expectParts(kDefaults, kFill, cases);
}

} // namespace
} // namespace qm
