// The part kinds with records of their own, one table a kind: the smallest
// valid item with every default, each field written, and each refusal once.
// An item's "..." stands for the kind's smallest valid fields; a case gives
// the refusal or what differs from the defaults.
#include "effect_part_text.h"

namespace qm {
namespace {

using testing::PartCase;
using testing::expectParts;

// A beam has two sets of fields: the look B(...), which must be given, and the part's own around
// it. Both have size, ticks and chains, so a case must put a field at the right depth. One
// wrapper, as in P(b = B(...)), changes nothing.
TEST(EffectPartKinds, Beam)
{
    // These are the look's required fields, so "..." belongs inside B(...), not directly in
    // beam(...).
    constexpr std::string_view kFill = R"(effect = "e", from = [0, 0, 0], to = [1, 0, 0], size = 2, left = 3)";
    // The effect, ends, size=2 and left=3 come from kFill; the rest are defaults. The look prints
    // first, inside b(...), so "size=2" names its size and "size=-" the part's, which is unset.
    constexpr std::string_view kDefaults =
        "beam b(e links=, m= ends=(0,0,0)(1,0,0) size=2 left=3 div=2 ticks=0 chains=0/0/0,0/0/0,0/0/0,0/0/0, "
        "delay=0 dir=(1,0,0) turn=0 kind=0 object=0) from=- to=- chains=[] lift=0 size=- ticks=-";
    // The look takes exactly four chains, where C() is all zeros; the part's list may be empty or
    // hold two, but each entry needs start, step and n. A change hits the first match, so n = 2 in
    // the look's fourth chain is written with all four in the old text. Among the codes, e0 is a
    // value without a field name, e1 an unknown field, e2 a missing one, e5 a negative count and
    // e8 a list of the wrong length.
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

// The fields may stand bare or inside one wrapper, L(...), with the same result. at, range and
// ticks are required, and the cases leave out each in turn to get e2.
TEST(EffectPartKinds, Light)
{
    // A field written after "..." may repeat one of these, and the later value wins: range = 2.5
    // after this 40 leaves 2.5.
    constexpr std::string_view kFill = "at = [0, 0, 10], range = 40, ticks = 5";
    // rgb is a named colour with fallback numbers and has a default, while color is a plain triple
    // that starts unset and prints "-".
    constexpr std::string_view kDefaults =
        "light at=(0,0,10) rgb=shot_light_color:255,128,64 color=- toward=- ahead=0 range=40 ticks=5";
    // In "color=->color=(1,0.5,0)" the dash belongs to the old text "color=-" and the arrow is the
    // ">" alone. A change may also cut into a value: "at=(0>at=(adj(up:4)" swaps the first
    // coordinate of (0,0,10) and leaves the other two.
    const PartCase cases[] = {
        {"light(...)", ""},
        {"LIGHT(L(...))", ""},
        {R"(light(at = [A(adj = "up", d = 4), 0, 10], range = 40, ticks = 5))", "at=(0>at=(adj(up:4)"},
        {"light(at = [0, 0], range = 1, ticks = 1)", "e8"},
        {"light(at = [0, 0, 1], range = 1, ticks = -1)", "e5"},
        {"light()", "e2"},
        {"light(range = 40, ticks = 5)", "e2"},
        {"light(at = [0, 0, 10], ticks = 5)", "e2"},
        {"light(at = [0, 0, 10], range = 40)", "e2"},
        {"light(1, ...)", "e0"},
        {"light(..., glow = 1)", "e1"},
        {"light(at = 5, range = 40, ticks = 5)", "e14"},
        {R"(light(at = [0, "a", 0], range = 40, ticks = 5))", "e13"},
        {R"(light(..., rgb = C(adj = "flash", d = [1, 2, 3])))", "shot_light_color:255,128,64>flash:1,2,3"},
        {"light(..., rgb = 5)", "e17"},
        {R"(light(..., rgb = C(adj = "flash")))", "e2"},
        {"light(..., color = [1, 0.5, 0])", "color=->color=(1,0.5,0)"},
        {"light(..., color = [1])", "e8"},
        {"light(..., color = 1)", "e14"},
        {"light(..., toward = target(3), ahead = 12)", "toward=- ahead=0>toward=target(3) ahead=12"},
        {"light(..., toward = 7)", "e9"},
        {"light(..., range_as = true, range = 2.5)", "range=40>range=2.5 range_as"},
        {R"(light(..., ahead = "a"))", "e13"},
        {"light(..., ticks = 1.5)", "e13"},
    };
    expectParts(kDefaults, kFill, cases);
}

// The look P(...) and the part around it both have size and rgb, but the two rgb forms differ: the
// look's is a plain triple, the part's is C(...) with a name and fallback, so [1, 2, 3] there
// gives e17.
TEST(EffectPartKinds, Bitmap)
{
    constexpr std::string_view kFill = R"(effect = "e", pos = [0, 0, 0], size = 1, step = 1)";
    // at=1 is the target, the default, and 0 is the muzzle. That is why at = "target" leaves this
    // text unchanged.
    constexpr std::string_view kDefaults = "bitmap b(e m= pos=(0,0,0) size=1 step=1 acc=0 alpha=1 rgb=(1,1,1) delay=0 "
                                           "flash=0 frames=20) lift=0 size=- rgb=- at=1";
    // at takes a word, bare or quoted, and not its number: at = 1 is e15 even though the target
    // prints as 1. frames may be 0 but not -1. The long change runs up to the look's closing
    // bracket because "down" is printed just before it.
    const PartCase cases[] = {
        {"bitmap(b = P(...))", ""},
        {"Bitmap(W(b = P(...)))", ""},
        {"bitmap(b = P(...), at = muzzle)", "at=1>at=0"},
        {R"(bitmap(b = P(...), at = "target"))", ""},
        {"bitmap(b = P(...), at = Muzzle)", "e7"},
        {"bitmap(b = P(...), at = 1)", "e15"},
        {"bitmap(lift = 1)", "e2"},
        {"bitmap()", "e2"},
        {"bitmap(b = 5)", "e17"},
        {"bitmap(b = P())", "e2"},
        {"bitmap(b = P(1, ...))", "e0"},
        {"bitmap(b = P(..., glow = 1))", "e1"},
        {"bitmap(2, b = P(...))", "e0"},
        {"bitmap(b = P(...), glow = 1)", "e1"},
        {R"(bitmap(b = P(effect = "e", pos = [0, 0, 0], size = 1)))", "e2"},
        {R"(bitmap(b = P(pos = [0, 0, 0], size = 1, step = 1)))", "e2"},
        {R"(bitmap(b = P(..., material = "m", acc = 0.5, alpha = 0.25, rgb = [1, 0, 0], delay = 3, flash_rate = 2,
                         frames = 0, flash_down = true)))",
         "m= pos>m=m pos | acc=0 alpha=1 rgb=(1,1,1) delay=0 flash=0 frames=20)>"
         "acc=0.5 alpha=0.25 rgb=(1,0,0) delay=3 flash=2 frames=0 down)"},
        {"bitmap(b = P(..., frames = -1))", "e5"},
        {"bitmap(b = P(..., pos = [0, 0]))", "e8"},
        {"bitmap(b = P(..., pos = 0))", "e14"},
        {"bitmap(b = P(..., effect = e))", "e15"},
        {R"(bitmap(b = P(..., alpha = "a")))", "e13"},
        {R"(bitmap(b = P(...), lift = 3, size = A(adj = "bm", d = 2), rgb = C(adj = "c", d = [9, 8, 7])))",
         "lift=0 size=- rgb=->lift=3 size=adj(bm:2) rgb=c:9,8,7"},
        {"bitmap(b = P(...), size = 4)", "size=->size=4"},
        {R"(bitmap(b = P(...), size = "x"))", "e13"},
        {"bitmap(b = P(...), rgb = [1, 2, 3])", "e17"},
        {R"(bitmap(b = P(...), lift = "x"))", "e13"},
    };
    expectParts(kDefaults, kFill, cases);
}

