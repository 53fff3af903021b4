/*
 * Turns the results of one shard of a study into a checksummed text and back, without losing a bit
 * of the tallies. fromResults() gathers settings and chunk tallies, text() writes the identity,
 * its fingerprint, the shard, the levels with their chunks and a closing checksum. read() checks
 * the checksum first, then parses in that same order, each step relying on what the earlier ones
 * established: the identity fixes the table sizes, and the shard fixes which chunks must follow.
 * Writer and reader mirror each other, so a change to one needs the same change in the other.
 */
#include "studies/partialstudy.h"

#include "studies/accuracystudy.h"
#include "studies/studysource.h"
#include "studies/studysummary.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

// exactText() takes exactly 64 significand bits from a long double; a wider type would lose bits
// there without notice.
static_assert(LDBL_MANT_DIG == 64, "the tallies are written as x87 extended values");

namespace partialstudy {

namespace {

// read() compares the start of the text with this line and also quotes it literally in its
// message, so both change together.
constexpr std::string_view kFormatLine = "fftbench-partial-study 1";
// The signal and the noise every draw is made of, and the arithmetic the
// tallies are formed in: a program that changed either would tally other bits.
constexpr std::string_view kSource = "bench test signal, counter-based SplitMix64 noise";
// A tone list's source: this, then its fields (studysource::text).
constexpr std::string_view kToneSource = "tone list synthesised per DrawKey: ";
// Stored as a field of the identity and compared word for word by readIdentity(), so rewording it
// makes texts written earlier unreadable.
constexpr std::string_view kArithmetic =
    "binary64 samples, x87 extended 64-bit significand tallies, no contraction";

// The identity's own fields after the labels, in their order.
constexpr std::string_view kOwnNames[] = {"source",     "estimators",   "arithmetic", "windows",
                                          "harmonic",   "noise_levels", "draws",      "seed",
                                          "components", "chunk_draws"};

// 64-bit FNV-1a, relying on unsigned multiplication wrapping. The cast to unsigned char keeps
// bytes above 127, as in UTF-8 labels, from being sign-extended into the upper bits of the hash.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325u)
{
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::string hex64(std::uint64_t value)
{
    // Sixteen digits and the terminating null. The zero padding matters, since checkedBody()
    // expects an end line of fixed length: 255 becomes 00000000000000ff.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

// Keeps a value on its one line. The percent sign is escaped too, so that unescaped() can tell an
// escape from a literal: "5%" becomes "5%25". Spaces stay, because the reader splits a line at its
// first space only.
std::string escaped(std::string_view value)
{
    std::string out;
    for (const char c : value) {
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out.push_back(c);
    }
    return out;
}

// An empty list gives an empty string, which split() turns back into an empty list.
template <typename T> std::string joined(const std::vector<T>& items, char separator)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.push_back(separator);
        if constexpr (std::is_same_v<T, std::string>)
            out += items[i];
        else
            out += std::to_string(items[i]);
    }
    return out;
}

bool validLabelName(std::string_view name)
{
    if (name.empty())
        return false;
    // Explicit ranges rather than the character functions of the C library, whose answers depend
    // on the locale. A space must stay out, as it ends the name on the line.
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Appends five numbers, each with a leading space, in the order in which readTally() takes them.
void appendTally(std::string& out, const ErrorTally& tally)
{
    const ErrorTally::State s = tally.state();
    out += ' ';
    out += std::to_string(s.count);
    for (const long double v : {s.mean, s.deviations, s.meanSquare, s.squareDeviations}) {
        out += ' ';
        out += exactText(v);
    }
}

std::string chunkLine(int chunk, const StudyTally& tally)
{
    std::string line = "chunk " + std::to_string(chunk);
    // A cell is one miss count and two tallies of five numbers, 11 in all, which is the figure
    // readChunk() checks against. The rows w run over windows times estimators, and the components
    // vary fastest.
    for (std::size_t w = 0; w < tally.windows(); ++w)
        for (std::size_t c = 0; c < tally.components(); ++c) {
            line += ' ';
            line += std::to_string(tally.misses(w, c));
            appendTally(line, tally.line(w, c));
            appendTally(line, tally.amplitude(w, c));
        }
    return line + '\n';
}

} // namespace

// Writes a long double so that readExact() gets the same value back, the sign of a zero included.
// For 0.75, frexp gives 0.75 and exponent 0; scaled by 2^64 the significand has 62 trailing zero
// bits, and dropping them leaves 3 with exponent -64 + 62, so the text is 0x3p-2.
std::string exactText(long double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    const char* sign = std::signbit(value) ? "-" : "";
    // Zero has to leave here: countr_zero would answer 64 for it, and shifting a 64-bit value by
    // 64 is undefined.
    if (value == 0)
        return std::string(sign) + "0x0p+0";
    // value = significand * 2^exponent with a 64-bit integer significand,
    // exact for every x87 extended value; trailing zero bits are dropped.
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent);
    auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    exponent -= 64;
    const int zeros = std::countr_zero(significand);
    significand >>= zeros;
    exponent += zeros;
    char text[48];
    std::snprintf(text, sizeof text, "%s0x%llxp%+d", sign,
                  static_cast<unsigned long long>(significand), exponent);
    return text;
}

// Reads the form exactText() writes and answers false for text it cannot take, leaving value
// untouched.
bool readExact(std::string_view text, long double& value)
{
    if (text == "nan" || text == "inf" || text == "-inf") {
        value = text == "nan"   ? std::numeric_limits<long double>::quiet_NaN()
                : text == "inf" ? std::numeric_limits<long double>::infinity()
                                : -std::numeric_limits<long double>::infinity();
        return true;
    }
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    // The p must follow 0x and 1 to 16 hex digits, so it stands at position 3 to 18, and the
    // digits always fit 64 bits.
    const std::size_t p = text.find('p');
    if (!text.starts_with("0x") || p == std::string_view::npos || p < 3 || p > 2 + 16)
        return false;
    std::uint64_t significand = 0;
    const char* digitsEnd = text.data() + p;
    const auto [end, error] = std::from_chars(text.data() + 2, digitsEnd, significand, 16);
    if (error != std::errc() || end != digitsEnd)
        return false;
    std::string_view exponentText = text.substr(p + 1);
    // std::from_chars accepts a minus but no plus, which exactText() writes for exponents of 0 and
    // above.
    if (exponentText.starts_with('+'))
        exponentText.remove_prefix(1);
    int exponent = 0;
    const auto [expEnd, expError] =
        std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    if (expError != std::errc() || expEnd != exponentText.data() + exponentText.size() ||
        exponent < -20000 || exponent > 20000)
        return false;
    // Any 64-bit significand is exact in a long double here. Negating afterwards also brings back
    // a negative zero.
    const long double magnitude = std::ldexp(static_cast<long double>(significand), exponent);
    value = negative ? -magnitude : magnitude;
    return true;
}

PartialStudy fromResults(const StudySettings& settings, const std::vector<StudyResult>& results,
                         studyshard::Shard shard, std::vector<PartialStudy::Field> labels)
{
    PartialStudy partial;
    partial.labels = std::move(labels);
    partial.source = settings.source;
    partial.windows = settings.windows;
    partial.estimators = settings.estimators;
    // The harmonic belongs to the bench signal. A tone list records 0, and checkStudy() insists on
    // it.
    partial.harmonic = settings.source ? 0 : settings.harmonic;
    partial.draws = settings.draws;
    partial.seed = settings.seed;
    partial.shard = shard;
    for (const StudyResult& result : results) {
        // Every level is listed, even one where this shard has no chunks, while parts holds only
        // levels with chunks. Shards of one study thus list the same levels and can share a
        // fingerprint.
        partial.levels.push_back(result.noise);
        if (result.part.size() > 0)
            partial.parts.push_back({result.noise, result.part, result.chunkTallies});
    }
    // The first window of the first level stands for the rest, as a study measures all its windows
    // on the same components.
    if (!results.empty() && !results.front().windows.empty())
        for (const ComponentAccuracy& c : results.front().windows.front().components)
            partial.components.push_back(c.index);
    return partial;
}

// Lists what the fingerprint covers: the labels first, then the study's own fields. The shard and
// its tallies are left out, so that shards of the same study with the same labels get the same
// fingerprint.
std::vector<PartialStudy::Field> identity(const PartialStudy& partial)
{
    std::vector<std::string> windows;
    for (const fourier::WindowSpec& window : partial.windows)
        windows.push_back(fourier::windowSpecText(window));
    std::vector<std::string> estimators;
    for (const EstimatorKind kind : partial.estimators)
        estimators.emplace_back(estimatorkind::name(kind));
    std::vector<PartialStudy::Field> fields = partial.labels;
    const std::string source = partial.source
                                   ? std::string(kToneSource) + studysource::text(*partial.source)
                                   : std::string(kSource);
    // The order must match kOwnNames and the indexes that readIdentity() passes to value(). The
    // separators matter as well: commas for estimators and windows, spaces for levels and
    // components.
    const std::string own[] = {source,
                               joined(estimators, ','),
                               std::string(kArithmetic),
                               joined(windows, ','),
                               std::to_string(partial.harmonic),
                               joined(partial.levels, ' '),
                               std::to_string(partial.draws),
                               std::to_string(partial.seed),
                               joined(partial.components, ' '),
                               std::to_string(AccuracyStudy::kChunkDraws)};
    for (std::size_t i = 0; i < std::size(kOwnNames); ++i)
        fields.emplace_back(std::string(kOwnNames[i]), own[i]);
    return fields;
}

namespace {

// These exact bytes are both written to the text and hashed, so any change of spelling here
// changes the fingerprint.
std::string identityLines(const std::vector<PartialStudy::Field>& fields)
{
    std::string lines;
    for (const auto& [name, value] : fields)
        lines += name + ' ' + escaped(value) + '\n';
    return lines;
}

} // namespace

std::uint64_t fingerprint(const PartialStudy& partial)
{
    return fnv1a(identityLines(identity(partial)));
}

std::string text(const PartialStudy& partial)
{
    // Starting from the own names makes one insert catch both a label that takes an own field's
    // name and a label given twice.
    std::set<std::string_view> names(std::begin(kOwnNames), std::end(kOwnNames));
    for (const auto& [name, value] : partial.labels)
        if (!validLabelName(name) || !names.insert(name).second)
            throw std::invalid_argument("The label \u201c" + name +
                                        "\u201d of a partial study is not a new name of "
                                        "lower-case letters, digits and '_'");
    const std::string identityText = identityLines(identity(partial));
    std::string out = std::string(kFormatLine) + '\n' + identityText;
    out += "fingerprint " + hex64(fnv1a(identityText)) + '\n';
    out += "shard " + std::to_string(partial.shard.index) + '/' +
           std::to_string(partial.shard.count) + '\n';
    for (const PartialLevel& level : partial.parts) {
        out += "level " + std::to_string(level.noise) + " chunks " +
               std::to_string(level.chunks.first) + ' ' + std::to_string(level.chunks.end) + '\n';
        // Chunk numbers are counted up from the range's start, so the tallies must be in chunk
        // order without gaps.
        for (std::size_t k = 0; k < level.tallies.size(); ++k)
            out += chunkLine(level.chunks.first + int(k), level.tallies[k]);
    }
    // The right-hand side is evaluated before the append, so the checksum covers everything above
    // the end line and not the line itself.
    out += "end " + hex64(fnv1a(out)) + '\n';
    return out;
}

namespace {

[[noreturn]] void refuse(const std::string& what)
{
    throw PartialStudyError(what);
}

std::string unescaped(std::string_view value, int lineNumber)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out.push_back(value[i]);
            continue;
        }
        // At the end of the value this view is shorter than two characters and matches no code, so
        // a trailing % is refused as well.
        const std::string_view code = value.substr(i + 1, 2);
        if (code != "25" && code != "0D" && code != "0A")
            refuse("line " + std::to_string(lineNumber) + " has a stray %");
        out.push_back(code == "25" ? '%' : code == "0D" ? '\r' : '\n');
        i += 2;
    }
    return out;
}

