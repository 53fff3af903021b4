// The three readers of recordings: fixture files written here in every
// supported type and layout read back to the exact samples, every kind of
// bad file refused with one message naming it (and the line for text), and
// seeded mutations of valid files neither crash nor hang a reader.
#include "sources/recording.h"

#include "fourier/windowspec.h"
#include "sources/csvrecording.h"
#include "sources/heldrecording.h"
#include "sources/recordingspectrum.h"
#include "sources/soundfilerecording.h"
#include "tests/support/fuzzsource.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

// Gives each test its own temporary folder, which QTemporaryDir deletes with its contents when the
// object goes out of scope. It must therefore outlive the use of the files in it.
class Fixtures
{
public:
    // Joins the name to the folder only; nothing is created, so a test can also ask for the path
    // of a file that is meant to be missing.
    std::string path(const std::string& name) const
    {
        return QDir(m_dir.path()).filePath(QString::fromStdString(name)).toStdString();
    }

private:
    QTemporaryDir m_dir;
};

void writeBytes(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the caller opens it. Binary mode keeps line ends and zero bytes as
    // given, and opening for output empties an existing file first, which lets a test replace a
    // file by a shorter one.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The streambuf iterators take the raw bytes; formatted input would skip whitespace.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// channel c's frames, read in one go.
std::vector<double> channel(Recording& recording, int c)
{
    // The size of the buffer is what tells read how many frames are wanted, so it is set to the
    // whole length first.
    std::vector<double> samples(recording.frames());
    recording.read(c, 0, samples);
    return samples;
}

// Codes of a B-bit converter across its whole range, different per channel.
std::vector<std::int32_t> codes(int bits, int frames, int channels)
{
    std::vector<std::int32_t> values;
    // The highest code, 2^(bits-1) - 1: 32767 for 16 bits. The shift is done in 64 bits because
    // the modulus below, 2 * top + 2, reaches 2^32 for 32-bit codes.
    const std::int64_t top = (std::int64_t(1) << (bits - 1)) - 1;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // The modulus is 2^bits, so spread - top - 1 always lies in the range of the
            // converter. With 16 bits, frame 0 of channel 0 gives 0 - 32768 = -32768, the lowest
            // code, and frame 0 of channel 1 gives 104729 % 65536 = 39193, which becomes 6425.
            const std::int64_t spread = (std::int64_t(f) * 7919 + c * 104729) % (2 * top + 2);
            values.push_back(std::int32_t(spread - top - 1));
        }
    }
    return values;
}

struct SoundCase
{
    const char* name;
    const char* file;
    // A libsndfile format, the container combined with the sample encoding.
    int format;
    int bits; // 0 for floating point
    int channels;
};

class SoundFiles : public testing::TestWithParam<SoundCase>
{
};

