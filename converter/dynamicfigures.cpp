#include "converter/dynamicfigures.h"

#include "benchcore/printed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <variant>

namespace {

// Which component owns a line.
enum class Owner : std::uint8_t { free, dc, fundamental, harmonic };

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
    const double first = f < half ? 0.0 : std::ceil(f - half);
    const double last = f > double(lastLine) - half ? double(lastLine) : std::floor(f + half);
    for (auto k = std::size_t(first); double(k) <= last; ++k) {
        const double x = double(k);
        if (std::abs(x - f) < half || x + f < half || std::abs(n - x - f) < half)
            visit(k);
    }
}

// The share of a line in the one-sided sum: PowerAt counts the Nyquist
// line's single bin twice. (DC, counted once, always belongs to DC's lobe.)
double lineWeight(std::size_t k, std::size_t lastLine)
{
    return k == lastLine ? 0.5 : 1.0;
}

// h f folded into 0 .. N/2 lines.
double folded(double lines, std::size_t lastLine)
{
    const double n = 2.0 * double(lastLine);
    double f = std::fmod(lines, n);
    return f > double(lastLine) ? n - f : f;
}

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

    // Claims the free lines of f's lobe for who; their power and how many
    // lines they make (Nyquist's counting half).
    std::pair<double, double> claim(double f, Owner who)
    {
        double sum = 0;
        double count = 0;
        forLobe(f, m_lobe, lastLine(), [&](std::size_t k) {
            if (m_owner[k] != Owner::free)
                return;
            m_owner[k] = who;
            sum += at(k) * lineWeight(k, lastLine());
            count += lineWeight(k, lastLine());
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
                if (std::abs(double(k) - f) >= m_lobe || m_owner[k] != Owner::free)
                    continue;
                weighted += static_cast<long double>(k) * at(k);
                total += at(k);
            }
            if (total <= 0)
                return f;
            f = double(weighted / total);
        }
        return f;
    }

    // The free line of largest power in [from, to]; lastLine() + 1 if none.
    std::size_t peak(double from, double to) const
    {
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
    std::vector<double> free;
    free.reserve(spectrum.lastLine() + 1);
    for (std::size_t k = 0; k <= spectrum.lastLine(); ++k)
        if (spectrum.owner(k) == Owner::free)
            free.push_back(spectrum.at(k));
    if (free.empty())
        return mean;
    const auto middle = free.begin() + std::ptrdiff_t(free.size() / 2);
    std::nth_element(free.begin(), middle, free.end());
    return std::min(mean, *middle / std::numbers::ln2);
}

struct Component
{
    double line;
    double power; // lobe sum, noise included
    double lines;
};

// ratio in dB, or not measurable for why when the ratio is zero or has no
// denominator (so that no division by zero or logarithm of zero is done).
Figure ratioDb(double numerator, double denominator, const char* why)
{
    if (!(numerator > 0) || !(denominator > 0))
        return Figure::notMeasurable(why);
    return Figure::of(decibels(numerator / denominator));
}

struct Noise
{
    // Mean-square noise over all N/2 lines.
    double total;
    // What a lobe is taken to hold, per line (lobeNoise).
    double perLobeLine;
    // The free line of most power; lastLine + 1 when none is free.
    std::size_t loudest;
};

// The mean free line spread over all N/2 lines, so that the lines the
// components own count as noise too.
Noise measureNoise(const Spectrum& spectrum)
{
    const std::size_t lastLine = spectrum.lastLine();
    double sum = 0;
    double weight = 0;
    std::size_t loudest = lastLine + 1;
    for (std::size_t k = 0; k <= lastLine; ++k) {
        if (spectrum.owner(k) != Owner::free)
            continue;
        sum += spectrum.at(k) * lineWeight(k, lastLine);
        weight += lineWeight(k, lastLine);
        if (loudest > lastLine || spectrum.at(k) > spectrum.at(loudest))
            loudest = k;
    }
    const double mean = weight > 0 ? sum / weight : 0.0;
    return {mean * double(lastLine), lobeNoise(spectrum, mean), loudest};
}

