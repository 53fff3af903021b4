// One text form naming every weighting window the program knows: the
// engine's eight fixed windows, no weighting, and the designed windows of
// designwindows.h with their parameter. Lists of windows typed by a user or
// stored in a file go through it, so every such list accepts the same names.
//
// Names are case-insensitive (in their ASCII letters) and surrounding spaces
// are ignored; a parameter follows its family's name after a colon and is
// read in the C locale. A designed family is written by its lower-case name
// ("chebyshev:100"), by the name lists display ("Dolph–Chebyshev:100",
// UTF-8) or, where that is not ASCII, by an ASCII spelling of it
// ("dolph-chebyshev:100").
#pragma once

#include "fourier/fastfourier.h"
#include "fourier/windowfigures.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fourier {

enum class WindowFamily : std::uint8_t {
    None,
    Bench,
    Kaiser,
    Chebyshev,
    Tukey,
    Gaussian,
    Hft70,
    Hft90d,
    Hft95
};

struct WindowSpec
{
    WindowFamily family = WindowFamily::None;
    TFastFourierWgtWin bench = TFastFourierWgtWin::fwRectangle; // meaningful for Bench only
    double parameter = 0; // beta, dB, alpha or alpha; Kaiser/Chebyshev/Tukey/Gaussian only
    friend bool operator==(const WindowSpec&, const WindowSpec&) = default;
};

// Inclusive; name is how the accepted forms call the parameter.
struct ParameterRange
{
    double low;
    double high;
    std::string_view name;
};

// Range of a family's parameter; empty for families without one. Kaiser's beta
// is 0 .. 100 (side lobes near -900 dB at 100, far below anything measurable),
// Chebyshev's side-lobe level 20 .. 200 dB, Tukey's tapered fraction 0 .. 1,
// and the Gaussian's alpha 0.5 .. 20 (from nearly a rectangle to weights
// below 1e-86 at the ends).
std::optional<ParameterRange> parameterRange(WindowFamily family);

// The name a list shows for a designed family: "Kaiser", "Dolph–Chebyshev"
// (UTF-8), "Tukey", "Gaussian", "HFT70", "HFT90D", "HFT95"; parseWindowSpec
// accepts it. Empty for None and Bench, whose windows have names of their own.
std::string_view windowFamilyName(WindowFamily family);

// Throws std::invalid_argument whose what() names the bad text and lists every
// accepted form with its range ("kaiser:BETA (BETA 0..100)", "chebyshev:DB,
// Dolph–Chebyshev:DB or dolph-chebyshev:DB (DB 20..200)", ...).
WindowSpec parseWindowSpec(std::string_view text);

// Canonical text: the engine's window names as in kWindowNames, "None", and
// "kaiser:8.6", "chebyshev:100", "tukey:0.5", "gaussian:3" (the shortest
// text that reads back as the same double), "hft70", "hft90d", "hft95".
// parseWindowSpec(windowSpecText(s)) == s for every valid s.
std::string windowSpecText(const WindowSpec& spec);

// The n weights. For None and Bench exactly the weights TFastFourier applies
// for that ordinal (None: all 1); for the rest the designs of designwindows.h.
// Throws std::invalid_argument for n outside 2 .. kMaxWindowSpecWeights, a
// parameter outside its range, or a Bench ordinal that is not one of the eight.
// The most weights windowFigures measures, so that every window made here has
// its figures.
inline constexpr std::size_t kMaxWindowSpecWeights = kMaxFigureWeights;
std::vector<long double> windowSpecWeights(const WindowSpec& spec, std::size_t n);

// The engine's eight windows in list order, as specs (for default lists).
std::array<WindowSpec, 8> benchWindowSpecs();

} // namespace fourier
