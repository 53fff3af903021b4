/*
 * Turns the power spectrum of a sampled tone into its dynamic figures: level, SNR, SINAD, THD,
 * SFDR, effective bits, noise floor and leakage. The work rests on ownership of lines: DC claims
 * its lobe first, then the fundamental, then the harmonics in rising order, and what stays free is
 * taken as noise. Since a claim takes only free lines, that order decides who gets a shared line.
 * Wrong arguments throw, while data that cannot be measured come back as figures carrying a
 * reason. The clipping check at the end works on samples and shares no state with the rest.
 */
#include "analysis/dynamicfigures.h"

#include "analysis/printed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

namespace {

// Which component owns a line.
enum class Owner : std::uint8_t { free, dc, fundamental, harmonic };

// Takes a ratio of powers, not of amplitudes: 100 gives 20 dB. A ratio of 0 gives minus infinity,
// so a caller has to replace or rule out that case.
double decibels(double ratio)
{
    return 10.0 * std::log10(ratio);
}

// Calls visit(k) for each line k of 0 .. lastLine closer to f than half a
// lobe, counting the mirror images of f at -f and N - f, whose lobes reach
// back over DC and Nyquist.
template <typename Visit> void forLobe(double f, double half, std::size_t lastLine, Visit visit)
{
    const double n = 2.0 * double(lastLine);
    // The bounds are clamped while still doubles, because converting a negative double to size_t
    // is undefined.
    const double first = f < half ? 0.0 : std::ceil(f - half);
    const double last = f > double(lastLine) - half ? double(lastLine) : std::floor(f + half);
    for (auto k = std::size_t(first); double(k) <= last; ++k) {
        const double x = double(k);
        // The comparisons are strict, so a line exactly half away is left out: f = 10 with half =
        // 2 visits 9, 10 and 11. A line that meets several conditions is still visited once.
        if (std::abs(x - f) < half || x + f < half || std::abs(n - x - f) < half)
            visit(k);
    }
}

// The share of a line in the one-sided sum: PowerAt counts the Nyquist line's
// single bin twice (DC, counted once, is never noise here).
double lineWeight(std::size_t k, std::size_t lastLine)
{
    return k == 0 || k == lastLine ? 0.5 : 1.0;
}

// h f folded into 0 .. N/2 lines.
double folded(double lines, std::size_t lastLine)
{
    const double n = 2.0 * double(lastLine);
    double f = std::fmod(lines, n);
    return f > double(lastLine) ? n - f : f;
}

// The scaled spectrum together with the owner of each line. It only views the power values, which
// must outlive it, and needs at least one line, or lastLine() would wrap. A line's owner changes
// at most once, from free to its claimant.
class Spectrum
{
public:
    Spectrum(std::span<const double> power, double scale, double lobe)
        : m_power(power), m_scale(scale), m_lobe(lobe), m_owner(power.size(), Owner::free)
    {
    }

    std::size_t lastLine() const { return m_power.size() - 1; }
    double lobe() const { return m_lobe; }
    double at(std::size_t k) const { return m_power[k] * m_scale; }
    Owner owner(std::size_t k) const { return m_owner[k]; }

    // Claims the free lines of f's lobe for who; their power and count.
    std::pair<double, std::size_t> claim(double f, Owner who)
    {
        double sum = 0;
        std::size_t count = 0;
        forLobe(f, m_lobe, lastLine(), [&](std::size_t k) {
            // An earlier claimant keeps its line. A count of 0 therefore means that the whole lobe
            // was already taken, which is not the same as a lobe without power.
            if (m_owner[k] != Owner::free)
                return;
            m_owner[k] = who;
            sum += at(k);
            ++count;
        });
        return {sum, count};
    }

