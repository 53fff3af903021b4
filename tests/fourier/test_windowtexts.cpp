// The text form of the windows: what it accepts, what it refuses and why, and
// that the canonical text reads back as the same window.
#include "fourier/windownames.h"
#include "fourier/windowspec.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

using fourier::WindowFamily;
using fourier::WindowSpec;

// One accepted spelling with the spec it must parse to and the one text that spec is written as.
// Several rows may share a spec: "kaiser:8.6" and " Kaiser : 8.60 " both end as "kaiser:8.6".
struct GoodText
{
    const char* name;
    const char* text;
    // Rows for the parameterised and flat-top families hold fwRectangle in the bench slot, and
    // those without a parameter hold 0 in the last one.
    WindowSpec spec;
    const char* canonical;
};

class GoodTexts : public ::testing::TestWithParam<GoodText>
{
};

// Checks the parser against the row, then the writer against the canonical text, then feeds the
// written text back in. The last step fails if writing drops digits or picks a spelling the parser
// refuses.
TEST_P(GoodTexts, ParseToTheWindowAndReadBackFromTheCanonicalText)
{
    const GoodText& row = GetParam();
    const WindowSpec spec = fourier::parseWindowSpec(row.text);
    EXPECT_EQ(spec, row.spec);
    EXPECT_EQ(fourier::windowSpecText(spec), row.canonical);
    EXPECT_EQ(fourier::parseWindowSpec(fourier::windowSpecText(spec)), spec);
}

constexpr auto kBench = WindowFamily::Bench;
using Wgt = TFastFourierWgtWin;

// Covers blanks around the name, the colon and the number, any letter case, and number forms such
// as ".5" and "1e2", which come back as "0.5" and "100". Both range ends are accepted, as in
// kaiser:0 and kaiser:100. TukeyThird needs all sixteen digits: a shorter text would read back as
// a different double from 1.0 / 3.
const GoodText kGoodTexts[] = {
    {"None", "None", {}, "None"},
    {"NoneLower", "  none ", {}, "None"},
    {"Rectangle", "Rectangle", {kBench, Wgt::fwRectangle, 0}, "Rectangle"},
    {"Cos2Upper", "COS2", {kBench, Wgt::fwCos2, 0}, "Cos2"},
    {"BlackmanHarrisMixed",
     "\tblackman-HARRIS\n",
     {kBench, Wgt::fwBlkmHarris, 0},
     "Blackman-Harris"},
    {"BlackmanNuttall", "Blackman-Nuttall", {kBench, Wgt::fwBlkmNuttall, 0}, "Blackman-Nuttall"},
    {"Kaiser", "kaiser:8.6", {WindowFamily::Kaiser, Wgt::fwRectangle, 8.6}, "kaiser:8.6"},
    {"KaiserSpaced",
     " Kaiser : 8.60 ",
     {WindowFamily::Kaiser, Wgt::fwRectangle, 8.6},
     "kaiser:8.6"},
    {"KaiserBounds", "KAISER:100", {WindowFamily::Kaiser, Wgt::fwRectangle, 100}, "kaiser:100"},
    {"KaiserZero", "kaiser:0", {WindowFamily::Kaiser, Wgt::fwRectangle, 0}, "kaiser:0"},
    {"Chebyshev",
     "chebyshev:1e2",
     {WindowFamily::Chebyshev, Wgt::fwRectangle, 100},
     "chebyshev:100"},
    {"ChebyshevLow",
     "Chebyshev:20",
     {WindowFamily::Chebyshev, Wgt::fwRectangle, 20},
     "chebyshev:20"},
    {"DolphChebyshevAsListed",
     "Dolph\u2013Chebyshev:100",
     {WindowFamily::Chebyshev, Wgt::fwRectangle, 100},
     "chebyshev:100"},
    {"DolphChebyshevEnDashLower",
     " dolph\u2013CHEBYSHEV : 200",
     {WindowFamily::Chebyshev, Wgt::fwRectangle, 200},
     "chebyshev:200"},
    {"DolphChebyshevAscii",
     "dolph-chebyshev:60",
     {WindowFamily::Chebyshev, Wgt::fwRectangle, 60},
     "chebyshev:60"},
    {"DolphChebyshevAsciiUpper",
     "DOLPH-Chebyshev:20",
     {WindowFamily::Chebyshev, Wgt::fwRectangle, 20},
     "chebyshev:20"},
    {"Tukey", "tukey:.5", {WindowFamily::Tukey, Wgt::fwRectangle, 0.5}, "tukey:0.5"},
    {"TukeyThird",
     "tukey:0.3333333333333333",
     {WindowFamily::Tukey, Wgt::fwRectangle, 1.0 / 3},
     "tukey:0.3333333333333333"},
    {"Gaussian", "GAUSSIAN:3", {WindowFamily::Gaussian, Wgt::fwRectangle, 3}, "gaussian:3"},
    {"Hft70", "HFT70", {WindowFamily::Hft70, Wgt::fwRectangle, 0}, "hft70"},
    {"Hft90d", " hft90D", {WindowFamily::Hft90d, Wgt::fwRectangle, 0}, "hft90d"},
    {"Hft95", "hft95", {WindowFamily::Hft95, Wgt::fwRectangle, 0}, "hft95"},
};

