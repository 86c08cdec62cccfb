// The strike pipeline of the battle: the hit roll, the damage one strike
// deals to each target, and the attack that fires a weapon. The battle code
// behind the world tick's attack step calls into it; it reaches the script
// hooks, the world's objects and the battle state, never the battle module.
#pragma once
