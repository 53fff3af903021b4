// Writes the source of the ratio estimator's built-in tables (ratiotables.h)
// to the file named by its one argument: the responses of the bench's eight
// windows at the test signal's size, by fourier::WindowResponse as the
// estimator works them out. A window with a response that is not finite is
// left out, to be worked out at run time as any other.
#include "benchcore/testsignal.h"
#include "estimation/ratiotables.h"
#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"

#include <cmath>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ratiotablemaker OUTPUT.cpp\n");
        return 2;
    }
    std::string text = "// Made by ratiotablemaker when the program was built.\n"
                       "#include \"estimation/ratiotables.h\"\n\n"
                       "namespace ratiotables {\n\n"
                       "namespace {\n\n"
                       "const Tabled kBuilt[] = {\n";
    int tabled = 0;
    for (const fourier::WindowSpec& spec : fourier::benchWindowSpecs()) {
        const auto weights = fourier::windowSpecWeights(spec, testsignal::kSamples);
        const fourier::WindowResponse response(weights);
        std::string entries;
        bool finite = true;
        for (int j = 0; j <= ratiotables::kEntriesPerLine; ++j) {
            const double value = response(double(j) / ratiotables::kEntriesPerLine);
            finite = finite && std::isfinite(value);
            char number[64];
            std::snprintf(number, sizeof number, "%a,", value);
            entries += number;
            entries += j % 8 == 7 ? "\n" : " ";
        }
        if (!finite)
            continue;
        char head[96];
        std::snprintf(head, sizeof head, "{%zu, 0x%016llxULL, {{\n", weights.size(),
                      static_cast<unsigned long long>(ratiotables::fingerprint(weights)));
        text += head + entries + "}}},\n";
        ++tabled;
    }
    // An array cannot be empty: with no window tabled, one of size 0 is
    // there and matches no weights.
    if (tabled == 0)
        text += "{0, 0, {}},\n";
    text += "};\n\n} // namespace\n\n"
            "std::span<const Tabled> built()\n{\n    return kBuilt;\n}\n\n"
            "} // namespace ratiotables\n";
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