// rot is a call: its name picks the form and its one unnamed argument is the list. matrix takes
// nine numbers and prints as 0, xyz three as 1, zy two as 2. The name is checked before the
// arguments, so euler() is e11 while xyz() is e10. The name may be in any case, unlike a beam's
// place words, where Chain gives e11.
TEST(EffectPartKinds, Attach)
{
    constexpr std::string_view kFill = R"(link = "hand")";
    // Without rot the part holds the identity matrix, nine numbers under kind 0. ticks is a sum,
    // so the plain 5 can become 2 plus a named adjustment, printed "2+x:3".
    constexpr std::string_view kDefaults = "attach e= link=hand offset=(0,0,0) rot=0(1,0,0,0,1,0,0,0,1) scale=0.5 ticks=5";
    // For rot, e9 marks a value that is no call at all, e14 an argument that is not a list, e8 a
    // list of the wrong length and e13 a member that is not a number.
    const PartCase cases[] = {
        {"attach(...)", ""},
        {"ATTACH(A(...))", ""},
        {"attach(..., rot = xyz([0, 1.57, 0]))", "rot=0(1,0,0,0,1,0,0,0,1)>rot=1(0,1.57,0)"},
        {"attach(..., rot = XYZ([0, 1, 0]))", "rot=0(1,0,0,0,1,0,0,0,1)>rot=1(0,1,0)"},
        {"attach(..., rot = Zy([1, 2]))", "rot=0(1,0,0,0,1,0,0,0,1)>rot=2(1,2)"},
        {"attach(..., rot = matrix(list(0, 1, 0, -1, 0, 0, 0, 0, 1)))", "rot=0(1,0,0,0,1,0,0,0,1)>rot=0(0,1,0,-1,0,0,0,0,1)"},
        {"attach(..., rot = zy([1, 2, 3]))", "e8"},
        {"attach(..., rot = matrix([1, 0, 0]))", "e8"},
        {"attach(..., rot = euler([1, 2, 3]))", "e11"},
        {"attach(..., rot = euler())", "e11"},
        {"attach(..., rot = xyz())", "e10"},
        {"attach(..., rot = xyz([1, 2, 3], [4, 5, 6]))", "e10"},
        {"attach(..., rot = xyz(v = [1, 2, 3]))", "e10"},
        {"attach(..., rot = [1, 2, 3])", "e9"},
        {"attach(..., rot = matrix(5))", "e14"},
        {R"(attach(..., rot = matrix([1, 0, 0, 0, "a", 0, 0, 0, 1])))", "e13"},
        {R"(attach(..., ticks = 2 + adjust("x", 3)))", "ticks=5>ticks=2+x:3"},
        {R"(attach(..., ticks = "a"))", "e20"},
        {R"(attach(..., effect = "sparks", offset = [1, 2, 3], scale = 2))",
         "e= link=hand offset=(0,0,0)>e=sparks link=hand offset=(1,2,3) | scale=0.5>scale=2"},
        {"attach()", "e2"},
        {R"(attach(effect = "e"))", "e2"},
        {"attach(link = hand)", "e15"},
        {"attach(..., effect = 1)", "e15"},
        {"attach(..., offset = [1, 2])", "e8"},
        {"attach(..., offset = 1)", "e14"},
        {R"(attach(..., scale = "s"))", "e13"},
        {"attach(1, ...)", "e0"},
        {"attach(..., glow = 1)", "e1"},
    };
    expectParts(kDefaults, kFill, cases);
}

} // namespace
} // namespace qm
