// Allocation failures inside the component. This executable replaces the
// global allocator (tests/support/countingallocator) so that one chosen
// allocation fails.
#include "fourier/fastfourier.h"
#include "fourier/radix2fft.h"
#include "tests/support/countingallocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kHeapMessage = "Component \"FFT1\": not enough memory on heap";

// Sets fft's size with allocation number failing made to fail; the error's
// message, empty when the setter succeeded.
std::string setSizeFailingAt(TFastFourier& fft, int size, long failing)
{
    countingallocator::failAfter(failing);
    std::string message;
    try {
        fft.SetSpectrumSize(size);
    } catch (const EVornFourierError& error) {
        message = error.what();
    }
    countingallocator::failAfter(-1);
    return message;
}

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
        const std::string message = setSizeFailingAt(fft, 64, failing);
        EXPECT_EQ(message, kHeapMessage) << "allocation " << failing;
        EXPECT_EQ(fft.SpectrumSize(), 4);
        EXPECT_EQ(std::vector<double>(fft.PointData().begin(), fft.PointData().end()), points);
        EXPECT_EQ(std::vector<double>(fft.UserWindow().begin(), fft.UserWindow().end()), weights);
    }
    fft.SetSpectrumSize(64);
    EXPECT_EQ(fft.SpectrumSize(), 64);
}

// Above 4096 points the setter also takes the factors of the later passes,
// formed for the first engine of a size. Whichever allocation fails, nothing
// changes; once all succeed, a transform stores what the transform forming
// its factors as it goes stores.
TEST(FastFourierAllocation, FailureWhileFormingLateFactorsLeavesTheComponentAsItWas)
{
    TFastFourier fft;
    fft.setObjectName("FFT1");
    fft.SetSpectrumSize(16);
    fft.SetSampleReal(3, -2.0);
    const std::vector<double> points(fft.PointData().begin(), fft.PointData().end());
    int failures = 0;
    for (long failing = 0;; ++failing) {
        const std::string message = setSizeFailingAt(fft, 16384, failing);
        if (message.empty())
            break;
        ++failures;
        EXPECT_EQ(message, kHeapMessage) << "allocation " << failing;
        EXPECT_EQ(fft.SpectrumSize(), 16);
        EXPECT_EQ(std::vector<double>(fft.PointData().begin(), fft.PointData().end()), points);
    }
    // Three arrays, then at least the factors themselves.
    EXPECT_GE(failures, 4);
    ASSERT_EQ(fft.SpectrumSize(), 16384);
    for (int i = 1; i <= 16384; i += 7)
        fft.SetSampleReal(i, 1.0 / i);
    std::vector<double> asTheyGo(fft.PointData().begin(), fft.PointData().end());
    fft.ComplexFFT(+1);
    fourier::radix2Transform(asTheyGo, +1);
    EXPECT_EQ(std::vector<double>(fft.PointData().begin(), fft.PointData().end()), asTheyGo);
}

TEST(FastFourierAllocation, ConstructorTurnsArrayFailuresIntoItsMemoryMessage)
{
    // The base object allocates too; its failures are not the component's. Both
    // of the component's own arrays must report the memory message, with the
    // still empty name.
    QObject warmUp; // the first object of a thread sets up Qt's own per-thread data
    int memoryMessages = 0;
    for (long failing = 0; failing < 8; ++failing) {
        countingallocator::failAfter(failing);
        try {
            TFastFourier fft;
        } catch (const EVornFourierError& error) {
            EXPECT_EQ(std::string(error.what()), "Component \"\": not enough memory on heap");
            ++memoryMessages;
        } catch (const std::bad_alloc&) {
        }
        countingallocator::failAfter(-1);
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
            const long before = countingallocator::allocations();
            fft.RunForward();
            EXPECT_EQ(countingallocator::allocations(), before)
                << "N = " << size << ", window " << ordinal;
        }
    }
}

} // namespace
