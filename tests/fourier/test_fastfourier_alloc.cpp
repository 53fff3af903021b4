// Allocation failures inside the component. This executable replaces the
// global allocator so that one chosen allocation fails.
#include "fourier/fastfourier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Allocations left before the one that fails; negative means none fails.
long g_allocationsBeforeFailure = -1;
// Every allocation counts here.
long g_allocations = 0;

void* allocate(std::size_t size)
{
    ++g_allocations;
    if (g_allocationsBeforeFailure == 0) {
        g_allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (g_allocationsBeforeFailure > 0)
        --g_allocationsBeforeFailure;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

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

namespace {

const std::string kMemoryMessage = "Component \"FFT1\": not enough memory on heap";

TEST(FastFourierAllocation, FailureOfAnyNewArrayLeavesSizeAndBothArraysAsTheyWere)
{
    TFastFourier fft;
    fft.setObjectName("FFT1");
    fft.SetSpectrumSize(4);
    fft.SetSampleReal(2, 3.5);
    fft.UserWindow()[1] = 0.5;
    const std::vector<double> points(fft.PointData().begin(), fft.PointData().end());
    const std::vector<double> weights(fft.UserWindow().begin(), fft.UserWindow().end());
    // The setter needs three allocations, one per array and the windows'
    // working space; fail each in turn.
    for (long failing : {0, 1, 2}) {
        g_allocationsBeforeFailure = failing;
        std::string message;
        try {
            fft.SetSpectrumSize(64);
        } catch (const EVornFourierError& error) {
            message = error.what();
        }
        g_allocationsBeforeFailure = -1;
        EXPECT_EQ(message, kMemoryMessage) << "allocation " << failing;
        EXPECT_EQ(fft.SpectrumSize(), 4);
        EXPECT_EQ(std::vector<double>(fft.PointData().begin(), fft.PointData().end()), points);
        EXPECT_EQ(std::vector<double>(fft.UserWindow().begin(), fft.UserWindow().end()), weights);
    }
    fft.SetSpectrumSize(64);
    EXPECT_EQ(fft.SpectrumSize(), 64);
}

TEST(FastFourierAllocation, ConstructorTurnsArrayFailuresIntoItsMemoryMessage)
{
    // The base object allocates too; its failures are not the component's. Both
    // of the component's own arrays must report the memory message, with the
    // still empty name.
    QObject warmUp; // the first object of a thread sets up Qt's own per-thread data
    int memoryMessages = 0;
    for (long failing = 0; failing < 8; ++failing) {
        g_allocationsBeforeFailure = failing;
        try {
            TFastFourier fft;
        } catch (const EVornFourierError& error) {
            EXPECT_EQ(std::string(error.what()), "Component \"\": not enough memory on heap");
            ++memoryMessages;
        } catch (const std::bad_alloc&) {
        }
        g_allocationsBeforeFailure = -1;
    }
    EXPECT_EQ(memoryMessages, 3);
}

// The windows work in space the component already holds: weighting and
// transforming allocate nothing, whatever the window and size.
TEST(FastFourierAllocation, RunForwardAllocatesNothing)
{
    TFastFourier fft;
    for (int size : {1, 2, 2048, 65536, 131072}) {
        fft.SetSpectrumSize(size);
        for (int ordinal = 0; ordinal <= 9; ++ordinal) {
            fft.SetWeightingWindow(static_cast<TFastFourierWgtWin>(ordinal));
            for (int i = 1; i <= size; i += 3)
                fft.SetSampleReal(i, 1.0 / i);
            const long before = g_allocations;
            fft.RunForward();
            EXPECT_EQ(g_allocations, before) << "N = " << size << ", window " << ordinal;
        }
    }
}

} // namespace