// Writes a file with libsndfile, then reads it back through openRecording twice: scaled to full
// scale 1, and as the bare integer codes where the format has them.
TEST_P(SoundFiles, ReadBackTheExactSamplesScaledOrAsCodes)
{
    const SoundCase& c = GetParam();
    const Fixtures dir;
    const std::string path = dir.path(c.file);
    const int frames = 3000;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = c.channels;
    info.format = c.format;
    // Floating-point files also start from 16-bit codes: a 16-bit code divided by 32768 is exact
    // in a float, so the samples can be compared for equality instead of within a tolerance.
    std::vector<std::int32_t> written = codes(c.bits == 0 ? 16 : c.bits, frames, c.channels);
    {
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        // With no file handle to ask, sf_strerror(nullptr) reports why the last open failed.
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        if (c.bits == 0) {
            std::vector<float> values(written.begin(), written.end());
            for (float& v : values)
                v /= 32768;
            sf_writef_float(file, values.data(), frames);
        } else {
            // libsndfile's int interface is left-justified in 32 bits.
            std::vector<int> values(written.begin(), written.end());
            // Moves the code to the top of the int: 16-bit code 1 becomes 65536 and -1 becomes
            // -65536. Going through unsigned shifts the bit pattern of a negative code without
            // signed overflow.
            for (int& v : values)
                v = int(std::uint32_t(v) << (32 - c.bits));
            sf_writef_int(file, values.data(), frames);
        }
        // Closing flushes the samples and completes the header, so it has to come before the file
        // is opened for reading.
        sf_close(file);
    }
    // The empty options leave the rate at its default, as a sound file carries its own.
    const auto scaled = openRecording(path, {});
    ASSERT_EQ(scaled->channels(), c.channels);
    ASSERT_EQ(scaled->frames(), std::uint64_t(frames));
    EXPECT_EQ(scaled->sampleRate(), 44100);
    EXPECT_EQ(scaled->fullScale(), 1.0);
    // The size of one code step at full scale 1. For 16 bits it is 2^-15, so code -32768 reads as
    // -1 and 32767 as 32767/32768. Floating-point files use the 16-bit step because their values
    // were divided by 32768.
    const double unit = std::ldexp(1.0, 1 - (c.bits == 0 ? 16 : c.bits));
    for (int ch = 0; ch < c.channels; ++ch) {
        const std::vector<double> samples = channel(*scaled, ch);
        // The written codes are interleaved, so frame f of channel ch sits at f * channels + ch.
        // Multiplying by a power of two is exact in double, which is why ASSERT_EQ is fair here.
        for (int f = 0; f < frames; ++f)
            ASSERT_EQ(samples[std::size_t(f)], written[std::size_t(f * c.channels + ch)] * unit)
                << "frame " << f << " channel " << ch;
    }
    // A segment from the middle, across a block boundary.
    std::vector<double> middle(1000);
    // Reads the last channel, so that in files of several channels a mistake in the channel offset
    // shows as well as one in the starting frame.
    scaled->read(c.channels - 1, 1500, middle);
    EXPECT_EQ(middle[0], written[std::size_t(1500 * c.channels + c.channels - 1)] * unit);

    // A floating-point file has no integer codes, so asking for them must be refused, and the
    // checks of codes below do not apply.
    if (c.bits == 0) {
        EXPECT_THROW(openRecording(path, {0, true}), RecordingError);
        return;
    }
    const auto raw = openRecording(path, {0, true});
    // The full scale of raw codes is the highest positive code, 32767 for 16 bits, although the
    // lowest code reaches one further, to -32768.
    EXPECT_EQ(raw->fullScale(), std::ldexp(1.0, c.bits - 1) - 1);
    const std::vector<double> rawSamples = channel(*raw, 0);
    // Codes come back signed and right-justified for every integer format, including the unsigned
    // 8-bit WAV, whose samples are expected in -128 to 127.
    for (int f = 0; f < frames; ++f)
        ASSERT_EQ(rawSamples[std::size_t(f)], double(written[std::size_t(f * c.channels)])) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundFiles,
    testing::Values(SoundCase{"Wav16", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, 1},
                    SoundCase{"Wav24Stereo", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24, 2},
                    SoundCase{"Wav32", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 32, 1},
                    SoundCase{"WavU8", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8, 1},
                    SoundCase{"WavFloat", "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 3},
                    SoundCase{"WavDouble", "a.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 0, 1},
                    SoundCase{"Flac16", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16, 2},
                    SoundCase{"Flac24", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24, 1},
                    SoundCase{"Aiff16", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16, 2},
                    SoundCase{"AiffFloat", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0, 1}),
    testsupport::CaseName());

// The shortest text of v that reads back as v.
std::string text(double v)
{
    // The shortest round-trip form of a double needs at most 24 characters, so 32 always suffice.
    // to_chars writes no terminator, hence the string is built from the two pointers.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return {buffer, end};
}

struct CsvCase
{
    const char* name;
    char separator;
    bool header;
    const char* lineEnd;
    int channels;
};

class CsvFiles : public testing::TestWithParam<CsvCase>
{
};

// Writes the text and the expected values side by side, then compares whole channels and short
// segments that start at different places relative to the index stride.
TEST_P(CsvFiles, ReadBackTheExactSamplesFromAnyFrame)
{
    const CsvCase& c = GetParam();
    const Fixtures dir;
    const std::string path = dir.path("a.csv");
    // Two whole strides and part of a third, so that segments can start before, just at the end
    // of, and well past a stride, with the last one ending inside the file.
    const int frames = int(CsvRecording::kIndexStride) * 2 + 123;
    std::vector<std::vector<double>> values(std::size_t(c.channels));
    std::string content;
    if (c.header) {
        // Names such as "ch 1" are not numbers, which sets the header apart from a first line of
        // samples. The separator goes only in front of the second and later fields.
        for (int ch = 0; ch < c.channels; ++ch)
            content += (ch ? std::string(1, c.separator) : "") + "ch " + std::to_string(ch + 1);
        content += c.lineEnd;
    }
    for (int f = 0; f < frames; ++f) {
        for (int ch = 0; ch < c.channels; ++ch) {
            // The power of ten runs through 10^-3 to 10^3 as f % 7 goes from 0 to 6, so
            // neighbouring lines differ in magnitude and length. The channel shifts the phase, so
            // swapped columns would not compare equal.
            const double v = std::sin(f * 0.37 + ch) * std::pow(10.0, (f % 7) - 3);
            values[std::size_t(ch)].push_back(v);
            content += (ch ? std::string(1, c.separator) : "") + text(v);
        }
        content += c.lineEnd;
        // The values after this line must keep their frame numbers, so a reader that counted the
        // blank line would fail both the frame count and the samples.
        if (f == 10)
            content += c.lineEnd; // a blank line is no frame
    }
    writeBytes(path, content);
    // Text holds no sample rate, so the one given here has to become the rate of the recording.
    const auto recording = openRecording(path, {48000, false});
    ASSERT_EQ(recording->channels(), c.channels);
    ASSERT_EQ(recording->frames(), std::uint64_t(frames));
    EXPECT_EQ(recording->sampleRate(), 48000);
    for (int ch = 0; ch < c.channels; ++ch)
        EXPECT_EQ(channel(*recording, ch), values[std::size_t(ch)]) << "channel " << ch;
    // The second start reads one frame before the end of the first stride and then crosses into
    // the next. The third covers 20 frames from 100 past two strides and ends at 119 past them,
    // inside the 123 that exist.
    for (const std::uint64_t first :
         {std::uint64_t(5), CsvRecording::kIndexStride - 1, CsvRecording::kIndexStride * 2 + 100}) {
        std::vector<double> part(20);
        recording->read(c.channels - 1, first, part);
        EXPECT_EQ(part[0], values[std::size_t(c.channels - 1)][first]) << first;
        EXPECT_EQ(part[19], values[std::size_t(c.channels - 1)][first + 19]) << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CsvFiles,
                         testing::Values(CsvCase{"CommaOneColumn", ',', false, "\n", 1},
                                         CsvCase{"CommaHeaderStereo", ',', true, "\n", 2},
                                         CsvCase{"SemicolonCrLf", ';', true, "\r\n", 3},
                                         CsvCase{"Tab", '\t', false, "\n", 2}),
                         testsupport::CaseName());

// An .npy file of values (frames x channels, row by row) stored as descr
// in C or Fortran order, 1-D when oneDimensional.
std::string npyBytes(const std::vector<double>& values, int channels, const std::string& descr,
                     bool fortran, bool oneDimensional, int version = 1)
{
    // With no values this gives 0 frames and the shape (0,), which the bad-file cases use for
    // arrays without data.
    const std::size_t frames = values.size() / std::size_t(channels);
    const std::string shape =
        oneDimensional ? "(" + std::to_string(frames) + ",)"
                       : "(" + std::to_string(frames) + ", " + std::to_string(channels) + ")";
    std::string header = "{'descr': '" + descr +
                         "', 'fortran_order': " + (fortran ? "True" : "False") +
                         ", 'shape': " + shape + ", }";
    // The bytes in front of the header text: 6 of magic, 2 of version, and a length field of 2
    // bytes in version 1 or 4 in later versions.
    const std::size_t lead = version == 1 ? 10 : 12;
    // Pads with spaces so that everything before the data, the closing newline included, is a
    // multiple of 64 bytes, the alignment the format asks for.
    while ((lead + header.size() + 1) % 64 != 0)
        header += ' ';
    header += '\n';
    // The letter N is no hexadecimal digit, so the escape ends at 93 and the magic is the intended
    // 6 bytes.
    std::string bytes = "\x93NUMPY";
    bytes += char(version);
    bytes += '\0';
    const auto length = std::uint32_t(header.size());
    // The header length is little-endian whatever the byte order of the data.
    for (std::size_t b = 0; b < (version == 1 ? 2u : 4u); ++b)
        bytes += char((length >> (8 * b)) & 0xFF);
    bytes += header;
    // The type code is read by position: byte order, kind, then one digit for the size in bytes,
    // so "<f8" is a little-endian double.
    const char kind = descr[1];
    const std::size_t size = std::size_t(descr[2] - '0');
    // True when the order asked for is not that of the host. On a little-endian machine '>' gives
    // true == true, so the bytes are swapped, and '<' gives false == true, so they are not.
    const bool swap = (descr[0] == '>') == (std::endian::native == std::endian::little);
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Turns storage position k into a frame and a channel. Fortran order stores one whole
        // channel after another, C order one whole frame after another. With 20000 frames of 4
        // channels, frame 1 of channel 1 is stored at k = 20001 in Fortran order and at k = 5 in C
        // order.
        const std::size_t f = fortran ? k % frames : k / std::size_t(channels);
        const std::size_t c = fortran ? k / frames : k % std::size_t(channels);
        // The input is always row by row, whichever order is written.
        const double v = values[f * std::size_t(channels) + c];
        char item[8];
        if (kind == 'f' && size == 4) {
            const auto x = float(v);
            std::memcpy(item, &x, 4);
        } else if (kind == 'f') {
            std::memcpy(item, &v, 8);
        } else if (size == 2) {
            const auto x = std::int16_t(v);
            std::memcpy(item, &x, 2);
        } else {
            const auto x = std::int32_t(v);
            std::memcpy(item, &x, 4);
        }
        // The value was copied in host order, so reversing its bytes gives the other order.
        if (swap)
            std::reverse(item, item + size);
        bytes.append(item, size);
    }
    return bytes;
}

struct NpyCase
{
    const char* name;
    const char* descr;
    bool fortran;
    int channels; // 0: a 1-D array
    int version;
};

class NpyFiles : public testing::TestWithParam<NpyCase>
{
};

TEST_P(NpyFiles, ReadBackTheExactSamples)
{
    const NpyCase& c = GetParam();
    const Fixtures dir;
    const std::string path = dir.path("a.npy");
    // A 1-D array has to read as a recording of one channel.
    const int channels = std::max(c.channels, 1);
    const int frames = 20000;
    const bool integer = c.descr[1] == 'i';
    const int bits = integer ? (c.descr[2] - '0') * 8 : 0;
    std::vector<double> values;
    // Integer values take channel k % 5 of frame 0 from codes and divide it by 1 to 3 in integer
    // arithmetic, so they stay whole codes in range: for 16 bits k = 1 gives 6425 / 2 = 3212.
    // Floating-point values are first rounded to float, so that the 4-byte and the 8-byte files
    // both hold them exactly.
    for (int k = 0; k < frames * channels; ++k)
        values.push_back(integer
                             ? double(codes(bits, 1, 1 + k % 5)[std::size_t(k % 5)] / (k % 3 + 1))
                             : double(float(std::sin(k * 0.01) * 3)));
    writeBytes(path, npyBytes(values, channels, c.descr, c.fortran, c.channels == 0, c.version));
    // Integer arrays are read both ways; for floating-point arrays the raw reading has to be
    // refused.
    for (const bool raw : {false, true}) {
        if (raw && !integer) {
            EXPECT_THROW(openRecording(path, {8000, true}), RecordingError);
            continue;
        }
        const auto recording = openRecording(path, {8000, raw});
        ASSERT_EQ(recording->channels(), channels);
        ASSERT_EQ(recording->frames(), std::uint64_t(frames));
        // Only integers are scaled, by 2^-15 for 16 bits. Floating-point samples come back as
        // stored, even those here that reach 3 and so exceed the full scale of 1.
        const double unit = integer && !raw ? std::ldexp(1.0, 1 - bits) : 1.0;
        for (int ch = 0; ch < channels; ++ch) {
            const std::vector<double> samples = channel(*recording, ch);
            for (int f = 0; f < frames; ++f)
                ASSERT_EQ(samples[std::size_t(f)], values[std::size_t(f * channels + ch)] * unit)
                    << "frame " << f << " channel " << ch << (raw ? " raw" : "");
        }
        EXPECT_EQ(recording->fullScale(), raw ? std::ldexp(1.0, bits - 1) - 1 : 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NpyFiles,
                         testing::Values(NpyCase{"Float64Little1D", "<f8", false, 0, 1},
                                         NpyCase{"Float32BigStereo", ">f4", false, 2, 1},
                                         NpyCase{"Float64FortranThree", "<f8", true, 3, 1},
                                         NpyCase{"Int16Little", "<i2", false, 0, 2},
                                         NpyCase{"Int16BigFortran", ">i2", true, 2, 1},
                                         NpyCase{"Int32LittleStereo", "<i4", false, 2, 3},
                                         NpyCase{"Int32BigFortran", ">i4", true, 4, 1}),
                         testsupport::CaseName());

struct BadFile
{
    const char* name;
    const char* file;
    // A string with its own length, because NumPy and WAV contents hold zero bytes that would end
    // a C string.
    std::string bytes;
    // Words the one-line message must hold besides the file's name.
    const char* says;
};

class BadFiles : public testing::TestWithParam<BadFile>
{
};

// Each case must end in a RecordingError whose message holds the path and the words of the case.
// An exception of another type is not caught here and fails the test.
TEST_P(BadFiles, AreRefusedInOneLineNamingTheFile)
{
    const BadFile& c = GetParam();
    const Fixtures dir;
    const std::string path = dir.path(c.file);
    writeBytes(path, c.bytes);
    try {
        // The rate is valid so that a text or NumPy file is refused for its contents and not for a
        // missing rate.
        const auto recording = openRecording(path, {1000, false});
        // Part of the attempt because a fault may come to light only when the samples are read;
        // either step may throw.
        channel(*recording, 0);
        FAIL() << "read without complaint";
    } catch (const RecordingError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

std::string wavHeaderOnly()
{
    // A RIFF/WAVE file whose data chunk promises 4000 bytes and holds 8.
    std::string b = "RIFF";
    // Appends the lowest byte first, as RIFF files store their numbers.
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    const auto u16 = [&](std::uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    // The RIFF size counts everything after itself: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data chunk's own header make 36, plus the 4000 bytes promised.
    u32(36 + 4000);
    b += "WAVEfmt ";
    u32(16);
    // From here the fmt chunk says PCM, 1 channel, 8000 frames per second, 16000 bytes per second,
    // 2 bytes per frame and 16 bits per sample. The fields agree with one another, so the short
    // data is the only fault.
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    b += "data";
    u32(4000);
    // 8 bytes are 4 frames, where the header promises 2000.
    b += std::string(8, '\x01');
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadFiles,
    testing::Values(
        BadFile{"EmptySound", "a.wav", "", "cannot be read as sound"},
        BadFile{"NotAudio", "a.wav", "this is plain text, not a sound file", "cannot be read"},
        BadFile{"TruncatedWav", "a.wav", wavHeaderOnly(), "cut short"},
        BadFile{"EmptyCsv", "a.csv", "", "holds no samples"},
        BadFile{"HeaderOnlyCsv", "a.csv", "left,right\n", "holds no samples"},
        BadFile{"CsvText", "a.csv", "1,2\n3,x\n", "line 2 field 2"},
        BadFile{"CsvNan", "a.csv", "1\n2\nnan\n", "line 3"},
        BadFile{"CsvInfinity", "a.csv", "1;2\n-inf;2\n", "not a finite number"},
        BadFile{"CsvRagged", "a.csv", "1,2\n3,4\n5\n", "line 3 has 1 fields"},
        BadFile{"CsvLateHeader", "a.csv", "1\n2\nvalue\n", "line 3"},
        BadFile{"NpyNotNpy", "a.npy", "PK\x03\x04 a zip file", "not a NumPy"},
        BadFile{"NpyEmpty", "a.npy", "", "not a NumPy"},
        BadFile{"NpyComplex", "a.npy", npyBytes({}, 1, "<c8", false, true), "float32"},
        BadFile{"NpyObject", "a.npy", npyBytes({}, 1, "|O8", false, true), "Python objects"},
        BadFile{"NpyInt64", "a.npy", npyBytes({1, 2}, 1, "<i8", false, true), "int32"},
        BadFile{"NpyHeaderLies", "a.npy",
                [] {
                    // Four doubles take 32 bytes; dropping the last 16 leaves two values where the
                    // header still promises 4.
                    const std::string b = npyBytes({1, 2, 3, 4}, 1, "<f8", false, true);
                    return b.substr(0, b.size() - 16);
                }(),
                "promises 4"},
        BadFile{"NpyThreeDimensional", "a.npy",
                [] {
                    // The new shape is 3 characters longer and the stored header length stays as
                    // it was. The padding takes that up: only its last 3 bytes fall outside the
                    // stated length, and the dictionary is still read whole, so the refusal is
                    // about the shape.
                    std::string b = npyBytes({1, 2}, 1, "<f8", false, true);
                    b.replace(b.find("(2,)"), 4, "(1,1,2)");
                    return b;
                }(),
                "3-dimensional"},
        BadFile{"NpyNoValues", "a.npy", npyBytes({}, 1, "<f8", false, true), "no samples"}),
    testsupport::CaseName());

TEST(Recordings, RefuseChannelsAndSegmentsOutsideThemAndAMissingRate)
{
    const Fixtures dir;
    const std::string path = dir.path("a.csv");
    writeBytes(path, "1,2\n3,4\n5,6\n");
    const auto recording = openRecording(path, {100, false});
    std::vector<double> two(2);
    EXPECT_THROW(recording->read(2, 0, two), RecordingError);
    EXPECT_THROW(recording->read(-1, 0, two), RecordingError);
    // Frame 2 is the last of three, so two frames from there run one past the end.
    EXPECT_THROW(recording->read(0, 2, two), RecordingError);
    std::vector<double> four(4);
    // A segment longer than the recording is refused even from frame 0, not shortened.
    EXPECT_THROW(recording->read(0, 0, four), RecordingError);
    recording->read(1, 1, two);
    EXPECT_EQ(two, (std::vector<double>{4, 6}));
    // NaN has a case of its own because it compares false with everything, so a plain test for
    // rate <= 0 would let it pass.
    for (const double rate : {0.0, -5.0, std::nan("")})
        EXPECT_THROW(openRecording(path, {rate, false}), RecordingError) << rate;
    EXPECT_THROW(openRecording(dir.path("missing.wav"), {}), RecordingError);
    EXPECT_THROW(openRecording(dir.path("missing.csv"), {100, false}), RecordingError);
}

// A float WAV of frames samples: a tone at 0.1 cycles per sample and a ramp.
std::string toneFile(const Fixtures& dir, int frames)
{
    // The name is fixed, so a second call with the same folder overwrites the first file.
    const std::string path = dir.path("tone.wav");
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> values(static_cast<std::size_t>(frames));
    // The tone repeats every 10 samples; the ramp makes samples a period apart differ, so that
    // reading from a wrong start does not go unnoticed.
    for (int k = 0; k < frames; ++k)
        values[std::size_t(k)] = float(0.5 * std::cos(0.2 * M_PI * k) + k * 1e-6);
    sf_writef_float(file, values.data(), frames);
    sf_close(file);
    return path;
}

// Compares the streamed average with one built here segment by segment, over different starts and
// overlaps.
TEST(RecordingSpectrum, AveragesEverySegmentOfTheOverlapAsIfReadOneByOne)
{
    const Fixtures dir;
    const auto recording = openRecording(toneFile(dir, 10000), {});
    const fourier::WindowSpec cos2 = fourier::parseWindowSpec("Cos2");
    // The start 8976 leaves exactly 1024 frames, so the last case holds a single segment that ends
    // on the last frame.
    for (const auto& [start, overlap] :
         std::vector<std::pair<std::uint64_t, double>>{{0, 50}, {100, 0}, {7, 75}, {8976, 50}}) {
        SpectrumAverage streamed(cos2, 1024);
        ASSERT_TRUE(recordingspectrum::add(*recording, {0, start, true, overlap}, streamed));
        SpectrumAverage direct(cos2, 1024);
        const std::size_t step = spectrumaverage::segmentStep(1024, overlap);
        std::vector<double> segment(1024);
        // A segment that would run past the end is left out. From frame 0 with a step of 512 the
        // last start is 8704, which makes 18 segments.
        for (std::uint64_t first = start; first + 1024 <= 10000; first += step) {
            recording->read(0, first, segment);
            direct.add(segment);
        }
        EXPECT_EQ(streamed.count(), direct.count()) << start << " " << overlap;
        EXPECT_EQ(streamed.count(), spectrumaverage::segmentCount(10000 - start, 1024, step));
        // The comparison is exact. Floating-point sums can depend on their order, so the streamed
        // segments should be added in the same order as here.
        EXPECT_EQ(streamed.magnitudes(), direct.magnitudes()) << start << " " << overlap;
    }
    SpectrumAverage one(cos2, 1024);
    // With the third field false only the segment at the given start is added, and the overlap
    // plays no part.
    ASSERT_TRUE(recordingspectrum::add(*recording, {0, 300, false, 50}, one));
    SpectrumAverage direct(cos2, 1024);
    std::vector<double> segment(1024);
    recording->read(0, 300, segment);
    direct.add(segment);
    EXPECT_EQ(one.count(), 1u);
    EXPECT_EQ(one.magnitudes(), direct.magnitudes());
}

TEST(RecordingSpectrum, RefusesWhatDoesNotFitAndStopsWhenAsked)
{
    const Fixtures dir;
    const auto recording = openRecording(toneFile(dir, 5000), {});
    SpectrumAverage average(fourier::parseWindowSpec("Hamming"), 1024);
    EXPECT_THROW(recordingspectrum::add(*recording, {1, 0, false, 50}, average), RecordingError);
    // 4000 + 1024 is 24 frames more than the file has.
    EXPECT_THROW(recordingspectrum::add(*recording, {0, 4000, false, 50}, average), RecordingError);
    // An overlap of 100 percent would leave a step of zero. This is a fault of the request and not
    // of the file, hence the different exception.
    EXPECT_THROW(recordingspectrum::add(*recording, {0, 0, true, 100}, average),
                 std::invalid_argument);
    // The refusals above must leave the average untouched, which the counts below also rely on.
    EXPECT_EQ(average.count(), 0u);
    std::size_t seen = 0;
    // The callback hears how many segments are done and how many there are, and stops the run by
    // returning false. It does so at the third, so add returns false and the three segments
    // already added stay in the average.
    EXPECT_FALSE(recordingspectrum::add(*recording, {0, 0, true, 50}, average,
                                        [&](std::size_t done, std::size_t total) {
                                            seen = total;
                                            return done < 3;
                                        }));
    EXPECT_EQ(average.count(), 3u);
    // The total covers the whole selection and not just the part done: starts 0 to 3584 in steps
    // of 512 make 8 segments, as one from 4096 would need 5120 frames.
    EXPECT_EQ(seen, spectrumaverage::segmentCount(5000, 1024, 512));
}

// Seeded mutations of a valid file of each kind: bytes flipped, cut, repeated
// or inserted. A reader either reads every frame of every channel or throws
// RecordingError; nothing else (a crash, a hang, another exception).
std::string mutated(const std::string& valid, fuzz::Source& source)
{
    std::string bytes = valid;
    const int edits = 1 + source.pick(4);
    // A cut at position 0 leaves nothing to index, so the remaining edits are dropped.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const auto at = std::size_t(source.pick(int(bytes.size())));
        switch (source.pick(5)) {
        case 0:
            bytes[at] = char(source.pick(256));
            break;
        case 1:
            bytes.resize(at);
            break;
        case 2:
            // Repeats up to 15 bytes in place; substr shortens the piece by itself near the end of
            // the file.
            bytes.insert(at, bytes.substr(at, std::size_t(source.pick(16))));
            break;
        case 3:
            // These 23 characters are ones that matter to the text reader and to the header of a
            // NumPy file, so edits reach deeper than random bytes would.
            bytes.insert(at, 1, "0123456789,;\t\n.-+eE'()x"[source.pick(23)]);
            break;
        default:
            // Flips a single bit, which changes a length or a type code only slightly.
            bytes[at] = char(bytes[at] ^ (1 << source.pick(8)));
            break;
        }
    }
    return bytes;
}

// Writes a stereo file and returns its bytes. The file also stays in the folder under its name,
// which some callers rely on while ignoring the result.
std::string validSound(const Fixtures& dir, const char* name, int format, int frames = 200)
{
    const std::string path = dir.path(name);
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<short> values(std::size_t(2 * frames));
    // Scatters the samples over the 16-bit range: k = 0 gives -32768 and k = 1 gives 31153 - 32768
    // = -1615. The product needs 64 bits.
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = short(std::int64_t(k) * 2654435761 % 65536 - 32768);
    // The count is in frames, so 2 * frames values are taken.
    sf_writef_short(file, values.data(), frames);
    sf_close(file);
    return readBytes(path);
}

// A held channel is the file's own reads bit for bit, is held only within
// the budget, and gives the average the streamed file gives, stopped or not.
TEST(HeldRecordings, GiveTheFilesSamplesAndAveragesWithinTheBudget)
{
    const Fixtures dir;
    const std::string stereo = dir.path("held.wav");
    writeBytes(stereo, validSound(dir, "held.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 9000));
    struct Case
    {
        std::string path;
        int channel;
        std::size_t budgetBytes;
        bool held;
    };
    // 10000 samples of 8 bytes need exactly 80000 bytes, so the first budget just fits and the
    // second is one byte short. The list is built before the loop, so the second toneFile call has
    // rewritten the file before anything opens it.
    for (const Case& c : std::vector<Case>{{toneFile(dir, 10000), 0, 80000, true},
                                           {toneFile(dir, 10000), 0, 79999, false},
                                           {stereo, 1, HeldRecording::kDefaultBudgetBytes, true},
                                           {stereo, 0, 1000, false}}) {
        const std::string what = c.path + " channel " + std::to_string(c.channel) + " budget " +
                                 std::to_string(c.budgetBytes);
        // A second, separate recording of the same file serves as the reference, since the
        // HeldRecording takes ownership of its own.
        const auto file = openRecording(c.path, {});
        HeldRecording held(openRecording(c.path, {}), c.budgetBytes);
        EXPECT_EQ(held.path(), c.path);
        EXPECT_EQ(held.frames(), file->frames());
        const std::vector<double> expected = channel(*file, c.channel);
        // An empty span means that the channel is not held. Everything after this check must give
        // the same results either way.
        const std::span<const double> kept = held.held(c.channel);
        EXPECT_EQ(!kept.empty(), c.held) << what;
        if (!kept.empty()) {
            EXPECT_TRUE(std::ranges::equal(kept, expected)) << what;
        }
        for (const std::uint64_t first : {std::uint64_t(0), std::uint64_t(1234)}) {
            std::vector<double> part(777);
            held.read(c.channel, first, part);
            EXPECT_TRUE(std::ranges::equal(
                part, std::span(expected).subspan(std::size_t(first), part.size())))
                << what << " from " << first;
        }
        const fourier::WindowSpec hamming = fourier::parseWindowSpec("Hamming");
        for (const double overlap : {0.0, 50.0, 75.0}) {
            SpectrumAverage fromFile(hamming, 1024);
            SpectrumAverage fromMemory(hamming, 1024);
            ASSERT_TRUE(recordingspectrum::add(*file, {c.channel, 5, true, overlap}, fromFile));
            ASSERT_TRUE(recordingspectrum::add(held, {c.channel, 5, true, overlap}, fromMemory));
            EXPECT_EQ(fromMemory.count(), fromFile.count()) << what << " " << overlap;
            EXPECT_EQ(fromMemory.magnitudes(), fromFile.magnitudes()) << what << " " << overlap;
        }
        // The callback turns false when done reaches stop, so exactly that many segments are in
        // the average. Both files have more than 5 segments at this overlap.
        for (const std::size_t stop : {std::size_t(1), std::size_t(2), std::size_t(5)}) {
            SpectrumAverage stopped(hamming, 1024);
            EXPECT_FALSE(
                recordingspectrum::add(held, {c.channel, 0, true, 50}, stopped,
                                       [&](std::size_t done, std::size_t) { return done < stop; }));
            EXPECT_EQ(stopped.count(), stop) << what;
        }
        // Neither file has a channel 2, and the channel is checked even when no samples are asked
        // for.
        EXPECT_THROW(held.read(2, 0, std::span<double>()), RecordingError);
        std::vector<double> beyond(10);
        // Five frames are left and ten are asked for; the read is refused whether the channel is
        // held or not.
        EXPECT_THROW(held.read(c.channel, held.frames() - 5, beyond), RecordingError);
    }
    EXPECT_THROW(HeldRecording(nullptr), std::invalid_argument);
}

// A file that ends early once opened (cut while the view shows it) is not
// held; reads go to the file, which names it and says what is wrong, and
// the frames it still has read as before.
TEST(HeldRecordings, OfAFileCutOnceOpenedTellWhatTheFileTells)
{
    const Fixtures dir;
    const std::string path = dir.path("cut.csv");
    std::string text;
    // Each line holds its own frame number, so the expected value of frame k is simply k.
    for (int k = 0; k < 3000; ++k)
        text += std::to_string(k) + "\n";
    writeBytes(path, text);
    HeldRecording held(openRecording(path, {1000, false}));
    writeBytes(path, text.substr(0, text.size() / 3));
    EXPECT_TRUE(held.held(0).empty());
    // Sized from the length found at opening, so the read asks for frames that are now gone.
    std::vector<double> all(held.frames());
    try {
        held.read(0, 0, all);
        ADD_FAILURE() << "a cut file read whole";
    } catch (const RecordingError& e) {
        EXPECT_NE(std::string(e.what()).find("cut.csv"), std::string::npos) << e.what();
    }
    std::vector<double> start(100);
    // Frames 200 to 299 lie before the cut. They must still be read correctly after the failed
    // read above.
    held.read(0, 200, start);
    for (std::size_t k = 0; k < start.size(); ++k)
        EXPECT_EQ(start[k], double(200 + k));
}

TEST(Recordings, SoundFilesCutShortAreRefused)
{
    const Fixtures dir;
    for (const auto& [name, format] :
         std::vector<std::pair<const char*, int>>{{"c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                                  {"c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                                  {"c.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}}) {
        const std::string whole = validSound(dir, name, format, 20000);
        // With 20000 frames the header lies well inside the 3/5 that are kept, so what is missing
        // is samples.
        writeBytes(dir.path(name), whole.substr(0, whole.size() * 3 / 5));
        try {
            const auto recording = openRecording(dir.path(name), {});
            // The cut may be noticed at opening or only here, and both count as refused.
            channel(*recording, 1);
            ADD_FAILURE() << name << " read without complaint";
        } catch (const RecordingError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

// What a user can do about a file that cannot be read: give a path that
// exists, a file instead of a folder, a whole file instead of a cut one.
// The words are the reader's own, never libsndfile's or the system's.
TEST(Recordings, UnreadablePathsSayWhatIsWrongInWordsAUserCanActOn)
{
    const Fixtures dir;
    struct Case
    {
        std::string name;
        // Bytes to write at name; empty: nothing written (missing), or a
        // folder made where folder is set.
        std::string bytes;
        bool folder;
        const char* says;
    };
    // Writes a whole file under a name no case uses and returns its first keep bytes, which the
    // loop then writes under the name of the case.
    const auto cut = [&](const char* name, int format, std::size_t keep) {
        return validSound(dir, name, format).substr(0, keep);
    };
    // The contents of damaged.wav are given with their length, 20, because the zero bytes in the
    // literal would otherwise end it. Its sizes are consistent, but it holds only an empty junk
    // chunk and neither format nor data, so it is called damaged and not cut short.
    const std::vector<Case> cases{
        {"gone.wav", "", false, "does not exist"},
        {"gone.csv", "", false, "does not exist"},
        {"gone.npy", "", false, "does not exist"},
        {"folder.wav", "", true, "is a folder"},
        {"folder.csv", "", true, "is a folder"},
        {"folder.npy", "", true, "is a folder"},
        {"header.wav", cut("w.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 30), false,
         "is cut short: it ends inside its WAV header"},
        {"magic.wav", "RIF", false, "is cut short: it ends inside its WAV header"},
        {"header.aiff", cut("w.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 20), false,
         "is cut short: it ends inside its AIFF header"},
        {"header.flac", cut("w.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 20), false,
         "is cut short: it ends inside its FLAC header"},
        {"header.caf", cut("w.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 40), false,
         "is cut short: it ends inside its CAF header"},
        {"damaged.wav", std::string("RIFF\x0c\0\0\0WAVEjunk\0\0\0\0", 20), false,
         "its WAV header is damaged"},
        {"text.wav", "plain text, not a sound file", false, "in no format libsndfile reads"},
    };
    // A case with neither a folder nor bytes creates nothing, which is how the missing files come
    // about.
    for (const Case& c : cases) {
        const std::string path = dir.path(c.name);
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
        else if (!c.bytes.empty())
            writeBytes(path, c.bytes);
        try {
            openRecording(path, {1000, false});
            ADD_FAILURE() << c.name << " opened without complaint";
        } catch (const RecordingError& e) {
            const std::string message = e.what();
            // The message must give the path in its quoted form, followed directly by the
            // explanation.
            EXPECT_NE(message.find(recording::quoted(path) + ": "), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
            // Pieces of messages from libsndfile and the system, none of which may show through.
            for (const char* foreign :
                 {"System error", "Format not recognised", "unimplemented format", "No such"})
                EXPECT_EQ(message.find(foreign), std::string::npos) << c.name << ": " << message;
        }
    }
}

// The largest tone a format's rounding can make within full scale 1: twice
// the largest rounding error, half a unit in the last place of [0.5, 1),
// so 2^-24 for float32's 24 significant bits and 2^-53 for float64's 53;
// none for integer codes and text, whose values are the data.
TEST(Recordings, FloatingPointFilesStateTheTonesTheirRoundingCanMake)
{
    const Fixtures dir;
    struct Case
    {
        const char* name;
        std::string bytes; // empty: a sound file of format
        int format;
        double floor;
    };
    const std::vector<Case> cases{
        {"f.wav", "", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0x1p-24},
        {"d.wav", "", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 0x1p-53},
        {"i.wav", "", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0},
        {"i.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 0},
        {"f.npy", npyBytes({0.5, -0.25}, 1, "<f4", false, true), 0, 0x1p-24},
        {"d.npy", npyBytes({0.5, -0.25}, 1, ">f8", false, true), 0, 0x1p-53},
        {"i.npy", npyBytes({5, -7}, 1, "<i2", false, true), 0, 0},
        {"t.csv", "0.5\n-0.25\n", 0, 0},
    };
    for (const Case& c : cases) {
        // validSound is called for the file it leaves in the folder; its returned bytes are not
        // needed.
        if (c.bytes.empty())
            validSound(dir, c.name, c.format);
        else
            writeBytes(dir.path(c.name), c.bytes);
        // The floor is asked of the HeldRecording, which has to pass on what the file beneath it
        // states.
        const HeldRecording recording(openRecording(dir.path(c.name), {1000, false}));
        EXPECT_EQ(recording.formatFloor(), c.floor) << c.name;
    }
}

TEST(RecordingFuzz, MutatedFilesAreReadOrRefusedNeverCrash)
{
    const Fixtures dir;
    // The valid bytes are kept in memory and each step mutates a fresh copy, so damage does not
    // add up from step to step.
    const std::vector<std::pair<std::string, std::string>> valid{
        {"m.wav", validSound(dir, "v.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16)},
        {"m.flac", validSound(dir, "v.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16)},
        {"m.aiff", validSound(dir, "v.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16)},
        {"m.csv", "left;right\n0.5;1e-3\n-2;3\n4.25;5\n"},
        {"m.npy", npyBytes({1, 2, 3, 4, 5, 6}, 2, "<f4", false, false)},
        {"n.npy", npyBytes({1, 2, 3, 4, 5, 6}, 3, ">i2", true, false, 2)}};
    const std::uint64_t seed = fuzz::seed();
    // One source serves all steps, so what a step does depends on those before it. To repeat a
    // failure, run from the start with the reported seed.
    fuzz::Source source(seed);
    const long long steps = fuzz::steps(600);
    for (long long step = 0; step < steps; ++step) {
        const auto& [name, bytes] = valid[std::size_t(step) % valid.size()];
        const std::string path = dir.path(name);
        writeBytes(path, mutated(bytes, source));
        try {
            const auto recording = openRecording(path, {1000, step % 2 == 1});
            // The limits on channels and frames bound the work and the memory of the test itself
            // when a mutated header claims huge counts that the reader accepts.
            for (int c = 0; c < std::min(recording->channels(), 3); ++c) {
                std::vector<double> samples(std::min<std::uint64_t>(recording->frames(), 100000));
                recording->read(c, 0, samples);
            }
        } catch (const RecordingError&) {
        } catch (const std::exception& e) {
            // Any other standard exception is a failure, reported with the seed and the step
            // needed to find it again.
            ADD_FAILURE() << "seed " << seed << " step " << step << " " << name << ": " << e.what();
        }
    }
}

} // namespace
