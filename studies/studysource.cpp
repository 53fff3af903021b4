/*
 * Converts between the texts of a StudySource and the parsed objects a study computes with. The
 * texts remain the reference: functions parse what they need from them on demand, and a level is
 * set by rewriting the noise model's text. text and read are the two directions of a one-line form
 * and share one table of field names. A text the parsers reject with std::invalid_argument is
 * reported with a heading that says which part it was.
 */
#include "studies/studysource.h"

#include "benchcore/numbertext.h"
#include "estimation/cramerrao.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <vector>

namespace studysource {

namespace {

constexpr std::string_view kSeparator = " | ";
// In the order text writes and read expects them; the space ending each name separates it from its
// value.
constexpr std::string_view kFieldNames[] = {"tones ", "noise ", "quantize ", "size ", "rate "};

// parse(text), its complaint headed by what the text is.
template <typename Parse> auto named(const char* what, Parse parse)
{
    // Only std::invalid_argument gets the heading; any other exception passes through unchanged.
    try {
        return parse();
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string(what) + ": " + e.what());
    }
}

std::optional<signalsource::Quantiser> quantiser(const StudySource& source)
{
    // An empty text means no quantiser and is not handed to the parser.
    if (source.quantize.empty())
        return std::nullopt;
    return named("the quantiser", [&] { return signalsource::parseQuantiser(source.quantize); });
}

signalsource::NoiseModel noiseModel(const StudySource& source)
{
    return named("the noise model",
                 [&] { return signalsource::parseNoiseModel(source.noiseModel); });
}

signalsource::ToneList toneList(const StudySource& source)
{
    return named("the tone list", [&] {
        return signalsource::parseToneList(source.tones, signalsource::DefaultPhase::random);
    });
}

// Up to four decimals, without trailing zeros: "100.3", "102.4", "2048".
std::string shortDecimal(double value)
{
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.4f", value);
    std::string text = digits;
    // For a finite value "%.4f" always writes a decimal point, so the stripping stops there at the
    // latest and spares the zeros of the whole part: "2400.0000" becomes "2400." and then "2400".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string exactDecimal(double value)
{
    char digits[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    // It adds no terminating null, so the string is built up to the returned end.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

} // namespace

signalsource::ToneSource toneSource(const StudySource& source)
{
    return signalsource::ToneSource(toneList(source), noiseModel(source), quantiser(source),
                                    source.size, source.sampleRate, source.tones);
}

double noiseVariance(const StudySource& source)
{
    return cramerrao::noiseVariance(noiseModel(source), quantiser(source));
}

StudyComponent component(const signalsource::ToneSource& source, const StudySource& text, int t,
                         double variance)
{
    const signalsource::TrueTone tone = source.tones().at(std::size_t(t));
    const int N = source.size();
    const testsignal::Component truth{testsignal::Waveform::Cosine,
                                      2 * std::numbers::pi * tone.line / N, tone.amplitude};
    return {t,
            truth,
            tone.line,
            cramerrao::lineBound(tone.amplitude, variance, N),
            cramerrao::amplitudeBound(tone.amplitude, variance, N),
            componentName(source, text, t)};
}

std::string componentName(const signalsource::ToneSource& source, const StudySource& text, int t)
{
    const signalsource::Tone tone = toneList(text).tones.at(std::size_t(t));
    const std::string name = "tone " + std::to_string(t + 1) + " at ";
    const std::string line = "line " + shortDecimal(source.line(std::size_t(t)));
    if (!tone.inHertz)
        return name + line;
    return name + shortDecimal(tone.position) + " Hz (" + line + ")";
}

bool sweepable(const StudySource& source)
{
    return noiseModel(source).kind == signalsource::NoiseKind::uniform;
}

StudySource atLevel(const StudySource& source, int level)
{
    // Without this check the rewrite below would silently replace another noise model by a uniform
    // one.
    if (!sweepable(source))
        throw std::invalid_argument("A sweep varies the range N of the uniform noise model "
                                    "(uniform:N); the noise model " +
                                    source.noiseModel + " has no level to vary");
    StudySource at = source;
    at.noiseModel = "uniform:" + std::to_string(level);
    return at;
}

int level(const StudySource& source)
{
    const signalsource::NoiseModel noise = noiseModel(source);
    return noise.kind == signalsource::NoiseKind::uniform ? noise.range : 0;
}

std::string text(const StudySource& source)
{
    // Must match kFieldNames entry by entry. An empty quantiser is written as "none", which read
    // turns back into an empty text.
    const std::string values[] = {source.tones, source.noiseModel,
                                  source.quantize.empty() ? "none" : source.quantize,
                                  std::to_string(source.size), exactDecimal(source.sampleRate)};
    std::string line;
    for (std::size_t i = 0; i < std::size(values); ++i)
        line += std::string(i > 0 ? kSeparator : "") + std::string(kFieldNames[i]) + values[i];
    return line;
}

StudySource read(std::string_view line)
{
    std::vector<std::string_view> values;
    // Each pass takes a separator, a name and a value off the front of line. A mismatch ends the
    // loop with too few values, which the check of fields below refuses.
    for (std::size_t i = 0; i < std::size(kFieldNames); ++i) {
        if (i > 0) {
            if (!line.starts_with(kSeparator))
                break;
            line.remove_prefix(kSeparator.size());
        }
        if (!line.starts_with(kFieldNames[i]))
            break;
        line.remove_prefix(kFieldNames[i].size());
        // The last field takes all that is left; the others end at the next separator.
        const std::size_t end =
            i + 1 < std::size(kFieldNames) ? line.find(kSeparator) : line.size();
        values.push_back(line.substr(0, end));
        // If no separator follows, the value has taken the rest and line becomes empty, so the
        // next pass stops at its separator check.
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    StudySource source;
    int size = 0;
    // Also guards the reads of values[3] and values[4], which exist only when every field was
    // found.
    const bool fields = values.size() == std::size(kFieldNames) && line.empty();
    const auto sizeEnd =
        fields ? std::from_chars(values[3].data(), values[3].data() + values[3].size(), size)
               : std::from_chars_result{};
    const std::optional<double> rate = fields ? numbertext::number(values[4]) : std::nullopt;
    // The end pointer must reach the end of the text, or "2048x" would pass as 2048.
    if (!fields || sizeEnd.ec != std::errc() ||
        sizeEnd.ptr != values[3].data() + values[3].size() || !rate)
        throw std::invalid_argument("not a tone list's fields: tones LIST | noise MODEL | "
                                    "quantize Q | size N | rate HZ");
    source.tones = values[0];
    source.noiseModel = values[1];
    source.quantize = values[2] == "none" ? std::string() : std::string(values[2]);
    source.size = size;
    source.sampleRate = *rate;
    return source;
}

} // namespace studysource
