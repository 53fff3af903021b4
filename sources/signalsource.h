// Where the samples a spectrum is made of come from: one interface for the
// bench's own test signal and for synthetic signals a user describes (a list
// of tones, a noise model, a quantiser), used alike by the command line, the
// comparison and the studies.
//
// Sample k of a source counts from 0 to size()-1. Every random number a
// source uses is a pure function of a DrawKey (seed, draw), so a study's draw
// is the same whichever thread makes it; the one exception is the bench
// source on the cycle's generator, which reads and advances RandomState as
// the main window's cycle does.
//
// Levels in dBFS are 20 log10(amplitude / fullScale()): a sine reaching full
// scale reads 0 dBFS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace signalsource {

// Sizes N a source may have outside the main window (which keeps 2048): the
// powers of two in this range.
inline constexpr int kMinSize = 64;
inline constexpr int kMaxSize = 65536;
bool validSize(int N);

// The random numbers of one draw.
struct DrawKey
{
    std::uint64_t seed = 0;
    std::uint64_t draw = 0;
};

// One sinusoid: amplitude * cos(2 pi line k / N + phase), plus its harmonics
// h = 2, 3, ... at amplitude * 10^(dBc / 20) and h times the argument.
struct Tone
{
    // A fractional spectral line of the source's N, or hertz when inHertz.
    double position = 0;
    bool inHertz = false;
    double amplitude = 0;
    // Degrees; empty for a fresh uniform phase in every draw.
    std::optional<double> phaseDegrees;
    // Levels of harmonics 2, 3, ... relative to the tone, in dB (dBc).
    std::vector<double> harmonicsDbc;
};

struct ToneList
{
    std::vector<Tone> tones;
    double dcOffset = 0;
};

// What an item of a tone list without a phase gets: 0 degrees, or a random
// phase (a study's default, so its draws do not all share one).
enum class DefaultPhase { zero, random };

// The text form, items separated by commas:
//   LINE:AMPLITUDE[:PHASE[:DBC/DBC/...]]  a tone; LINE may end in "hz" for hertz;
//                                         PHASE is degrees or "random";
//                                         DBC are harmonics 2, 3, ... in dBc
//   dc:VALUE                              the DC offset
// e.g. "100.3:1,107.5:0.001:random" or "1000hz:0.5:90:-60/-70,dc:0.01".
// Throws std::invalid_argument naming the bad item and the accepted forms
// for anything else (no tone, a line or amplitude that is not a finite
// number, a negative amplitude or frequency, a second DC offset).
ToneList parseToneList(std::string_view text, DefaultPhase defaultPhase);

enum class NoiseKind { none, uniform, gaussian };

// none; uniform:N, the bench's noise term 0.6 (R - N/2) with R uniform on
// 0 .. N-1 (N 0 .. 100, the bench's range); gaussian:SIGMA, normal with mean
// 0 and standard deviation SIGMA.
struct NoiseModel
{
    NoiseKind kind = NoiseKind::none;
    int range = 0;
    double sigma = 0;
};
// Throws std::invalid_argument naming the text and the accepted forms.
NoiseModel parseNoiseModel(std::string_view text);

// A mid-tread quantiser of bits bits over -fullScale .. +fullScale: codes
// -2^(bits-1) .. 2^(bits-1)-1 of step fullScale / 2^(bits-1), each sample
// rounded to the nearest code (halves away from zero) and clipped to the
// codes' range.
struct Quantiser
{
    int bits = 0;
    double fullScale = 1;
};
inline constexpr int kMinBits = 1;
inline constexpr int kMaxBits = 24;
// "BITS" (full scale 1) or "BITS:FULLSCALE"; throws std::invalid_argument.
Quantiser parseQuantiser(std::string_view text);
// "N", a power of two kMinSize .. kMaxSize; throws std::invalid_argument.
int parseSize(std::string_view text);

// A component of the source's signal, as whatever judges an estimate wants
// it: the line of the N-point spectrum it sits on (folded into 0 .. N/2) and
// its amplitude.
struct TrueTone
{
    double line;
    double amplitude;
};

class SignalSource
{
public:
    virtual ~SignalSource() = default;

