// A replaced global allocator for test programs that count allocations or
// make a chosen one fail. Linking countingallocator.cpp into a program
// replaces operator new and delete for the whole program, so a program that
// uses it holds only tests that can live with that.
#pragma once

namespace countingallocator {

// Allocations made through operator new since the program started.
long allocations();

// The allocation after the next `before` ones throws std::bad_alloc (the
// nothrow forms return null), once; a negative count makes none fail.
void failAfter(long before);

} // namespace countingallocator
