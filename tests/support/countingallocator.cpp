/*
 * Replaces the global operator new and delete of the program it is linked into, so that tests can
 * count allocations and make a chosen one fail. The forms of new defined here all lead to
 * allocate(), which updates a process-wide count and a countdown to failure, and memory comes from
 * malloc and returns through free.
 */
#include "tests/support/countingallocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations = 0;
// Allocations left before the one that fails; negative means none fails.
std::atomic<long> g_allocationsBeforeFailure = -1;

void* allocate(std::size_t size)
{
    ++g_allocations;
    // After failAfter(2) two allocations succeed and the third throws; resetting to -1 first lets
    // later ones succeed again.
    if (g_allocationsBeforeFailure == 0) {
        g_allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (g_allocationsBeforeFailure > 0)
        --g_allocationsBeforeFailure;
    // malloc(0) may return null, but new must not, so an empty request takes one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

namespace countingallocator {

long allocations()
{
    return g_allocations;
}

void failAfter(long before)
{
    g_allocationsBeforeFailure = before < 0 ? -1 : before;
}

} // namespace countingallocator

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