// The whole text must be the number: "12x", an empty text, a leading space or plus, and a value
// too large for the type are all refused.
template <typename Number> bool readNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The lines of a text checked to end in its end line, read one at a time.
class Lines
{
public:
    // The text must be empty or end in a newline, because next() looks for one without checking;
    // checkedBody() sees to that. The views handed out point into the text, which has to outlive
    // them.
    explicit Lines(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_position >= m_text.size(); }
    int number() const { return m_number; }

    std::string_view next()
    {
        const std::size_t end = m_text.find('\n', m_position);
        const std::string_view line = m_text.substr(m_position, end - m_position);
        m_position = end + 1;
        // Raised as the line is taken, so during its parsing number() and fail() give that line's
        // number, counted from 1.
        ++m_number;
        return line;
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        refuse("line " + std::to_string(m_number) + ": " + what);
    }

    // The value of a line "name value", which must come next.
    std::string_view field(std::string_view name)
    {
        const std::string_view line = atEnd() ? std::string_view() : next();
        // The space after the name is required, so "levels 3" does not pass for the field "level".
        // The size test comes before the index it protects.
        if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ' ')
            fail("expected \u201c" + std::string(name) + " \u2026\u201d");
        return line.substr(name.size() + 1);
    }

    template <typename Number> Number number(std::string_view text, std::string_view what)
    {
        Number value{};
        if (!readNumber(text, value))
            fail(std::string(what) + " \u201c" + std::string(text) + "\u201d is not a number");
        return value;
    }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
    int m_number = 0;
};

