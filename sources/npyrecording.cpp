/*
 * Reads samples from NumPy arrays on disk and gives them as finite doubles, one channel at a time.
 * The constructor does the header work once, in a fixed order: the header parse sets type, shape
 * and byte order, then the scale follows from the type, and last the file's size is held against
 * the shape. From then on read() turns channel and frame into value indices, readValues() loads
 * that run into the shared block, and value() decodes from it. Each load overwrites the block, so
 * its values must be taken before the next one.
 */
#include "sources/npyrecording.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Frames read at a time.
constexpr std::size_t kNpyBlockFrames = 8192;
// NumPy itself refuses longer headers.
constexpr std::uint32_t kMaxHeader = 1u << 20;

// Looks for the key in either quote style and returns the position just after its colon, or npos.
// In "{'descr': '<f4'" the key starts at 1, its colon is at 8, so 9 comes back and skipSpaces()
// moves on to the opening quote at 10.
std::size_t findKey(const std::string& header, const char* key)
{
    for (const char quote : {'\'', '"'}) {
        const std::string quotedKey = quote + std::string(key) + quote;
        const auto at = header.find(quotedKey);
        if (at != std::string::npos) {
            const auto colon = header.find(':', at + quotedKey.size());
            return colon == std::string::npos ? colon : colon + 1;
        }
    }
    return std::string::npos;
}

// A position at or past the end, npos included, comes back unchanged.
std::size_t skipSpaces(const std::string& text, std::size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
}

} // namespace