// The fundamental's line, or why there is none to measure.
std::variant<double, std::string>
locateFundamental(Spectrum& spectrum, std::optional<double> askedLine, double linesPerHz)
{
    const double lobe = spectrum.lobe();
    const double lastLine = double(spectrum.lastLine());
    // A named fundamental is looked for within a lobe of where it was named.
    const std::size_t peak = askedLine ? spectrum.peak(*askedLine - lobe, *askedLine + lobe)
                                       : spectrum.peak(lobe, lastLine);
    if (peak <= spectrum.lastLine() && spectrum.at(peak) == 0)
        return std::string("no tone: every line away from DC is zero");
    const double f = peak <= spectrum.lastLine() ? spectrum.centroid(double(peak)) : *askedLine;
    if (f < 2 * lobe)
        return printed("the fundamental at %.4g Hz lies at DC: its lobe meets DC's",
                       f / linesPerHz);
    if (f > lastLine - lobe)
        return printed("the fundamental at %.4g Hz lies at Nyquist: its lobe folds over it",
                       f / linesPerHz);
    return f;
}

// The largest of the harmonics and the loudest free lobe, by raw lobe sum:
// what a reader of the spectrum sees as the worst spur.
std::pair<double, double> worstSpur(const Spectrum& spectrum,
                                    const std::vector<Component>& harmonics, std::size_t loudest)
{
    double power = 0;
    double line = 0;
    for (const Component& c : harmonics)
        if (c.power > power) {
            power = c.power;
            line = c.line;
        }
    if (loudest > spectrum.lastLine())
        return {power, line};
    const double centre = spectrum.centroid(double(loudest));
    double sum = 0;
    forLobe(centre, spectrum.lobe(), spectrum.lastLine(), [&](std::size_t k) {
        if (spectrum.owner(k) == Owner::free)
            sum += spectrum.at(k) * lineWeight(k, spectrum.lastLine());
    });
    return sum > power ? std::pair{sum, centre} : std::pair{power, line};
}

// The harmonic table, each level net of the noise its lobe holds; the
// distortion power (the sum of the measured levels).
double fillHarmonics(DynamicFigures& figures, const std::vector<Component>& harmonics,
                     double noisePerLine, double tone, double linesPerHz)
{
    double distortion = 0;
    for (std::size_t i = 0; i < harmonics.size(); ++i) {
        const Component& c = harmonics[i];
        HarmonicRow row{int(i) + 2, c.line / linesPerHz, {}};
        const double level = c.power - noisePerLine * c.lines;
        if (c.lines == 0) {
            row.levelDbc = Figure::notMeasurable("its lobe is owned by an earlier component");
        } else if (!(level > 0)) {
            row.levelDbc = Figure::notMeasurable("below the noise");
        } else {
            row.levelDbc = Figure::of(decibels(level / tone));
            distortion += level;
        }
        figures.harmonics.push_back(row);
    }
    return distortion;
}

void failAll(DynamicFigures& figures, std::string why)
{
    for (Figure* f :
         {&figures.fundamentalDbfs, &figures.snrDb, &figures.sinadDb, &figures.thdDb,
          &figures.sfdrDb, &figures.sfdrHz, &figures.enobBits, &figures.noiseFloorDbfsPerLine,
          &figures.noiseFloorDbfsPerHz, &figures.leakageDbc})
        *f = Figure::notMeasurable(why);
    figures.harmonics.clear();
    figures.failure = std::move(why);
}

void validate(std::span<const double> power, std::size_t size, const DynamicSettings& s)
{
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

std::string powerFault(std::span<const double> power)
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
    for (long double w : weights)
        m_sumOfSquares += w * w;
}

