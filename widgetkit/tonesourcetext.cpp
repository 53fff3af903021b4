/*
 * Builds a tone source in two stages: the texts are parsed one by one, then the results meet in
 * the source's constructor. Both stages run through one helper that trims the text and puts the
 * field's name before the complaint, so the first failure ends the call. The rate arrives as a
 * number, which parseRate() can supply from text.
 */
#include "widgetkit/tonesourcetext.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace tonesourcetext {

namespace {

// parse(text) with its complaint headed by the field's name.
template <typename Parse> auto field(const char* name, const QString& text, const Parse& parse)
{
    try {
        return parse(text.trimmed().toStdString());
    } catch (const std::invalid_argument& e) {
        // Only std::invalid_argument is reworded; other exceptions pass through unchanged.
        throw std::invalid_argument(std::string(name) + ": " + e.what());
    }
}

} // namespace

std::unique_ptr<signalsource::ToneSource> parse(const QString& tones, const QString& noise,
                                                const QString& quantiser, int N, double rate)
{
    const auto list = field("Tones", tones, [](const std::string& text) {
        return signalsource::parseToneList(text, signalsource::DefaultPhase::zero);
    });
    const auto model = field("Noise", noise, signalsource::parseNoiseModel);
    std::optional<signalsource::Quantiser> quantised;
    // Blank text leaves quantised empty and never reaches parseQuantiser.
    if (!quantiser.trimmed().isEmpty())
        quantised = field("Quantiser", quantiser, signalsource::parseQuantiser);
    // The source refuses a tone at or beyond Nyquist: a fault of the list.
    return field("Tones", tones, [&](const std::string& text) {
        return std::make_unique<signalsource::ToneSource>(list, model, quantised, N, rate, text);
    });
}

double parseRate(const QString& text)
{
    bool number = false;
    const double rate = text.trimmed().toDouble(&number);
    if (!number || !std::isfinite(rate) || !(rate > 0))
        throw std::invalid_argument("Rate: \u201c" + text.toStdString() +
                                    "\u201d is not a sample rate above 0 Hz");
    return rate;
}

} // namespace tonesourcetext