NpyRecording::NpyRecording(const std::string& path, const RecordingOptions& options)
    : Recording(path), m_stream(path, std::ios::binary)
{
    // Runs before the stream's state is tested, so that a missing path or a folder gets its own
    // message rather than the general one.
    recording::checkFile(path);
    if (!m_stream)
        fail("cannot be opened");
    readHeader();
    recording::checkRate(path, options.sampleRate);
    m_sampleRate = options.sampleRate;
    const bool integer = m_type == Type::int16 || m_type == Type::int32;
    if (integer) {
        const int bits = m_type == Type::int16 ? 16 : 32;
        // For int16 the factor is 2^-15: code -32768 reads as -1 and 32767 as just under 1. Raw
        // codes keep factor 1 and take 32767 as full scale.
        m_scale = options.rawCodes ? 1.0 : std::ldexp(1.0, 1 - bits);
        m_fullScale = options.rawCodes ? std::ldexp(1.0, bits - 1) - 1 : 1.0;
    } else if (options.rawCodes) {
        fail("holds no integer samples to read as raw codes");
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const std::uint64_t values = m_frames * std::uint64_t(m_channels);
    // A size that cannot be read counts as no data, so the test below refuses the file. The
    // division drops a value cut in half: 2000 int16 values need 4000 bytes, and 3999 give only
    // 1999. Extra bytes after the data are accepted.
    const std::uint64_t have =
        error || size < std::uint64_t(m_dataOffset) ? 0 : (size - std::uint64_t(m_dataOffset));
    if (values > have / m_itemSize)
        fail("its header promises " + std::to_string(values) + " values, but it holds " +
             std::to_string(have / m_itemSize) + " (cut short?)");
}

// Integer types give 0. Raw codes are refused for floating-point types, so the full scale used
// here is 1.
double NpyRecording::formatFloor() const
{
    if (m_type == Type::float32)
        return recording::floatingPointFloor(24, m_fullScale);
    if (m_type == Type::float64)
        return recording::floatingPointFloor(53, m_fullScale);
    return 0;
}

void NpyRecording::readHeader()
{
    unsigned char lead[8] = {};
    if (!m_stream.read(reinterpret_cast<char*>(lead), 8) || std::memcmp(lead, "\x93NUMPY", 6) != 0)
        fail("is not a NumPy .npy file");
    const int major = lead[6];
    if (major < 1 || major > 3)
        fail("is a NumPy file of version " + std::to_string(major) + ", not 1 to 3");
    std::uint32_t length = 0;
    if (major == 1) {
        unsigned char bytes[2] = {};
        // A failed read is caught by the stream test below, before the length is used. Building
        // the length from single bytes gives the same number on hosts of either byte order.
        m_stream.read(reinterpret_cast<char*>(bytes), 2);
        length = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8;
    } else {
        unsigned char bytes[4] = {};
        m_stream.read(reinterpret_cast<char*>(bytes), 4);
        length = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                 std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    }
    if (!m_stream || length == 0 || length > kMaxHeader)
        fail("has a damaged .npy header");
    std::string header(length, '\0');
    if (!m_stream.read(header.data(), std::streamsize(length)))
        fail("ends inside its .npy header");
    // The data start right after the header text. With version 1 and a header of 118 bytes that is
    // 8 + 2 + 118 = 128.
    m_dataOffset = m_stream.tellg();
    parseHeader(header);
}

void NpyRecording::parseHeader(const std::string& header)
{
    std::size_t at = findKey(header, "descr");
    at = at == std::string::npos ? at : skipSpaces(header, at);
    if (at == std::string::npos || at >= header.size() || (header[at] != '\'' && header[at] != '"'))
        fail("has an .npy header without a type (descr)");
    const auto close = header.find(header[at], at + 1);
    const std::string descr = header.substr(at + 1, close - at - 1);
    if (descr.find('O') != std::string::npos)
        fail("holds Python objects, not numbers");
    // Three characters split into byte order and kind, so "<f4" gives '<' and "f4". A type without
    // an order mark, such as "f4", gets '?' and is refused by the order test below.
    const std::string kind = descr.size() == 3 ? descr.substr(1) : descr;
    const char order = descr.size() == 3 ? descr[0] : '?';
    if (kind == "f4")
        m_type = Type::float32;
    else if (kind == "f8")
        m_type = Type::float64;
    else if (kind == "i2")
        m_type = Type::int16;
    else if (kind == "i4")
        m_type = Type::int32;
    else
        fail("holds " + descr + " values; float32, float64, int16 and int32 can be read");
    if (order != '<' && order != '>' && order != '=' && order != '|')
        fail("holds " + descr + " values; float32, float64, int16 and int32 can be read");
    m_itemSize = m_type == Type::int16 ? 2 : m_type == Type::float64 ? 8 : 4;
    const bool little =
        order == '<' || (order == '=' && std::endian::native == std::endian::little);
    // Bytes are reversed only when file and host differ: ">i2" is swapped on a little-endian host
    // and left alone on a big-endian one.
    m_swap =
        m_itemSize > 1 && order != '|' && little != (std::endian::native == std::endian::little);

    at = findKey(header, "fortran_order");
    at = at == std::string::npos ? at : skipSpaces(header, at);
    if (at == std::string::npos)
        fail("has an .npy header without fortran_order");
    m_fortran = header.compare(at, 4, "True") == 0;
    if (!m_fortran && header.compare(at, 5, "False") != 0)
        fail("has an .npy header whose fortran_order is neither True nor False");

    at = findKey(header, "shape");
    at = at == std::string::npos ? at : skipSpaces(header, at);
    if (at == std::string::npos || at >= header.size() || header[at] != '(')
        fail("has an .npy header without a shape");
    const auto end = header.find(')', at);
    if (end == std::string::npos)
        fail("has an .npy header without a shape");
    std::vector<std::uint64_t> shape;
    std::size_t p = at + 1;
    // The trailing comma of a 1-D shape adds no extent: "(5,)" stores 5, steps over the comma and
    // ends. "()" leaves the list empty and is refused below.
    while (p < end) {
        p = skipSpaces(header, p);
        if (p >= end)
            break;
        std::uint64_t extent = 0;
        const auto [next, error] = std::from_chars(header.data() + p, header.data() + end, extent);
        if (error != std::errc())
            fail("has an .npy header with a damaged shape");
        shape.push_back(extent);
        p = skipSpaces(header, std::size_t(next - header.data()));
        if (p < end && header[p] == ',')
            ++p;
    }
    if (shape.empty() || shape.size() > 2)
        fail("holds a " + std::to_string(shape.size()) +
             "-dimensional array; 1-D (one channel) or 2-D (frames, channels) can be read");
    m_frames = shape[0];
    const std::uint64_t channels = shape.size() == 2 ? shape[1] : 1;
    if (m_frames == 0 || channels == 0)
        fail("holds no samples");
    if (channels > 4096)
        fail("holds " + std::to_string(channels) + " channels, more than 4096");
    // Dividing the limit avoids a product that could overflow. With 2 channels up to 2^47 frames
    // pass. Later products of frames, channels and item size then stay within 64 bits.
    if (m_frames > (std::uint64_t(1) << 48) / channels)
        fail("its header promises more values than any file holds");
    m_channels = int(channels);
}

// index counts values, not frames, from the start of the data.
void NpyRecording::readValues(std::uint64_t index, std::size_t count)
{
    m_block.resize(count * m_itemSize);
    // An earlier failed read leaves the stream in a failed state in which seeking does nothing;
    // clearing it first keeps the recording usable after an error.
    m_stream.clear();
    m_stream.seekg(m_dataOffset + std::streamoff(index * m_itemSize));
    if (!m_stream.read(reinterpret_cast<char*>(m_block.data()), std::streamsize(m_block.size())))
        fail("ends before value " + std::to_string(index + count) + " (cut short?)");
}

double NpyRecording::value(std::size_t k) const
{
    unsigned char bytes[8];
    // Copying through a byte array avoids reading the block through a pointer of another type or
    // alignment, and lets the bytes be reversed without changing the block.
    std::memcpy(bytes, m_block.data() + k * m_itemSize, m_itemSize);
    if (m_swap)
        std::reverse(bytes, bytes + m_itemSize);
    switch (m_type) {
    case Type::float32: {
        float v;
        std::memcpy(&v, bytes, 4);
        return double(v);
    }
    case Type::float64: {
        double v;
        std::memcpy(&v, bytes, 8);
        return v;
    }
    case Type::int16: {
        std::int16_t v;
        std::memcpy(&v, bytes, 2);
        return double(v) * m_scale;
    }
    case Type::int32: {
        std::int32_t v;
        std::memcpy(&v, bytes, 4);
        return double(v) * m_scale;
    }
    }
    return 0;
}

// Values before a failing one are already in out when this throws.
void NpyRecording::read(int channel, std::uint64_t first, std::span<double> out)
{
    checkRange(channel, first, out.size());
    const auto C = std::size_t(m_channels);
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t count = std::min(kNpyBlockFrames, out.size() - done);
        const std::uint64_t frame = first + done;
        // Fortran order keeps a channel's frames side by side, so only that channel is read; C
        // order interleaves them, so whole frames are read and one value in C is picked. For frame
        // 10 of channel 1 with 2 channels and 1000 frames, the value index is 1010 in Fortran
        // order and 21 in C order. For a 1-D array both formulas agree.
        if (m_fortran)
            readValues(std::uint64_t(channel) * m_frames + frame, count);
        else
            readValues(frame * C, count * C);
        for (std::size_t f = 0; f < count; ++f) {
            const double v = value(m_fortran ? f : f * C + std::size_t(channel));
            if (!std::isfinite(v))
                fail("frame " + std::to_string(frame + f) + " of channel " +
                     std::to_string(channel + 1) + " is not a finite number");
            out[done + f] = v;
        }
        done += count;
    }
}
