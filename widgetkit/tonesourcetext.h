// A tone source from the text of the fields the views type it in (the
// Signal window's and the comparison's): a tone list, a noise model and a
// quantiser as the command line's --tones, --noise-model and --quantize
// read them, at a size N and a sample rate, so a signal typed in a view is
// the one the command line makes of the same text.
#pragma once

#include "sources/signalsource.h"

#include <QString>

#include <memory>

namespace tonesourcetext {

// The source of tones, noise and quantiser (an empty quantiser quantises
// nothing; the texts are trimmed), phases 0 where none is given, at N
// samples of rate hertz. Throws std::invalid_argument whose message starts
// with the field at fault ("Tones: ", "Noise: ", "Quantiser: ") and says
// what is accepted.
std::unique_ptr<signalsource::ToneSource> parse(const QString& tones, const QString& noise,
                                                const QString& quantiser, int N, double rate);

// A sample rate typed as text: a finite number above 0. Throws
// std::invalid_argument starting "Rate: " otherwise.
double parseRate(const QString& text);

} // namespace tonesourcetext
