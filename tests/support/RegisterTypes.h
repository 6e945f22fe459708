#pragma once
namespace crumple_test {
/// Registers the types the test program's libraries know (weakly linked per program).
void RegisterTypes();
}
