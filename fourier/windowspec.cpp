/*
 * Turns window descriptions typed as text into WindowSpec values, writes them back as text and
 * computes their weights. parseWindowSpec tries the parameterless names through fixedWindow, then
 * the kNamedFamilies table through namedFamily; text with a colon goes straight to the table.
 * windowSpecText writes what parseWindowSpec reads back, and windowSpecWeights sends a spec either
 * to the engine or to the design functions. parameterRange is shared by parsing, formatting,
 * weight computation and error messages, so a limit changed there changes in all of them.
 */
#include "fourier/windowspec.h"

#include "fourier/designwindows.h"
#include "fourier/weighting.h"
#include "fourier/windownames.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <span>
#include <stdexcept>
#include <system_error>

namespace fourier {
namespace {

// The families written as a lower-case name, with or without a parameter;
// each is also accepted under the name lists display (in UTF-8) and, where
// that is not plain ASCII, under an ASCII spelling of it.
struct NamedFamily
{
    WindowFamily family;
    std::string_view name;
    std::string_view displayName;
    std::string_view asciiName;
};
// Table order is the order in which error messages list the families. The views point at string
// literals, so they stay valid for the whole run, including those windowFamilyName hands out.
constexpr std::array<NamedFamily, 7> kNamedFamilies{{
    {WindowFamily::Kaiser, "kaiser", "Kaiser", ""},
    {WindowFamily::Chebyshev, "chebyshev", "Dolph\u2013Chebyshev", "dolph-chebyshev"},
    {WindowFamily::Tukey, "tukey", "Tukey", ""},
    {WindowFamily::Gaussian, "gaussian", "Gaussian", ""},
    {WindowFamily::Hft70, "hft70", "HFT70", ""},
    {WindowFamily::Hft90d, "hft90d", "HFT90D", ""},
    {WindowFamily::Hft95, "hft95", "HFT95", ""},
}};

// Counts the members before fwUserDef, which is the last one: ordinals 0 to 7, so 8.
// "User-defined" is therefore neither listed nor accepted as a name.
constexpr std::size_t kBenchWindows = std::size_t(TFastFourierWgtWin::fwUserDef);

std::string_view trimmed(std::string_view text)
{
    // The cast matters because isspace is undefined for negative values, which a plain char
    // holding a UTF-8 byte can have.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Compares whole names byte by byte, ignoring case; different lengths never match, so "Gauss" is
// not taken for "Gaussian".
bool sameLetters(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Without a precision, to_chars writes the fewest digits that read back as the same double, so a
// parameter survives the trip through text. The longest such result has 24 characters, which fits
// the buffer.
std::string shortest(double value)
{
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// The names a family is accepted under, the canonical one first.
std::vector<std::string_view> familyNames(const NamedFamily& f)
{
    std::vector<std::string_view> names{f.name};
    // A display name differing only in case, such as "HFT70" for "hft70", would match anyway and
    // would only repeat itself in the messages.
    if (!sameLetters(f.displayName, f.name))
        names.push_back(f.displayName);
    if (!f.asciiName.empty())
        names.push_back(f.asciiName);
    return names;
}

// "kaiser:BETA (BETA 0..100)", "chebyshev:DB, Dolph–Chebyshev:DB or
// dolph-chebyshev:DB (DB 20..200)", "hft70".
std::string familyForms(const NamedFamily& f)
{
    const auto range = parameterRange(f.family);
    const std::vector<std::string_view> names = familyNames(f);
    std::string forms;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with " or " and earlier ones with a comma: three names give "a,
        // b or c", two give "a or b".
        if (i > 0)
            forms.append(i + 1 == names.size() ? " or " : ", ");
        forms.append(names[i]);
        if (range)
            forms.append(":").append(range->name);
    }
    if (range)
        forms.append(" (")
            .append(range->name)
            .append(" ")
            .append(shortest(range->low))
            .append("..")
            .append(shortest(range->high))
            .append(")");
    return forms;
}

std::string acceptedForms()
{
    std::string forms(kNoWindowName);
    for (std::size_t i = 0; i < kBenchWindows; ++i)
        forms.append(", ").append(kWindowNames[i]);
    for (const NamedFamily& f : kNamedFamilies)
        forms.append(", ").append(familyForms(f));
    return forms;
}

// Quotes the caller's text as given, before trimming, and never returns, which is why namedFamily
// can end with a call to it.
[[noreturn]] void refuse(std::string_view text, std::string_view why)
{
    throw std::invalid_argument("window \"" + std::string(text) + "\" " + std::string(why) +
                                "; accepted: " + acceptedForms());
}

// Both limits are included. A family without a range accepts any parameter, since none is used for
// it.
bool inRange(WindowFamily family, double parameter)
{
    const auto range = parameterRange(family);
    return !range ||
           (std::isfinite(parameter) && parameter >= range->low && parameter <= range->high);
}

// The parameter after the colon: a whole finite number inside the range.
double parseParameter(std::string_view text, std::string_view digits, WindowFamily family)
{
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check refuses trailing characters: "8x" stops at the x. Numbers too large for a
    // double fail through the error code, while "inf" and "nan" parse and are then refused by
    // inRange.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        refuse(text, "has no number after the colon");
    if (!inRange(family, value))
        refuse(text, "has its parameter out of range");
    return value;
}

std::optional<WindowSpec> fixedWindow(std::string_view name)
{
    if (sameLetters(name, kNoWindowName))
        return WindowSpec{};
    for (std::size_t i = 0; i < kBenchWindows; ++i)
        if (sameLetters(name, kWindowNames[i]))
            return WindowSpec{WindowFamily::Bench, TFastFourierWgtWin(i), 0};
    return std::nullopt;
}

// The first table entry with a matching name decides; a parameter missing or given in excess is
// refused there and the search does not go on. The text argument serves only the error messages.
WindowSpec namedFamily(std::string_view text, std::string_view name,
                       std::optional<std::string_view> parameter)
{
    for (const NamedFamily& f : kNamedFamilies) {
        const std::vector<std::string_view> names = familyNames(f);
        if (std::ranges::none_of(names, [&](std::string_view n) { return sameLetters(name, n); }))
            continue;
        const bool wantsParameter = parameterRange(f.family).has_value();
        if (wantsParameter != parameter.has_value())
            refuse(text, wantsParameter ? "needs a parameter" : "takes no parameter");
        // The bench member is a filler here, as it is read only for the Bench family.
        WindowSpec spec{f.family, TFastFourierWgtWin::fwRectangle, 0};
        if (parameter)
            spec.parameter = parseParameter(text, trimmed(*parameter), f.family);
        return spec;
    }
    refuse(text, "is not a known window");
}

std::vector<long double> designWeights(const WindowSpec& spec, std::size_t n)
{
    const long double p = spec.parameter;
    switch (spec.family) {
    case WindowFamily::Kaiser:
        return kaiserWindow(n, p);
    case WindowFamily::Chebyshev:
        return chebyshevWindow(n, p);
    case WindowFamily::Tukey:
        return tukeyWindow(n, p);
    case WindowFamily::Gaussian:
        return gaussianWindow(n, p);
    case WindowFamily::Hft70:
        return flatTopWindow(n, FlatTop::hft70);
    case WindowFamily::Hft90d:
        return flatTopWindow(n, FlatTop::hft90d);
    // Hft95 arrives here. A family added to the enumeration needs its own case, or it would get
    // these weights.
    default:
        return flatTopWindow(n, FlatTop::hft95);
    }
}

std::vector<long double> engineWeights(TFastFourierWgtWin window, std::size_t n)
{
    std::vector<long double> weights(n);
    std::vector<long double> work(windowWorkSize(n));
    windowWeights(window, weights, {}, work);
    return weights;
}

} // namespace

// An empty result means the family takes no parameter; namedFamily and windowSpecText both decide
// by that whether a colon belongs in the text.
std::optional<ParameterRange> parameterRange(WindowFamily family)
{
    switch (family) {
    case WindowFamily::Kaiser:
        return ParameterRange{0, 100, "BETA"};
    case WindowFamily::Chebyshev:
        return ParameterRange{20, 200, "DB"};
    case WindowFamily::Tukey:
        return ParameterRange{0, 1, "ALPHA"};
    case WindowFamily::Gaussian:
        return ParameterRange{0.5, 20, "ALPHA"};
    default:
        return std::nullopt;
    }
}

// None and Bench have no entry in the table and give an empty name.
std::string_view windowFamilyName(WindowFamily family)
{
    for (const NamedFamily& f : kNamedFamilies)
        if (f.family == family)
            return f.displayName;
    return {};
}

WindowSpec parseWindowSpec(std::string_view text)
{
    const std::string_view body = trimmed(text);
    const std::size_t colon = body.find(':');
    if (colon == std::string_view::npos) {
        if (const auto fixed = fixedWindow(body))
            return *fixed;
        return namedFamily(text, body, std::nullopt);
    }
    // Splits at the first colon. "kaiser:" still counts as having a parameter, an empty one, so it
    // is refused for lacking a number; in "kaiser:8:6" the unread ":6" causes the refusal.
    return namedFamily(text, trimmed(body.substr(0, colon)), body.substr(colon + 1));
}

std::string windowSpecText(const WindowSpec& spec)
{
    switch (spec.family) {
    case WindowFamily::None:
        return std::string(kNoWindowName);
    case WindowFamily::Bench:
        return std::string(windowName(spec.bench));
    default:
        break;
    }
    for (const NamedFamily& f : kNamedFamilies) {
        if (f.family != spec.family)
            continue;
        std::string text(f.name);
        // The lower-case name is written, with the parameter only where parsing demands one, for
        // example "kaiser:8.6" but "hft70".
        if (parameterRange(f.family)) {
            text.push_back(':');
            text.append(shortest(spec.parameter));
        }
        return text;
    }
    throw std::invalid_argument("not a window family");
}

std::vector<long double> windowSpecWeights(const WindowSpec& spec, std::size_t n)
{
    if (n < 2 || n > kMaxWindowSpecWeights)
        throw std::invalid_argument("window weights need 2 to " +
                                    std::to_string(kMaxWindowSpecWeights) + " points, not " +
                                    std::to_string(n));
    // Repeats the range check of parsing because a spec can also be filled in directly. Only
    // families with a range can fail it, and these are all in the table, so windowSpecText finds a
    // name for the message.
    if (!inRange(spec.family, spec.parameter))
        throw std::invalid_argument("window parameter " + shortest(spec.parameter) +
                                    " is out of range for " + windowSpecText(spec));
    switch (spec.family) {
    case WindowFamily::None:
        return std::vector<long double>(n, 1.0L);
    case WindowFamily::Bench:
        // Stops fwUserDef, whose ordinal is 8, and anything beyond it before the engine is called.
        if (std::size_t(spec.bench) >= kBenchWindows)
            throw std::invalid_argument("not one of the engine's eight windows");
        return engineWeights(spec.bench, n);
    default:
        return designWeights(spec, n);
    }
}

// The specs come in ordinal order, so index i holds engine window i; the array size has to agree
// with kBenchWindows.
std::array<WindowSpec, 8> benchWindowSpecs()
{
    std::array<WindowSpec, 8> specs{};
    for (std::size_t i = 0; i < specs.size(); ++i)
        specs[i] = {WindowFamily::Bench, TFastFourierWgtWin(i), 0};
    return specs;
}

} // namespace fourier