    // The power centroid of the lobe around f, iterated so that the lobe is
    // centred where its power is.
    double centroid(double f) const
    {
        for (int pass = 0; pass < 4; ++pass) {
            long double weighted = 0;
            long double total = 0;
            const auto first = std::size_t(std::max(0.0, std::ceil(f - m_lobe)));
            const auto last = std::size_t(std::min(double(lastLine()), std::floor(f + m_lobe)));
            for (std::size_t k = first; k <= last; ++k) {
                // Lines already claimed are skipped, so a strong neighbour cannot pull the centre
                // towards itself.
                if (std::abs(double(k) - f) >= m_lobe || m_owner[k] != Owner::free)
                    continue;
                weighted += static_cast<long double>(k) * at(k);
                total += at(k);
            }
            // Without free power in the lobe the position stays as it was, which also avoids
            // dividing 0 by 0.
            if (total <= 0)
                return f;
            f = double(weighted / total);
        }
        return f;
    }

    // The free line of largest power in [from, to]; lastLine() + 1 if none.
    std::size_t peak(double from, double to) const
    {
        // One past the end stands for "none yet". It has to be tested before at(best) is read, and
        // the strict comparison lets the lower line win a tie.
        std::size_t best = lastLine() + 1;
        const auto first = std::size_t(std::max(0.0, std::ceil(from)));
        const auto last = std::size_t(std::min(double(lastLine()), std::floor(to)));
        for (std::size_t k = first; k <= last; ++k)
            if (m_owner[k] == Owner::free && (best > lastLine() || at(k) > at(best)))
                best = k;
        return best;
    }

private:
    std::span<const double> m_power;
    double m_scale;
    double m_lobe;
    std::vector<Owner> m_owner;
};

// The noise a lobe is taken to hold, per line: the mean of the free lines,
// or where spurs lift the mean, their median over ln 2 (the median of a
// single spectrum's exponentially spread noise lines is ln 2 times their
// mean; averaging spectra moves the median up to the mean, so the smaller
// of the two is taken).
double lobeNoise(const Spectrum& spectrum, double mean)
{
    // A copy is needed because nth_element reorders what it works on.
    std::vector<double> free;
    free.reserve(spectrum.lastLine() + 1);
    for (std::size_t k = 0; k <= spectrum.lastLine(); ++k)
        if (spectrum.owner(k) == Owner::free)
            free.push_back(spectrum.at(k));
    if (free.empty())
        return mean;
    const auto middle = free.begin() + std::ptrdiff_t(free.size() / 2);
    std::nth_element(free.begin(), middle, free.end());
    // If a spur lifts the mean to 5 while the median stays at 0.7, the result is 0.7 / 0.693,
    // about 1.01, instead of 5.
    return std::min(mean, *middle / std::numbers::ln2);
}

// What one harmonic's claim brought in, kept until the noise per line is known and can be
// subtracted.
struct Component
{
    double line;
    double power; // lobe sum, noise included
    // How many lines the sum covers, and so how many shares of noise to take off; 0 if earlier
    // components own the whole lobe.
    std::size_t lines;
};

// Gives every figure the same reason and drops the harmonic rows. The lobe width and the
// fundamental's frequency keep what was set before the failure.
void failAll(DynamicFigures& figures, std::string why)
{
    for (Figure* f :
         {&figures.fundamentalDbfs, &figures.snrDb, &figures.sinadDb, &figures.thdDb,
          &figures.sfdrDb, &figures.sfdrHz, &figures.enobBits, &figures.noiseFloorDbfsPerLine,
          &figures.noiseFloorDbfsPerHz, &figures.leakageDbc})
        *f = Figure::notMeasurable(why);
    figures.harmonics.clear();
    // The text is moved only here, after the loop has used it for each figure.
    figures.failure = std::move(why);
}

void validate(std::span<const double> power, std::size_t size, const DynamicSettings& s)
{
    // Both DC and Nyquist are counted: a 1024-point window makes 513 lines.
    if (power.size() != size / 2 + 1)
        throw std::invalid_argument(
            printed("the spectrum holds %zu lines where a %zu-point window makes %zu", power.size(),
                    size, size / 2 + 1));
    if (!std::isfinite(s.sampleRate) || s.sampleRate <= 0)
        throw std::invalid_argument("the sample rate must be a positive finite number of Hz");
    if (!std::isfinite(s.fullScale) || s.fullScale <= 0)
        throw std::invalid_argument("the full scale must be a positive finite amplitude");
    if (s.harmonics < 2 || s.harmonics > kMaxHarmonics)
        throw std::invalid_argument(
            printed("the highest harmonic must be 2 .. %d, not %d", kMaxHarmonics, s.harmonics));
    if (s.fundamentalHz && (!std::isfinite(*s.fundamentalHz) || *s.fundamentalHz < 0 ||
                            *s.fundamentalHz > s.sampleRate / 2))
        throw std::invalid_argument(printed(
            "the fundamental must lie in 0 .. %g Hz (half the sample rate)", s.sampleRate / 2));
}

// Describes the first line that cannot be a power, or returns an empty string if there is none.
// Zero is accepted; the finiteness test is what catches NaN, as NaN < 0 is false.
std::string dataFault(std::span<const double> power)
{
    for (std::size_t k = 0; k < power.size(); ++k)
        if (!std::isfinite(power[k]) || power[k] < 0)
            return printed("line %zu holds %g, not a power", k, power[k]);
    return {};
}

} // namespace