DynamicFigures DynamicAnalyzer::analyse(std::span<const double> power,
                                        const DynamicSettings& settings) const
{
    validate(power, m_size, settings);
    DynamicFigures figures;
    const double lobe = m_figures.firstNull;
    figures.lobeLines = std::isfinite(lobe) ? lobe : 0;
    if (const std::string fault = powerFault(power); !fault.empty()) {
        failAll(figures, fault);
        return figures;
    }
    const std::size_t lastLine = m_size / 2;
    if (!std::isfinite(lobe) || double(lastLine) < 8 * lobe) {
        failAll(figures, printed("too few samples: %zu lines leave no noise beside lobes of "
                                 "%.1f lines each side",
                                 lastLine, figures.lobeLines));
        return figures;
    }
    // Mean-square units: a sine of amplitude A sums to A^2 / 2 over its lobe.
    Spectrum spectrum(power, double(1.0L / m_sumOfSquares), lobe);
    spectrum.claim(0.0, Owner::dc);

    const double linesPerHz = double(m_size) / settings.sampleRate;
    const auto located = locateFundamental(
        spectrum,
        settings.fundamentalHz ? std::optional(*settings.fundamentalHz * linesPerHz) : std::nullopt,
        linesPerHz);
    if (const auto* why = std::get_if<std::string>(&located)) {
        failAll(figures, *why);
        return figures;
    }
    const double f = std::get<double>(located);
    figures.fundamentalHz = f / linesPerHz;
    const auto [fundamentalSum, fundamentalLines] = spectrum.claim(f, Owner::fundamental);
    std::vector<Component> harmonics;
    for (int h = 2; h <= settings.harmonics; ++h) {
        const double line = folded(h * f, lastLine);
        const auto [sum, lines] = spectrum.claim(line, Owner::harmonic);
        harmonics.push_back({line, sum, lines});
    }
    const Noise noise = measureNoise(spectrum);

    const double inLobe = noise.perLobeLine * fundamentalLines;
    const double tone = fundamentalSum - inLobe;
    if (!(tone > std::pow(10.0, kToneOverNoiseDb / 10) * inLobe) || !(tone > 0)) {
        failAll(figures, printed("no tone stands %g dB above the noise", kToneOverNoiseDb));
        return figures;
    }
    const double fullScalePower = settings.fullScale * settings.fullScale / 2;
    figures.fundamentalDbfs = Figure::of(decibels(tone / fullScalePower));
    const double distortion =
        fillHarmonics(figures, harmonics, noise.perLobeLine, tone, linesPerHz);
    const auto [spur, spurLine] = worstSpur(spectrum, harmonics, noise.loudest);

    figures.snrDb = ratioDb(tone, noise.total, "no noise: every free line is zero");
    figures.sinadDb = ratioDb(tone, noise.total + distortion, "no noise and no distortion");
    figures.thdDb = ratioDb(distortion, tone, "no harmonic stands above the noise");
    figures.sfdrDb = ratioDb(tone, spur, "no spur: every other line is zero");
    figures.sfdrHz = figures.sfdrDb.measured() ? Figure::of(spurLine / linesPerHz) : figures.sfdrDb;
    figures.enobBits =
        figures.sinadDb.measured()
            ? Figure::of((figures.sinadDb.value - 1.76 - figures.fundamentalDbfs.value) / 6.02)
            : figures.sinadDb;
    const double perLine = noise.total * m_figures.noiseBandwidth / double(lastLine);
    figures.noiseFloorDbfsPerLine = ratioDb(perLine, fullScalePower, "no noise");
    figures.noiseFloorDbfsPerHz =
        ratioDb(noise.total / (settings.sampleRate / 2), fullScalePower, "no noise");
    figures.leakageDbc = Figure::of(leakageDb(f));
    return figures;
}

double DynamicAnalyzer::leakageDb(double f) const
{
    // The window's response summed over the lobe's lines, against its
    // whole power (noise bandwidth, in lines, when normalised to W(0)).
    long double captured = 0;
    forLobe(f, m_figures.firstNull, m_size / 2, [&](std::size_t k) {
        const long double r = m_response(double(k) - f);
        captured += r * r;
    });
    const double leaked = double(1.0L - captured / m_figures.noiseBandwidth);
    return leaked > 0 ? std::max(kLeakageFloorDbc, decibels(leaked)) : kLeakageFloorDbc;
}

std::string clippingReason(std::span<const double> samples, double fullScale)
{
    if (!std::isfinite(fullScale) || fullScale <= 0)
        throw std::invalid_argument("the full scale must be a positive finite amplitude");
    const auto atRails = std::size_t(std::count_if(
        samples.begin(), samples.end(), [&](double x) { return !(std::abs(x) < fullScale); }));
    // A sine that peaks exactly at full scale rounds a few samples onto it.
    const std::size_t allowed = std::max<std::size_t>(2, samples.size() / 1000);
    if (atRails <= allowed)
        return {};
    return printed("clipped: %zu of %zu samples lie at or beyond full scale (%g)", atRails,
                   samples.size(), fullScale);
}