// The body before the end line, once its checksum is found to match.
std::string_view checkedBody(std::string_view text)
{
    if (!text.ends_with('\n'))
        refuse("it ends in the middle of a line: cut short");
    // The search starts before the final newline and so finds the one that ends the line above the
    // last.
    const std::size_t lastStart = text.rfind('\n', text.size() - 2) + 1;
    const std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
    // Looking at the shape of the last line first lets a truncated text be reported as cut short
    // instead of as a wrong checksum.
    if (!last.starts_with("end ") || last.size() != 4 + 16)
        refuse("it ends before its end line: cut short");
    const std::string_view body = text.substr(0, lastStart);
    if (last.substr(4) != hex64(fnv1a(body)))
        refuse("its checksum does not match its contents: altered or damaged");
    return body;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    // Without this an empty text would give one empty item. Two separators in a row do give an
    // empty item, which the number reader then refuses.
    if (text.empty())
        return parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // For the last item end is npos, and substr cuts the length down to what is left.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

template <typename Number>
std::vector<Number> numberList(Lines& lines, std::string_view text, std::string_view what)
{
    std::vector<Number> values;
    for (const std::string_view item : split(text, ' '))
        values.push_back(lines.number<Number>(item, what));
    return values;
}

// The identity's lines up to the fingerprint: labels, then the own fields.
void readIdentity(Lines& lines, PartialStudy& partial)
{
    // The number of labels is not written anywhere, so lines are collected up to the fingerprint.
    // The last ten must then be the own fields, in order, and whatever stands before them is
    // labels: 12 fields mean 2 labels.
    std::vector<PartialStudy::Field> fields;
    for (;;) {
        if (lines.atEnd())
            refuse("it has no fingerprint line");
        const std::string_view line = lines.next();
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            lines.fail("expected \u201cname value\u201d");
        const std::string_view name = line.substr(0, space);
        if (name == "fingerprint") {
            const std::size_t own = std::size(kOwnNames);
            if (fields.size() < own)
                lines.fail("the identity lacks fields");
            for (std::size_t i = 0; i < own; ++i)
                if (fields[fields.size() - own + i].first != kOwnNames[i])
                    lines.fail("the identity's field \u201c" + std::string(kOwnNames[i]) +
                               "\u201d is missing or out of place");
            partial.labels.assign(fields.begin(), fields.end() - std::ptrdiff_t(own));
            // The views point into fields, which stays unchanged until the function returns.
            const auto value = [&](std::size_t i) {
                return std::string_view(fields[fields.size() - own + i].second);
            };
            if ((value(0) != kSource && !value(0).starts_with(kToneSource)) ||
                value(2) != kArithmetic)
                lines.fail("the study was made of another signal or arithmetic: " +
                           std::string(value(0)) + "; " + std::string(value(2)));
            if (value(0) != kSource) {
                try {
                    partial.source = studysource::read(value(0).substr(kToneSource.size()));
                } catch (const std::invalid_argument& e) {
                    lines.fail(std::string("its tone list is ") + e.what());
                }
            }
            // The list must hold just what the line names, whatever a fresh PartialStudy starts
            // with.
            partial.estimators.clear();
            for (const std::string_view e : split(value(1), ',')) {
                const std::optional<EstimatorKind> kind = estimatorkind::parse(e);
                if (!kind)
                    lines.fail("the estimator \u201c" + std::string(e) + "\u201d is unknown");
                else
                    partial.estimators.push_back(*kind);
            }
            for (const std::string_view w : split(value(3), ',')) {
                try {
                    partial.windows.push_back(fourier::parseWindowSpec(w));
                } catch (const std::invalid_argument& e) {
                    lines.fail(e.what());
                }
            }
            partial.harmonic = lines.number<int>(value(4), "the harmonic");
            partial.levels = numberList<int>(lines, value(5), "a noise level");
            partial.draws = lines.number<int>(value(6), "the draws");
            partial.seed = lines.number<std::uint64_t>(value(7), "the seed");
            partial.components = numberList<int>(lines, value(8), "a component");
            // With another chunk size the same chunk number would stand for other draws, so such
            // tallies cannot be combined with this program's.
            if (lines.number<int>(value(9), "the chunk size") != AccuracyStudy::kChunkDraws)
                lines.fail("its chunks are not of " + std::to_string(AccuracyStudy::kChunkDraws) +
                           " draws");
            // The fingerprint is worked out anew from the parsed values, not from the lines read.
            // This also catches a spelling that parses but is written differently: a fingerprint
            // taken over the harmonic "05" fails, because it is written back as "5".
            if (line.substr(space + 1) != hex64(fingerprint(partial)))
                lines.fail("the fingerprint does not match the identity");
            return;
        }
        fields.emplace_back(std::string(name), unescaped(line.substr(space + 1), lines.number()));
    }
}

// Runs before the shard and chunks are read, since the sizes expected there come from these
// settings. A failure is reported at the fingerprint line, the last one taken.
void checkStudy(Lines& lines, const PartialStudy& partial)
{
    const auto inRange = [](int v, int low, int high) { return v >= low && v <= high; };
    bool ok = !partial.windows.empty() && !partial.levels.empty() && !partial.components.empty() &&
              !partial.estimators.empty() && inRange(partial.harmonic, 0, testsignal::kMaxRange) &&
              inRange(partial.draws, study::kMinDraws, study::kMaxDraws);
    for (const int level : partial.levels)
        ok = ok && inRange(level, 0, testsignal::kMaxRange);
    // The bench signal has three components, with indexes 0 to 2; a tone list has one for each
    // tone.
    int lastComponent = 2;
    if (partial.source) {
        try {
            lastComponent = int(studysource::toneSource(*partial.source).tones().size()) - 1;
            // A level equal to the list's own needs no change to the source. For the others
            // atLevel() is called only to see whether it throws.
            for (const int level : partial.levels)
                if (level != studysource::level(*partial.source))
                    studysource::atLevel(*partial.source, level);
        } catch (const std::invalid_argument& e) {
            lines.fail(std::string("its tone list cannot be drawn: ") + e.what());
        }
        ok = ok && partial.harmonic == 0;
    }
    // Each index must exceed the one before, which rules out duplicates as well: 0 2 passes, while
    // 2 0 and 1 1 do not.
    for (std::size_t c = 0; c < partial.components.size(); ++c)
        ok = ok && inRange(partial.components[c], c == 0 ? 0 : partial.components[c - 1] + 1,
                           lastComponent);
    if (!ok)
        lines.fail("the study's settings are outside what a study accepts");
}

studyshard::Shard readShard(Lines& lines)
{
    const std::string_view text = lines.field("shard");
    const std::size_t slash = text.find('/');
    studyshard::Shard shard{};
    // The order of the tests matters: the text is cut at the slash only once one is found, and the
    // shard is judged only when both numbers were read.
    if (slash == std::string_view::npos || !readNumber(text.substr(0, slash), shard.index) ||
        !readNumber(text.substr(slash + 1), shard.count) || !studyshard::valid(shard))
        lines.fail("the shard \u201c" + std::string(text) + "\u201d is not " + studyshard::rule());
    return shard;
}

// Takes five tokens from position t and leaves t behind them. It does no bounds check of its own;
// readChunk() has already compared the number of tokens.
void readTally(Lines& lines, const std::vector<std::string_view>& tokens, std::size_t& t,
               ErrorTally& tally)
{
    ErrorTally::State s;
    s.count = lines.number<std::int64_t>(tokens[t++], "a count");
    for (long double* v : {&s.mean, &s.deviations, &s.meanSquare, &s.squareDeviations})
        if (!readExact(tokens[t++], *v))
            lines.fail("\u201c" + std::string(tokens[t - 1]) + "\u201d is not an exact number");
    tally = ErrorTally(s);
}

StudyTally readChunk(Lines& lines, const PartialStudy& partial, int chunk)
{
    const std::vector<std::string_view> tokens = split(lines.field("chunk"), ' ');
    const std::size_t rows = partial.windows.size() * partial.estimators.size();
    const std::size_t cells = rows * partial.components.size();
    // One chunk number and 11 numbers per cell: two windows, one estimator and three components
    // make 6 cells and 67 numbers. Everything below indexes tokens on the strength of this test.
    if (tokens.size() != 1 + 11 * cells)
        lines.fail("a chunk has " + std::to_string(tokens.size()) + " numbers, not " +
                   std::to_string(1 + 11 * cells));
    if (lines.number<int>(tokens[0], "the chunk") != chunk)
        lines.fail("expected chunk " + std::to_string(chunk));
    const int draws = studysummary::drawsIn({chunk, chunk + 1}, partial.draws);
    StudyTally tally(rows, partial.components.size());
    std::size_t t = 1;
    for (std::size_t w = 0; w < rows; ++w)
        for (std::size_t c = 0; c < partial.components.size(); ++c) {
            const auto misses = lines.number<std::int64_t>(tokens[t++], "a miss count");
            ErrorTally line;
            ErrorTally amplitude;
            readTally(lines, tokens, t, line);
            readTally(lines, tokens, t, amplitude);
            // In every cell a draw counts either as a miss or as one error in both tallies. The
            // two counts must therefore agree and, with the misses, add up to the chunk's draws.
            if (misses < 0 || line.count() < 0 || line.count() != amplitude.count() ||
                misses + line.count() != draws)
                lines.fail("the counts of a chunk do not add up to its " + std::to_string(draws) +
                           " draws");
            tally.set(w, c, line, amplitude, misses);
        }
    return tally;
}

// The levels and chunks after the shard line: exactly the shard's share.
void readParts(Lines& lines, PartialStudy& partial)
{
    // The shares are worked out again from the shard instead of being taken from the text, so a
    // level line can only confirm them.
    const std::vector<ChunkRange> expected = studyshard::parts(
        partial.shard, int(partial.levels.size()), studyshard::chunkCount(partial.draws));
    for (std::size_t l = 0; l < partial.levels.size(); ++l) {
        // A level without chunks for this shard has no line in the text, just as fromResults()
        // leaves it out of parts.
        if (expected[l].size() == 0)
            continue;
        const std::vector<std::string_view> tokens = split(lines.field("level"), ' ');
        if (tokens.size() != 4 || tokens[1] != "chunks" ||
            lines.number<int>(tokens[0], "the level") != partial.levels[l] ||
            lines.number<int>(tokens[2], "a chunk") != expected[l].first ||
            lines.number<int>(tokens[3], "a chunk") != expected[l].end)
            lines.fail("expected the level " + std::to_string(partial.levels[l]) +
                       " with the chunks of shard " + std::to_string(partial.shard.index) + "/" +
                       std::to_string(partial.shard.count));
        PartialLevel level{partial.levels[l], expected[l], {}};
        for (int chunk = level.chunks.first; chunk < level.chunks.end; ++chunk)
            level.tallies.push_back(readChunk(lines, partial, chunk));
        partial.parts.push_back(std::move(level));
    }
    if (!lines.atEnd())
        lines.fail("more than the shard's chunks");
}

} // namespace

PartialStudy read(std::string_view text)
{
    // Tested before the checksum, so that a text of another kind is named as such and not called
    // damaged.
    if (!text.starts_with(kFormatLine) || text.substr(kFormatLine.size(), 1) != "\n")
        refuse("it is not a partial study of this program's form (which begins "
               "\u201cfftbench-partial-study 1\u201d)");
    Lines lines(checkedBody(text));
    // Passes over the format line already compared above, and keeps the line numbers in messages
    // true to the text.
    lines.next();
    PartialStudy partial;
    readIdentity(lines, partial);
    checkStudy(lines, partial);
    partial.shard = readShard(lines);
    readParts(lines, partial);
    return partial;
}

} // namespace partialstudy