INSTANTIATE_TEST_SUITE_P(Texts, GoodTexts, ::testing::ValuesIn(kGoodTexts),
                         testsupport::CaseName());

struct BadText
{
    const char* name;
    const char* text;
};

class BadTexts : public ::testing::TestWithParam<BadText>
{
};

// A refusal must be std::invalid_argument; any other exception passes the handler and fails the
// case. FAIL() records the failure and returns rather than throwing, so the catch block cannot
// swallow it.
TEST_P(BadTexts, AreRefusedNamingTheTextAndEveryAcceptedForm)
{
    const BadText& row = GetParam();
    try {
        fourier::parseWindowSpec(row.text);
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(std::string("\"") + row.text + "\""), std::string::npos) << message;
        for (const char* form :
             {"None", "Rectangle", "Blackman-Nuttall", "kaiser:BETA (BETA 0..100)",
              "chebyshev:DB (DB 20..200)", "dolph-chebyshev:DB (DB 20..200)",
              "Dolph\u2013Chebyshev:DB", "tukey:ALPHA (ALPHA 0..1)",
              "gaussian:ALPHA (ALPHA 0.5..20)", "hft70", "hft90d", "hft95"})
            EXPECT_NE(message.find(form), std::string::npos) << form << " missing: " << message;
        // The refused text is quoted in the message and may itself be "User-defined", so only the
        // part from "accepted:" on is searched. If that marker is absent, find gives npos and
        // substr throws std::out_of_range, which also fails the case.
        const std::string accepted = message.substr(message.find("accepted:"));
        EXPECT_EQ(accepted.find("User-defined"), std::string::npos) << message;
    }
}

// Range rows lie outside an end, such as 19.9 and 200.01 for chebyshev's 20..200, and 1e400 is
// beyond the largest double. Blanks are tolerated around a number but not inside it ("8 6"), and a
// parameter is refused where the family takes none (hft95:3, Hamming:1).
const BadText kBadTexts[] = {
    {"Empty", ""},
    {"Unknown", "hanning"},
    {"UserDefined", "User-defined"},
    {"KaiserBare", "kaiser"},
    {"DolphChebyshevBare", "dolph-chebyshev"},
    {"DolphChebyshevSpaced", "dolph chebyshev:100"},
    {"DolphChebyshevBelow", "Dolph\u2013Chebyshev:19"},
    {"DolphOnly", "dolph:100"},
    {"KaiserColonOnly", "kaiser:"},
    {"KaiserNegative", "kaiser:-1"},
    {"KaiserAbove", "kaiser:100.5"},
    {"KaiserGarbage", "kaiser:8.6x"},
    {"KaiserTwoNumbers", "kaiser:8 6"},
    {"KaiserNaN", "kaiser:nan"},
    {"KaiserInf", "kaiser:inf"},
    {"KaiserHuge", "kaiser:1e400"},
    {"ChebyshevBelow", "chebyshev:19.9"},
    {"ChebyshevAbove", "chebyshev:200.01"},
    {"TukeyAbove", "tukey:1.01"},
    {"GaussianBelow", "gaussian:0.4"},
    {"GaussianComma", "gaussian:2,5"},
    {"FlatTopParameter", "hft95:3"},
    {"BenchParameter", "Hamming:1"},
    {"Nameless", ":5"},
};

