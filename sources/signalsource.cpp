/*
 * Makes test signals with known content and parses the text that describes them. The parsers turn
 * text into tone lists, noise models, quantisers and sizes, and throw std::invalid_argument with
 * the accepted forms when it does not fit. BenchSource adds noise to the bench's waves, while
 * ToneSource sums offset, tones and noise in long double and quantises last. Each source also
 * lists its true tones by line and amplitude, for comparison with a measured spectrum. ToneSource
 * derives its random phases and noise from the draw key alone, so a draw can be repeated.
 */
#include "sources/signalsource.h"

#include "benchcore/numbertext.h"
#include "benchcore/randomstate.h"
#include "benchcore/testsignal.h"
#include "sources/studynoise.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace signalsource {

namespace {

using numbertext::trimmed;

// Folds ASCII letters only, whatever the locale; texts of different length are unequal.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? char(x - 'A' + 'a') : x) ==
               (y >= 'A' && y <= 'Z' ? char(y - 'A' + 'a') : y);
    });
}

// A finite number in the C locale, the whole text; empty otherwise.
std::optional<double> number(std::string_view text)
{
    const std::optional<double> value = numbertext::number(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<int> wholeNumber(std::string_view text)
{
    text = trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached, so "12x" is refused, and so is a number too large for int.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Empty fields are kept: "a::b" gives three parts and an empty text gives one empty part, so
// callers may use the first part without a test. The parts are views into text, which must outlive
// them.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// Never returns, so callers can use the parsed value straight after their test.
[[noreturn]] void refuse(std::string_view what, std::string_view text, std::string_view accepted)
{
    throw std::invalid_argument(std::string(what) + " \u201c" + std::string(text) +
                                "\u201d is not " + std::string(accepted));
}

constexpr std::string_view kToneForms =
    "LINE:AMPLITUDE[:PHASE[:DBC/DBC/...]] (LINE a fractional line or HERTZhz above 0, "
    "AMPLITUDE 0 or more, PHASE degrees or random, DBC the levels of harmonics 2, 3, ... in "
    "dBc) or dc:VALUE";

Tone parseTone(std::string_view item, DefaultPhase defaultPhase)
{
    const std::vector<std::string_view> fields = split(item, ':');
    if (fields.size() < 2 || fields.size() > 4)
        refuse("tone", item, kToneForms);
    Tone tone;
    std::string_view position = trimmed(fields[0]);
    if (position.size() > 2 && equalsIgnoringCase(position.substr(position.size() - 2), "hz")) {
        tone.inHertz = true;
        // The unit has to go first, as number() accepts nothing but the number.
        position.remove_suffix(2);
    }
    const auto where = number(position);
    const auto amplitude = number(fields[1]);
    if (!where || !(*where > 0) || !amplitude || *amplitude < 0)
        refuse("tone", item, kToneForms);
    tone.position = *where;
    tone.amplitude = *amplitude;
    if (fields.size() >= 3 && equalsIgnoringCase(trimmed(fields[2]), "random")) {
        // An empty phase is the mark for random: addTones() then draws one for each key.
        tone.phaseDegrees.reset();
    } else if (fields.size() >= 3) {
        const auto phase = number(fields[2]);
        if (!phase)
            refuse("tone", item, kToneForms);
        tone.phaseDegrees = *phase;
    } else if (defaultPhase == DefaultPhase::zero) {
        tone.phaseDegrees = 0.0;
    }
    if (fields.size() == 4) {
        for (std::string_view level : split(fields[3], '/')) {
            const auto dbc = number(level);
            if (!dbc)
                refuse("tone", item, kToneForms);
            // Entry 0 is harmonic 2, the offset addTones() counts on.
            tone.harmonicsDbc.push_back(*dbc);
        }
    }
    return tone;
}

// A study's other random numbers, apart from the noise draws StudyNoise
// gives: a counter-based stream per use, keyed like StudyNoise by seed and
// draw but with a salt of its own, so no stream repeats another's values.
class SourceRandom
{
public:
    enum Stream : std::uint64_t { phase = 1, gaussian = 2 };

    // draw + 1 makes draw 0 shift the mixed seed too.
    explicit SourceRandom(const DrawKey& key)
        : m_key(StudyNoise::mix(StudyNoise::mix(key.seed ^ kSalt) + (key.draw + 1) * kGamma))
    {
    }

    // Uniform on [0, 1) with 53 random bits.
    double uniform(Stream stream, std::uint64_t index) const
    {
        // The stream number sits above bit 40, so the streams stay apart as long as index is below
        // 2^40.
        const std::uint64_t counter = (std::uint64_t(stream) << 40) | index;
        // Dropping 11 of 64 bits leaves 53, which a double holds exactly; the largest result is 1
        // - 2^-53, never 1.
        return double(StudyNoise::mix(m_key + (counter + 1) * kGamma) >> 11) * 0x1p-53;
    }

private:
    static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15u;
    static constexpr std::uint64_t kSalt = 0xC2B2AE3D27D4EB4Fu;
    std::uint64_t m_key;
};

// Sample k's standard normal value by the Box-Muller transform, two samples
// per pair of uniforms; 1 - u keeps the logarithm's argument in (0, 1].
long double standardNormal(const SourceRandom& random, std::uint64_t k)
{
    // Samples 6 and 7 are both pair 3 and use uniforms 6 and 7, one taking the cosine and the
    // other the sine. The value depends only on the key and k, so samples can be made in any
    // order.
    const std::uint64_t pair = k / 2;
    const long double u1 = 1.0L - random.uniform(SourceRandom::gaussian, 2 * pair);
    const long double u2 = random.uniform(SourceRandom::gaussian, 2 * pair + 1);
    const long double radius = std::sqrt(-2.0L * std::log(u1));
    const long double angle = 2 * std::numbers::pi_v<long double> * u2;
    return radius * (k % 2 == 0 ? std::cos(angle) : std::sin(angle));
}

// The line a component at line folds to in an N-point spectrum of real samples.
double foldedLine(double line, int N)
{
    const double period = std::fmod(line, double(N));
    return period > N / 2.0 ? N - period : period;
}

} // namespace

bool validSize(int N)
{
    // The range test comes first, so a negative N never reaches the unsigned conversion.
    return N >= kMinSize && N <= kMaxSize && std::has_single_bit(unsigned(N));
}

ToneList parseToneList(std::string_view text, DefaultPhase defaultPhase)
{
    ToneList list;
    bool dcGiven = false;
    for (std::string_view item : split(text, ',')) {
        item = trimmed(item);
        const std::vector<std::string_view> fields = split(item, ':');
        // A DC item is picked out before parseTone(), which would refuse "dc" as a position.
        if (fields.size() == 2 && equalsIgnoringCase(trimmed(fields[0]), "dc")) {
            const auto value = number(fields[1]);
            if (!value || dcGiven)
                refuse("item", item, dcGiven ? "allowed: one DC offset only" : kToneForms);
            list.dcOffset = *value;
            dcGiven = true;
            continue;
        }
        list.tones.push_back(parseTone(item, defaultPhase));
    }
    // A DC offset alone is not enough; at least one tone is needed.
    if (list.tones.empty())
        refuse("tone list", text, "a list with at least one tone: " + std::string(kToneForms));
    return list;
}

NoiseModel parseNoiseModel(std::string_view text)
{
    constexpr std::string_view accepted =
        "none, uniform:N (N a whole number 0..100) or gaussian:SIGMA (SIGMA 0 or more)";
    const std::string_view t = trimmed(text);
    if (equalsIgnoringCase(t, "none"))
        return {};
    // Without a colon, kind is the whole text and value is empty. A bad number and an unknown kind
    // both fall through to the same refusal at the end.
    const auto colon = t.find(':');
    const std::string_view kind = t.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? "" : t.substr(colon + 1);
    if (equalsIgnoringCase(kind, "uniform")) {
        const auto range = wholeNumber(value);
        if (range && *range >= 0 && *range <= testsignal::kMaxRange)
            return {NoiseKind::uniform, *range, 0.0};
    } else if (equalsIgnoringCase(kind, "gaussian")) {
        const auto sigma = number(value);
        if (sigma && *sigma >= 0)
            return {NoiseKind::gaussian, 0, *sigma};
    }
    refuse("noise model", text, accepted);
}

Quantiser parseQuantiser(std::string_view text)
{
    constexpr std::string_view accepted =
        "BITS or BITS:FULLSCALE (BITS a whole number 1..24, FULLSCALE above 0)";
    const std::vector<std::string_view> fields = split(text, ':');
    const auto bits = wholeNumber(fields[0]);
    // "16" means full scale 1 and "16:2" full scale 2. With more than two fields the default is
    // only a placeholder, as the count is refused below.
    const auto fullScale = fields.size() == 2 ? number(fields[1]) : std::optional(1.0);
    if (fields.size() > 2 || !bits || *bits < kMinBits || *bits > kMaxBits || !fullScale ||
        !(*fullScale > 0))
        refuse("quantiser", text, accepted);
    return {*bits, *fullScale};
}

int parseSize(std::string_view text)
{
    const auto N = wholeNumber(text);
    if (!N || !validSize(*N))
        refuse("size", text,
               "a power of two " + std::to_string(kMinSize) + ".." + std::to_string(kMaxSize));
    return *N;
}

// Half of full scale gives about -6.02 dB, full scale gives 0, and amplitude 0 gives minus
// infinity.
double levelDbfs(double amplitude, double fullScale)
{
    return 20 * std::log10(amplitude / fullScale);
}

BenchSource::BenchSource(int noise, int harmonic, int N, BenchGenerator generator)
    : m_noise(noise), m_harmonic(harmonic), m_size(N), m_generator(generator)
{
    const auto inRange = [](int v) { return v >= 0 && v <= testsignal::kMaxRange; };
    if (!inRange(noise) || !inRange(harmonic) || !validSize(N))
        throw std::invalid_argument("the bench signal takes noise and harmonic 0..100 and a "
                                    "power of two 64..65536 samples");
    // The waves are the same for every draw, so they are made once here. Only the seeded path of
    // synthesise() reads them.
    if (generator == BenchGenerator::seeded) {
        m_waves.resize(std::size_t(N));
        testsignal::fillWaves(1, harmonic, m_waves);
    }
}

double BenchSource::sampleRate() const
{
    return 1.0 / testsignal::kSamplingInterval;
}

// The cycle path does not use key. The seeded path needs samples no longer than N, the length of
// the stored waves. Nothing is quantised, so the clipped count is 0.
std::size_t BenchSource::synthesise(const DrawKey& key, std::span<double> samples) const
{
    if (m_generator == BenchGenerator::cycle) {
        testsignal::fillSamples(1, m_harmonic, m_noise, RandomBelow, samples);
        return 0;
    }
    const StudyNoise noise(key.seed, key.draw);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            testsignal::withNoise(m_waves[i], noise.below(std::uint32_t(i), m_noise), m_noise);
    return 0;
}

std::vector<TrueTone> BenchSource::tones() const
{
    std::vector<TrueTone> all;
    // Components beyond the Nyquist line are listed where they fold to, which is where a spectrum
    // shows them.
    for (const testsignal::Component& c : testsignal::components(m_harmonic)) {
        if (c.present())
            all.push_back({foldedLine(c.line(m_size), m_size), c.amplitude});
    }
    return all;
}

ToneSource::ToneSource(ToneList list, NoiseModel noise, std::optional<Quantiser> quantiser, int N,
                       double sampleRate, std::string description)
    : m_list(std::move(list)), m_noise(noise), m_quantiser(quantiser), m_size(N),
      m_sampleRate(sampleRate), m_description(std::move(description))
{
    if (!validSize(N))
        throw std::invalid_argument("size " + std::to_string(N) + " is not a power of two " +
                                    std::to_string(kMinSize) + ".." + std::to_string(kMaxSize));
    // Has to precede the tone loop, since line() divides by the rate for tones given in hertz.
    if (!(sampleRate > 0) || !std::isfinite(sampleRate))
        throw std::invalid_argument("the sample rate must be above 0 Hz");
    for (std::size_t t = 0; t < m_list.tones.size(); ++t) {
        // The negated form also refuses NaN. Only the fundamental is tested: a harmonic above N/2
        // is still synthesised and folds back through sampling.
        if (!(line(t) > 0 && line(t) < N / 2.0))
            throw std::invalid_argument("tone " + std::to_string(t + 1) + " lies at line " +
                                        std::to_string(line(t)) + ", outside 0 .. " +
                                        std::to_string(N / 2) + " (the Nyquist line)");
    }
}

double ToneSource::line(std::size_t t) const
{
    const Tone& tone = m_list.tones[t];
    return tone.inHertz ? tone.position * m_size / m_sampleRate : tone.position;
}

// Noise is added before quantising, so it goes through the rounding and clipping like the tones.
// The result is the number of clipped samples.
std::size_t ToneSource::synthesise(const DrawKey& key, std::span<double> samples) const
{
    std::vector<long double> sum(samples.size(), static_cast<long double>(m_list.dcOffset));
    addTones(key, sum);
    addNoise(key, sum);
    return quantise(sum, samples);
}

void ToneSource::addTones(const DrawKey& key, std::span<long double> sum) const
{
    const SourceRandom random(key);
    constexpr long double twoPi = 2 * std::numbers::pi_v<long double>;
    for (std::size_t t = 0; t < m_list.tones.size(); ++t) {
        const Tone& tone = m_list.tones[t];
        // A random phase is indexed by the tone's place in the list, so reordering the tones
        // changes which phase each one gets.
        const long double phase = tone.phaseDegrees
                                      ? *tone.phaseDegrees * twoPi / 360
                                      : twoPi * random.uniform(SourceRandom::phase, t);
        // h = 1 is the fundamental and h = 2 takes the first listed level; -60 dBc makes 0.001 of
        // the tone's amplitude. Phase is multiplied by h like the line, so the harmonics keep
        // their position relative to the fundamental and the waveform's shape does not depend on
        // the phase.
        for (std::size_t h = 1; h <= tone.harmonicsDbc.size() + 1; ++h) {
            const long double amplitude =
                h == 1 ? tone.amplitude
                       : tone.amplitude * std::pow(10.0L, tone.harmonicsDbc[h - 2] / 20.0L);
            addCosine(amplitude, h * static_cast<long double>(line(t)), h * phase, sum);
        }
    }
}

long double ToneSource::angle(long double line, std::size_t k, long double phase) const
{
    constexpr long double twoPi = 2 * std::numbers::pi_v<long double>;
    const auto N = static_cast<long double>(m_size);
    // The cycles are reduced to one period before the angle is formed, so a
    // late sample's argument keeps its fractional part exactly.
    return twoPi * std::fmod(line * k, N) / N + phase;
}

void ToneSource::addCosine(long double amplitude, long double line, long double phase,
                           std::span<long double> sum) const
{
    // cos(a_b + o_j) = cos a_b cos o_j - sin a_b sin o_j for sample b + j,
    // a_b the angle of the block's first sample and o_j that of the offset
    // (its error is measured in the header).
    constexpr std::size_t kBlock = 64;
    std::array<long double, kBlock> cosines{};
    std::array<long double, kBlock> sines{};
    // A signal shorter than a block shrinks the table; for an empty one the block is 0 and neither
    // loop runs.
    const std::size_t block = std::min(kBlock, sum.size());
    for (std::size_t j = 0; j < block; ++j) {
        // Phase is left out here because the block's start angle already carries it; adding it
        // twice would shift the tone.
        const long double offset = angle(line, j, 0);
        cosines[j] = std::cos(offset);
        sines[j] = std::sin(offset);
    }
    // For 1024 samples this takes 64 offset and 16 start angles instead of 1024. Every block
    // starts from a freshly computed angle, so rounding errors do not build up from block to
    // block.
    for (std::size_t first = 0; first < sum.size(); first += block) {
        const long double start = angle(line, first, phase);
        const long double c = amplitude * std::cos(start);
        const long double s = amplitude * std::sin(start);
        const std::size_t count = std::min(block, sum.size() - first);
        for (std::size_t j = 0; j < count; ++j)
            sum[first + j] += c * cosines[j] - s * sines[j];
    }
}

void ToneSource::addNoise(const DrawKey& key, std::span<long double> sum) const
{
    if (m_noise.kind == NoiseKind::uniform) {
        // The bench's noise term, from the study's generator.
        const StudyNoise noise(key.seed, key.draw);
        const int n = m_noise.range;
        // Subtracting half the range centres the draws: with range 10, a draw of 5 adds nothing
        // and a draw of 0 adds -3.
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += (noise.below(std::uint32_t(k), n) - 0.5L * n) * 0.6L;
    } else if (m_noise.kind == NoiseKind::gaussian) {
        // Uses the same key as the random phases in addTones(), but another stream, so the two do
        // not share values.
        const SourceRandom random(key);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += m_noise.sigma * standardNormal(random, k);
    }
}

std::size_t ToneSource::quantise(std::span<const long double> sum, std::span<double> samples) const
{
    if (!m_quantiser) {
        // Without a quantiser the sum is rounded once, to double, and nothing counts as clipped.
        std::ranges::transform(sum, samples.begin(), [](long double v) { return double(v); });
        return 0;
    }
    // 16 bits and full scale 1 give codes -32768 to 32767 and a step of 2^-15.
    const long double codes = std::ldexp(1.0L, m_quantiser->bits - 1);
    const long double step = m_quantiser->fullScale / codes;
    std::size_t clipped = 0;
    for (std::size_t k = 0; k < sum.size(); ++k) {
        // Halves round away from zero, so 2.5 steps become code 3.
        long double code = std::round(sum[k] / step);
        // The limits are tested after rounding, so 32767.4 steps are not clipped. The range is
        // lopsided: with 16 bits and full scale 1, a sum of 1 becomes code 32768, is cut to 32767
        // and counted, while -1 fits exactly.
        if (code < -codes || code > codes - 1) {
            code = std::clamp(code, -codes, codes - 1);
            ++clipped;
        }
        samples[k] = double(code * step);
    }
    return clipped;
}

// Lists the fundamentals in list order, without their harmonics or the DC offset. No folding is
// needed, since the constructor keeps each line between 0 and N/2.
std::vector<TrueTone> ToneSource::tones() const
{
    std::vector<TrueTone> all;
    for (std::size_t t = 0; t < m_list.tones.size(); ++t)
        all.push_back({line(t), m_list.tones[t].amplitude});
    return all;
}

} // namespace signalsource