fourier::WindowSpec defaultDynamicWindow()
{
    return {fourier::WindowFamily::Kaiser, TFastFourierWgtWin::fwRectangle, 24.0};
}

DynamicAnalyzer::DynamicAnalyzer(std::span<const long double> weights)
    : m_size(weights.size()), m_sumOfSquares(0), m_figures(fourier::windowFigures(weights)),
      m_response(weights)
{
    if (weights.size() < 16)
        throw std::invalid_argument("the figures need a window of 16 weights or more");
    // Dividing by this sum makes a tone's lobe add up to its mean square, whatever the scale of
    // the weights.
    for (long double w : weights)
        m_sumOfSquares += w * w;
}

// Per-spectrum state lives in locals, so one analyzer can serve any number of spectra made with
// its window. Each early return leaves all figures marked with the reason.
DynamicFigures DynamicAnalyzer::analyse(std::span<const double> power,
                                        const DynamicSettings& settings) const
{
    validate(power, m_size, settings);
    DynamicFigures figures;
    const double lobe = m_figures.firstNull;
    figures.lobeLines = std::isfinite(lobe) ? lobe : 0;
    if (const std::string fault = dataFault(power); !fault.empty()) {
        failAll(figures, fault);
        return figures;
    }
    const std::size_t lastLine = m_size / 2;
    // A lobe of 4 lines needs a last line of at least 32, that is 64 samples. The finiteness test
    // comes first because a window may have no null at all.
    if (!std::isfinite(lobe) || double(lastLine) < 8 * lobe) {
        failAll(figures, printed("too few samples: %zu lines leave no noise beside lobes of "
                                 "%.1f lines each side",
                                 lastLine, figures.lobeLines));
        return figures;
    }
    // Mean-square units: a sine of amplitude A sums to A^2 / 2 over its lobe.
    Spectrum spectrum(power, double(1.0L / m_sumOfSquares), lobe);
    // Claimed before the search, so that an offset can neither pass for the tone nor count as
    // noise.
    spectrum.claim(0.0, Owner::dc);

    const double linesPerHz = double(m_size) / settings.sampleRate;
    // A named fundamental is looked for within a lobe of where it was named.
    const double asked = settings.fundamentalHz ? *settings.fundamentalHz * linesPerHz : 0.0;
    const std::size_t peak = settings.fundamentalHz ? spectrum.peak(asked - lobe, asked + lobe)
                                                    : spectrum.peak(lobe, double(lastLine));
    // The range test guards the read: a peak one past the end means that no free line was found.
    if (peak <= lastLine && spectrum.at(peak) == 0) {
        failAll(figures, "no tone: every line away from DC is zero");
        return figures;
    }
    const double f = peak <= lastLine ? spectrum.centroid(double(peak)) : asked;
    figures.fundamentalHz = f / linesPerHz;
    if (f < 2 * lobe) {
        failAll(figures, printed("the fundamental at %.4g Hz lies at DC: its lobe meets DC's",
                                 figures.fundamentalHz));
        return figures;
    }
    if (f > double(lastLine) - lobe) {
        failAll(figures,
                printed("the fundamental at %.4g Hz lies at Nyquist: its lobe folds over it",
                        figures.fundamentalHz));
        return figures;
    }
    const auto [fundamentalSum, fundamentalLines] = spectrum.claim(f, Owner::fundamental);

    std::vector<Component> harmonics;
    for (int h = 2; h <= settings.harmonics; ++h) {
        const double line = folded(h * f, lastLine);
        const auto [sum, lines] = spectrum.claim(line, Owner::harmonic);
        harmonics.push_back({line, sum, lines});
    }

    // The noise: the mean free line, spread over all N/2 lines.
    double noiseSum = 0;
    double noiseWeight = 0;
    std::size_t loudest = lastLine + 1;
    for (std::size_t k = 0; k <= lastLine; ++k) {
        if (spectrum.owner(k) != Owner::free)
            continue;
        // Spurs that are not harmonics are on free lines too, so they count towards the noise.
        noiseSum += spectrum.at(k) * lineWeight(k, lastLine);
        noiseWeight += lineWeight(k, lastLine);
        if (loudest > lastLine || spectrum.at(k) > spectrum.at(loudest))
            loudest = k;
    }
    // Claimed lines are assumed to hold the mean noise as well: a mean of 2e-9 over 512 lines
    // makes 1.024e-6. If no line is free this is 0 / 0, and the NaN ends in the failure below.
    const double noise = noiseSum / noiseWeight * double(lastLine);
    const double noiseLine = lobeNoise(spectrum, noiseSum / noiseWeight);

    const double tone = fundamentalSum - noiseLine * double(fundamentalLines);
    // Written as a negated "greater" so that NaN fails, as does a tone of 0 over noise of 0.
    if (!(tone > std::pow(10.0, kToneOverNoiseDb / 10) * noiseLine * double(fundamentalLines))) {
        failAll(figures, printed("no tone stands %g dB above the noise", kToneOverNoiseDb));
        return figures;
    }
    // The mean square of a full-scale sine, so that such a sine reads 0 dBFS.
    const double fullScalePower = settings.fullScale * settings.fullScale / 2;
    figures.fundamentalDbfs = Figure::of(decibels(tone / fullScalePower));

    double distortion = 0;
    double spur = 0;
    double spurLine = 0;
    for (std::size_t i = 0; i < harmonics.size(); ++i) {
        const Component& c = harmonics[i];
        HarmonicRow row{int(i) + 2, c.line / linesPerHz, {}};
        const double level = c.power - noiseLine * double(c.lines);
        // Tested first because an empty claim also has level 0 and would otherwise be reported as
        // below the noise.
        if (c.lines == 0)
            row.levelDbc = Figure::notMeasurable("its lobe is owned by an earlier component");
        else if (level <= 0)
            row.levelDbc = Figure::notMeasurable("below the noise");
        else {
            row.levelDbc = Figure::of(decibels(level / tone));
            distortion += level;
        }
        // Compared with the noise still included, as the free spur's lobe below is, so the two are
        // on equal terms.
        if (c.power > spur) {
            spur = c.power;
            spurLine = c.line;
        }
        figures.harmonics.push_back(row);
    }
    if (loudest <= lastLine) {
        const double centre = spectrum.centroid(double(loudest));
        double sum = 0;
        // Only free lines are added, so a spur beside a harmonic does not take in the harmonic's
        // power.
        forLobe(centre, lobe, lastLine, [&](std::size_t k) {
            if (spectrum.owner(k) == Owner::free)
                sum += spectrum.at(k);
        });
        if (sum > spur) {
            spur = sum;
            spurLine = centre;
        }
    }

    figures.snrDb = Figure::of(decibels(tone / noise));
    const double sinad = decibels(tone / (noise + distortion));
    figures.sinadDb = Figure::of(sinad);
    figures.thdDb = distortion > 0 ? Figure::of(decibels(distortion / tone))
                                   : Figure::notMeasurable("no harmonic stands above the noise");
    if (spur > 0) {
        figures.sfdrDb = Figure::of(decibels(tone / spur));
        figures.sfdrHz = Figure::of(spurLine / linesPerHz);
    } else {
        figures.sfdrDb = Figure::notMeasurable("no spur: every other line is zero");
        figures.sfdrHz = figures.sfdrDb;
    }
    // Subtracting the tone's level refers the result to full scale: a SINAD of 68 dB at -6 dBFS
    // gives (68 - 1.76 + 6) / 6.02 = 12 bits.
    figures.enobBits = Figure::of((sinad - 1.76 - figures.fundamentalDbfs.value) / 6.02);
    const double perLine = noise * m_figures.noiseBandwidth / double(lastLine);
    figures.noiseFloorDbfsPerLine = Figure::of(decibels(perLine / fullScalePower));
    figures.noiseFloorDbfsPerHz =
        Figure::of(decibels(noise / (settings.sampleRate / 2) / fullScalePower));
    // Without noise the decibels above came out infinite, so they are replaced by a reason here.
    if (noise <= 0) {
        for (Figure* fig :
             {&figures.snrDb, &figures.noiseFloorDbfsPerLine, &figures.noiseFloorDbfsPerHz})
            *fig = Figure::notMeasurable("no noise: every free line is zero");
        // SINAD stays finite while there is distortion. Otherwise it and the effective bits take
        // over the reason just stored in snrDb, so this must follow the loop.
        if (distortion <= 0)
            figures.sinadDb = figures.enobBits = figures.snrDb;
    }

    long double captured = 0;
    forLobe(f, lobe, lastLine, [&](std::size_t k) {
        const long double r = m_response(double(k) - f);
        captured += r * r;
    });
    // The share of the tone's power outside its lobe. Capturing 1.495 of a noise bandwidth of 1.5
    // leaves 0.0033, about -24.8 dB. Rounding can bring this to 0 or below, where the logarithm
    // has no finite value, hence the floor.
    const double leaked = double(1.0L - captured / m_figures.noiseBandwidth);
    figures.leakageDbc =
        Figure::of(std::max(kLeakageFloorDbc, leaked > 0 ? decibels(leaked) : kLeakageFloorDbc));
    return figures;
}

// Returns an empty string if the samples do not count as clipped.
std::string clippingReason(std::span<const double> samples, double fullScale)
{
    if (!std::isfinite(fullScale) || fullScale <= 0)
        throw std::invalid_argument("the full scale must be a positive finite amplitude");
    // The negated comparison also counts NaN samples as being at the rails.
    const auto atRails = std::size_t(std::count_if(
        samples.begin(), samples.end(), [&](double x) { return !(std::abs(x) < fullScale); }));
    // A sine that peaks exactly at full scale rounds a few samples onto it.
    const std::size_t allowed = std::max<std::size_t>(2, samples.size() / 1000);
    // 500 samples may have 2 at the rails and 10000 may have 10; one more is reported as clipping.
    if (atRails <= allowed)
        return {};
    return printed("clipped: %zu of %zu samples lie at or beyond full scale (%g)", atRails,
                   samples.size(), fullScale);
}
