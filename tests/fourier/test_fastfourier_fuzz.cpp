// A seeded random sequence of engine calls, as a program embedding the
// component might make them: any size, any point index, any window byte, any
// user weight, any direction, huge and non-finite values. Checked after every
// call against a model of what the component must hold: N, PointData and
// UserWindow exactly, exceptions only of the stated kind and form, and after
// every exception a fixed computation that gives the same bits as a fresh
// component's.
#include "fourier/fastfourier.h"
#include "tests/fourier/test_fastfourier_util.h"
#include "tests/support/fuzzsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Wgt = TFastFourierWgtWin;

// The order matters: setSize, transform and readOut address entries 0 and 1 by index as the size
// and memory complaints, and treat the remaining three as floating-point faults.
const std::array<std::string, 5> kComplaints = {
    "data length must be power of 2", "not enough memory on heap", "floating-point overflow",
    "floating-point division by zero", "floating-point invalid operation"};

// Compares bytes, not values, so a NaN equals itself and 0.0 differs from -0.0. The size test
// comes first and keeps memcmp inside both arrays.
bool bitsEqual(const std::vector<double>& a, std::span<const double> b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

bool bitsEqual(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

class EngineModel
{
public:
    explicit EngineModel(std::uint64_t seed) : m_source(seed)
    {
        // 512 numbers are 256 points of a real and an imaginary part. These values must equal the
        // state of a newly constructed component, because the first step may change nothing before
        // the model is compared.
        m_points.assign(512, 0.0);
        m_weights.assign(256, 1.0);
    }

    // Stops at the first step that leaves a failure of either kind. Once model and component
    // differ, each later step would only report the same difference again.
    void run(long long steps)
    {
        for (m_step = 0; m_step < steps; ++m_step) {
            SCOPED_TRACE(where());
            step();
            if (testing::Test::HasFatalFailure())
                return;
            expectModelHeld();
            if (testing::Test::HasFailure())
                return;
        }
    }

private:
    std::string where() const
    {
        return "seed " + std::to_string(fuzz::seed()) + ", step " + std::to_string(m_step);
    }

    // There is one weight per point, so the weights give N, while m_points holds twice as many
    // numbers. The two vectors must be resized together.
    int size() const { return int(m_weights.size()); }

    void step()
    {
        // Kinds with two case labels come up twice as often. The value 13 has no label of its own
        // and reaches default.
        switch (m_source.pick(14)) {
        case 0:
            setSize();
            break;
        case 1:
        case 2:
            writeSample();
            break;
        case 3:
            writeImaginary();
            break;
        case 4:
            readPoint();
            break;
        case 5:
            // Covers all 256 byte values, including ordinals without an enumerator. The value is
            // kept so that expectModelHeld can demand the same one back.
            m_window = static_cast<Wgt>(m_source.pick(256));
            m_fft.SetWeightingWindow(m_window);
            break;
        case 6:
            writeWeight();
            break;
        case 7:
            fillModerate();
            break;
        case 8:
        case 9:
            transform();
            break;
        case 10:
        case 11:
            readOut();
            break;
        case 12:
            m_fft.ClearImaginaryParts();
            for (std::size_t p = 1; p < m_points.size(); p += 2)
                m_points[p] = 0.0;
            break;
        default:
            // The name is part of each error message, so changing it, also to an empty one, checks
            // that complaints carry the current name.
            m_fft.setObjectName(m_source.pick(2) ? "FFT1" : "");
            break;
        }
    }

    // Valid sizes stay small; invalid ones are anything at all, except powers
    // of two whose arrays would really be allocated.
    int anySize()
    {
        // pick(9) gives sizes 1 to 256 and pick(13) sizes up to 4096.
        if (m_source.chance(60))
            return 1 << m_source.pick(m_source.chance(90) ? 9 : 13);
        const int v = m_source.anyInt();
        const bool power = v > 0 && (v & (v - 1)) == 0;
        // INT_MAX / 2 is 2^30 - 1, so 1 << 30 is a power of two just past the largest accepted
        // size. A drawn 65536 is replaced by it and must be refused, which costs no memory.
        return power && v > 8192 && v <= INT_MAX / 2 ? 1 << 30 : v;
    }

    void setSize()
    {
        const int v = anySize();
        // Testing v > 0 first also keeps v - 1 from overflowing for INT_MIN. The last condition
        // means that 2 * v, the count of numbers in PointData, still fits an int.
        const bool valid = v > 0 && (v & (v - 1)) == 0 && v <= INT_MAX / 2;
        const std::string complaint = expectFailure([&] { m_fft.SetSpectrumSize(v); });
        if (valid) {
            EXPECT_EQ(complaint, "") << "size " << v;
            // An accepted size zeroes the points and sets the weights to 1, even when N stays the
            // same, but keeps the window. After a refusal the model is left alone, so
            // expectModelHeld then proves that the old contents survived.
            m_points.assign(2 * std::size_t(v), 0.0);
            m_weights.assign(std::size_t(v), 1.0);
        } else {
            EXPECT_EQ(complaint, v > 0 && (v & (v - 1)) == 0 ? kComplaints[1] : kComplaints[0])
                << "size " << v;
        }
    }

    int anyIndex()
    {
        // Indices count from 1. The first form gives -2 to N + 2, so for N = 256 it reaches from
        // -2 to 258 and often hits both edges.
        return m_source.chance(80) ? m_source.pick(size() + 5) - 2 : m_source.anyInt();
    }

    void writeSample()
    {
        const int i = anyIndex();
        const double v = m_source.anyDouble();
        m_fft.SetSampleReal(i, v);
        // An index outside 1 to N leaves the model unchanged, so the component has to ignore such
        // a write.
        if (i >= 1 && i <= size())
            m_points[2 * std::size_t(i - 1)] = v;
    }

    void writeImaginary()
    {
        const int p = m_source.pick(size());
        const double v = m_source.anyDouble();
        fftest::writablePoints(m_fft)[2 * p + 1] = v;
        m_points[2 * std::size_t(p) + 1] = v;
    }

    void readPoint()
    {
        const int i = anyIndex();
        const bool in = i >= 1 && i <= size();
        const double re = in ? m_points[2 * std::size_t(i - 1)] : 0.0;
        const double im = in ? m_points[2 * std::size_t(i - 1) + 1] : 0.0;
        // Out of range, both parts must read as positive zero; in range, even a stored NaN must
        // come back with its own bits.
        EXPECT_TRUE(bitsEqual(m_fft.RealPart(i), re)) << "RealPart(" << i << ")";
        EXPECT_TRUE(bitsEqual(m_fft.ImagPart(i), im)) << "ImagPart(" << i << ")";
    }

    void writeWeight()
    {
        const int p = m_source.pick(size());
        const double v = m_source.chance(50) ? m_source.uniform(-2, 2) : m_source.anyDouble();
        m_fft.UserWindow()[p] = v;
        m_weights[std::size_t(p)] = v;
    }

    // Data that transforms without a fault, so that both outcomes are common.
    void fillModerate()
    {
        // 1e300 still fits an unweighted transform: 8192 points add up to less than 2e304, below
        // the double limit of about 1.8e308. The square of such a value does not fit.
        const double scale = m_source.chance(80) ? 100.0 : 1e300;
        for (double& v : m_points)
            v = m_source.uniform(-scale, scale);
        std::copy(m_points.begin(), m_points.end(), fftest::writablePoints(m_fft));
    }

    int anyDirection()
    {
        switch (m_source.pick(4)) {
        case 0:
            return 1;
        case 1:
            return -1;
        default:
            return m_source.anyInt();
        }
    }

    void transform()
    {
        const bool forward = m_source.chance(50);
        const int direction = anyDirection();
        const std::string complaint = expectFailure([&] {
            if (forward)
                m_fft.RunForward();
            else
                m_fft.ComplexFFT(direction);
        });
        // A transform may report floating-point faults only; a size or memory complaint here is an
        // error.
        if (!complaint.empty()) {
            EXPECT_TRUE(complaint != kComplaints[0] && complaint != kComplaints[1]) << complaint;
        }
        // Transformed in place, whether or not a fault was reported.
        m_points.assign(m_fft.PointData().begin(), m_fft.PointData().end());
        // Must follow the copy above, since the fixed computation overwrites the component's
        // points and restores them from m_points.
        if (!complaint.empty())
            expectFixedComputationExact();
    }

    int anyLine()
    {
        // Gives -1 to N / 2 + 1 in the first form, one step past either end of the valid lines.
        return m_source.chance(85) ? m_source.pick(size() / 2 + 3) - 1 : m_source.anyInt();
    }

    void readOut()
    {
        const int k = anyLine();
        const bool line = k >= 0 && k <= size() / 2;
        const double interval = m_source.chance(50) ? 0.001 : m_source.anyDouble();
        const std::array<std::function<double()>, 6> readOuts = {
            [&] { return m_fft.LineFrequency(k, interval); },
            [&] { return m_fft.MagnitudeAt(k); },
            [&] { return m_fft.PowerAt(k); },
            [&] { return m_fft.PhaseAt(k); },
            [&] { return m_fft.CosineTermAt(k); },
            [&] { return m_fft.SineTermAt(k); }};
        const auto& readOut = readOuts[std::size_t(m_source.pick(6))];
        double value = 0.0;
        const std::string complaint = expectFailure([&] { value = readOut(); });
        if (!line) {
            EXPECT_EQ(complaint, "") << "line " << k;
            EXPECT_TRUE(bitsEqual(value, 0.0)) << "line " << k;
        } else if (!complaint.empty()) {
            EXPECT_TRUE(complaint != kComplaints[0] && complaint != kComplaints[1]) << complaint;
            expectFixedComputationExact();
        }
    }

    // Runs action; returns the complaint of an EVornFourierError, "" when
    // none came, after checking the message's form. Any other exception fails.
    std::string expectFailure(const std::function<void()>& action)
    {
        // Size and weights are copied before the call because a call that throws must leave both
        // as they were.
        const int sizeBefore = m_fft.SpectrumSize();
        const std::vector<double> weightsBefore(m_fft.UserWindow().begin(),
                                                m_fft.UserWindow().end());
        try {
            action();
        } catch (const EVornFourierError& error) {
            EXPECT_EQ(m_fft.SpectrumSize(), sizeBefore);
            EXPECT_TRUE(bitsEqual(weightsBefore, m_fft.UserWindow()));
            return complaintOf(error.what());
        } catch (const std::exception& other) {
            ADD_FAILURE() << "unexpected exception: " << other.what();
        }
        return "";
    }

    std::string complaintOf(const std::string& message)
    {
        const std::string prefix = "Component \"" + m_fft.objectName().toStdString() + "\": ";
        // Searching backwards from position 0 can match only there, so this tests whether the
        // message starts with the prefix.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        // The min keeps substr from throwing when the message is shorter than the prefix.
        const std::string complaint = message.substr(std::min(prefix.size(), message.size()));
        EXPECT_NE(std::find(kComplaints.begin(), kComplaints.end(), complaint), kComplaints.end())
            << message;
        // An empty complaint becomes "?" because callers take "" to mean that no EVornFourierError
        // came.
        return complaint.empty() ? "?" : complaint;
    }

    void expectModelHeld()
    {
        EXPECT_EQ(m_fft.SpectrumSize(), size());
        EXPECT_TRUE(bitsEqual(m_points, m_fft.PointData())) << "PointData differs from the model";
        EXPECT_TRUE(bitsEqual(m_weights, m_fft.UserWindow())) << "UserWindow differs";
        EXPECT_EQ(m_fft.WeightingWindow(), m_window);
    }

    // A Blackman-weighted forward transform of fixed data gives the bits a
    // fresh component gives; the component's own state is put back after.
    void expectFixedComputationExact()
    {
        const int n = size();
        const std::vector<double> input = fftest::randomValues(2 * std::size_t(n), unsigned(n));
        auto found = m_expected.find(n);
        if (found == m_expected.end()) {
            // The reference comes from a component that has never seen a fault, and is computed
            // once for each size.
            TFastFourier fresh;
            fftest::load(fresh, input);
            fresh.SetWeightingWindow(Wgt::fwBlackman);
            fresh.RunForward();
            found = m_expected.emplace(n, fftest::contents(fresh)).first;
        }
        std::copy(input.begin(), input.end(), fftest::writablePoints(m_fft));
        m_fft.SetWeightingWindow(Wgt::fwBlackman);
        // Anything an earlier fault left behind would show here as an exception or as different
        // bits.
        EXPECT_NO_THROW(m_fft.RunForward());
        EXPECT_TRUE(bitsEqual(found->second, m_fft.PointData())) << "fixed computation, N = " << n;
        // Relies on m_points already matching the component's state after the faulting call. User
        // weights need no restoring, as nothing here writes them.
        std::copy(m_points.begin(), m_points.end(), fftest::writablePoints(m_fft));
        m_fft.SetWeightingWindow(m_window);
    }

    // One component lives through the whole sequence, so the effects of earlier calls can reach
    // later ones.
    TFastFourier m_fft;
    fuzz::Source m_source;
    long long m_step = 0;
    std::vector<double> m_points;
    std::vector<double> m_weights;
    Wgt m_window = Wgt::fwRectangle;
    std::map<int, std::vector<double>> m_expected;
};

TEST(EngineProperties, RandomCallSequenceKeepsEveryStatedRule)
{
    // This is the same seed that where() prints, so a failure names both the sequence and the
    // step.
    EngineModel model(fuzz::seed());
    model.run(fuzz::steps(4000));
}

} // namespace