    // N: the samples one synthesis gives.
    virtual int size() const = 0;
    // Hertz.
    virtual double sampleRate() const = 0;
    // What 0 dBFS is on the samples' scale.
    virtual double fullScale() const = 0;
    // The text form the source was given as ("bench", a tone list).
    virtual std::string description() const = 0;

    // The size() samples of draw key into samples (as many). Answers how
    // many samples the quantiser clipped (0 without one).
    virtual std::size_t synthesise(const DrawKey& key, std::span<double> samples) const = 0;

    // The tones of the signal (not its harmonics), in the order given.
    virtual std::vector<TrueTone> tones() const = 0;
};

// Which generator the bench source's noise comes from.
enum class BenchGenerator {
    // RandomState, read and advanced as the main window's cycle does; the
    // draw key is not used.
    cycle,
    // The accuracy study's StudyNoise(seed, draw): a study's draw bit for bit.
    seeded,
};

// Today's test signal (testsignal.h) at noise level noise and harmonic
// harmonic over samples 1 .. N, sampled every testsignal::kSamplingInterval.
// Full scale 1, as for any floating-point data.
class BenchSource : public SignalSource
{
public:
    // Throws std::invalid_argument for a noise or harmonic outside
    // 0 .. testsignal::kMaxRange or an N validSize refuses.
    BenchSource(int noise, int harmonic, int N, BenchGenerator generator);

    int size() const override { return m_size; }
    double sampleRate() const override;
    double fullScale() const override { return 1.0; }
    std::string description() const override { return "bench"; }
    std::size_t synthesise(const DrawKey& key, std::span<double> samples) const override;
    std::vector<TrueTone> tones() const override;

private:
    int m_noise;
    int m_harmonic;
    int m_size;
    BenchGenerator m_generator;
    // The noise-free part of every sample, shared by all draws.
    std::vector<long double> m_waves;
};

// A tone list with its noise and an optional quantiser. Full scale is the
// quantiser's, or 1 without one.
//
// Each tone is synthesised in extended precision from two cosines per block
// of 64 samples and per offset within a block (the angle-sum identity), not
// one per sample. Measured against the cosine of each sample's own angle
// (lines up to N/2, harmonics 1 .. 3, three phases), the sum differs by at
// most 1.7e-16 of the tone's amplitude at N = 256, 1.1e-15 at 2048 and
// 3.6e-14 at 65536: the size of the rounding of line * k that both carry,
// and far below any estimate's precision.
class ToneSource : public SignalSource
{
public:
    // Throws std::invalid_argument for an N validSize refuses, a sample rate
    // that is not a positive finite number, or a tone not strictly between
    // line 0 and the Nyquist line N/2. Harmonics beyond N/2 alias, as a
    // converter's do.
    ToneSource(ToneList list, NoiseModel noise, std::optional<Quantiser> quantiser, int N,
               double sampleRate, std::string description);

    int size() const override { return m_size; }
    double sampleRate() const override { return m_sampleRate; }
    double fullScale() const override { return m_quantiser ? m_quantiser->fullScale : 1.0; }
    std::string description() const override { return m_description; }
    std::size_t synthesise(const DrawKey& key, std::span<double> samples) const override;
    std::vector<TrueTone> tones() const override;

    // Tone t's line of this source's N, whether given in lines or hertz.
    double line(std::size_t t) const;

private:
    void addTones(const DrawKey& key, std::span<long double> sum) const;
    // amplitude * cos(angle(line, k, phase)) added to sum[k] for every k.
    void addCosine(long double amplitude, long double line, long double phase,
                   std::span<long double> sum) const;
    // Sample k's angle of a cosine at line (of this source's N) and phase.
    long double angle(long double line, std::size_t k, long double phase) const;
    void addNoise(const DrawKey& key, std::span<long double> sum) const;
    std::size_t quantise(std::span<const long double> sum, std::span<double> samples) const;

    ToneList m_list;
    NoiseModel m_noise;
    std::optional<Quantiser> m_quantiser;
    int m_size;
    double m_sampleRate;
    std::string m_description;
};

// 20 log10(amplitude / fullScale); -infinity for a zero amplitude.
double levelDbfs(double amplitude, double fullScale);

} // namespace signalsource