INSTANTIATE_TEST_SUITE_P(Texts, BadTexts, ::testing::ValuesIn(kBadTexts), testsupport::CaseName());

// What a list shows for a family reads back as that family, with any case.
TEST(WindowSpec, DisplayedFamilyNamesReadBackAsTheirFamily)
{
    // Listed by hand, so a family added to the enum is covered only once it is added here too.
    const WindowFamily designed[] = {
        WindowFamily::Kaiser, WindowFamily::Chebyshev, WindowFamily::Tukey, WindowFamily::Gaussian,
        WindowFamily::Hft70,  WindowFamily::Hft90d,    WindowFamily::Hft95};
    for (const WindowFamily family : designed) {
        std::string text(fourier::windowFamilyName(family));
        SCOPED_TRACE(text);
        ASSERT_FALSE(text.empty());
        // A family with a range is refused without a number, so the upper end, which is itself
        // accepted, is appended. Families without a range stay bare.
        if (const auto range = fourier::parameterRange(family))
            text += ":" + std::to_string(range->high);
        EXPECT_EQ(fourier::parseWindowSpec(text).family, family);
        // The cast matters for the bytes of the en dash, which are negative where char is signed
        // and would be undefined input to toupper. In the default C locale those bytes stay
        // unchanged and only a to z are raised.
        for (char& c : text)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(fourier::parseWindowSpec(text).family, family);
    }
    EXPECT_EQ(fourier::windowFamilyName(WindowFamily::Chebyshev), "Dolph\u2013Chebyshev");
}

// Ties entry i of benchWindowSpecs to entry i of kWindowNames, so reordering one list without the
// other fails here.
TEST(WindowSpec, BenchSpecsAreTheEightWindowsInListOrder)
{
    const auto specs = fourier::benchWindowSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        EXPECT_EQ(specs[i].family, WindowFamily::Bench);
        EXPECT_EQ(fourier::windowSpecText(specs[i]), fourier::kWindowNames[i]);
    }
}

// The vectors are compared for exact equality in long double, with no tolerance, at the same 1024
// points the engine is set to. A default spec must give plain ones.
TEST(WindowSpec, WeightsOfNoneAndBenchAreTheEnginesOwn)
{
    TFastFourier fft;
    fft.SetSpectrumSize(1024);
    for (const WindowSpec& spec : fourier::benchWindowSpecs())
        EXPECT_EQ(fourier::windowSpecWeights(spec, 1024), fft.WindowWeights(spec.bench))
            << fourier::windowSpecText(spec);
    EXPECT_EQ(fourier::windowSpecWeights({}, 1024), std::vector<long double>(1024, 1.0L));
}

TEST(WindowSpec, WeightsRefuseBadSizesAndParameters)
{
    const WindowSpec kaiser{WindowFamily::Kaiser, Wgt::fwRectangle, 8.6};
    // The spec is valid here, so the size is the only ground for refusal: 0, 1 and one past the
    // maximum.
    for (std::size_t n : {std::size_t(0), std::size_t(1), fourier::kMaxWindowSpecWeights + 1})
        EXPECT_THROW(fourier::windowSpecWeights(kaiser, n), std::invalid_argument) << n;
    // These specs are built directly and never pass through the parser, so windowSpecWeights has
    // to check the parameter itself. NaN compares false with both range ends, so a test of the
    // form "below low or above high" would let it through. The last row is refused for its window,
    // not for a number.
    const WindowSpec refused[] = {
        {WindowFamily::Kaiser, Wgt::fwRectangle, -1},
        {WindowFamily::Chebyshev, Wgt::fwRectangle, 10},
        {WindowFamily::Tukey, Wgt::fwRectangle, std::numeric_limits<double>::quiet_NaN()},
        {WindowFamily::Gaussian, Wgt::fwRectangle, 21},
        {WindowFamily::Bench, Wgt::fwUserDef, 0},
    };
    for (const WindowSpec& spec : refused)
        EXPECT_THROW(fourier::windowSpecWeights(spec, 64), std::invalid_argument)
            << int(spec.family);
}

} // namespace
