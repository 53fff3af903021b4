// A tone list as an accuracy study's signal: the one place that turns a
// study's StudySource (its text forms) into the tones every draw is
// synthesised from, their names in the records, the noise the Cramér–Rao
// bounds are worked out for, and the noise level a sweep varies. A study, a
// sweep, a shard and a merge all ask here, so they agree.
//
// What a sweep varies for a tone list: the range N of the uniform model
// (uniform:N, the bench's noise at level N), over the sweep's levels 0 .. 100.
// A list with gaussian noise or none has no level to sweep.
#pragma once

#include "sources/signalsource.h"
#include "studies/studyplan.h"
#include "studies/studyresult.h"

#include <string>
#include <string_view>

namespace studysource {

// The source's tones, noise and quantiser. Throws std::invalid_argument
// naming the text at fault ("the tone list: ...", "the noise model: ...",
// "the quantiser: ...") or the size or rate ToneSource refuses.
signalsource::ToneSource toneSource(const StudySource& source);

// Variance per sample of the source's noise, its quantiser's counted in
// (cramerrao::noiseVariance). Throws as toneSource() does.
double noiseVariance(const StudySource& source);

// Tone t of source (an index into its tones) as a study's component: a
// cosine at its line with its amplitude, its name, and its bounds in noise
// of variance.
StudyComponent component(const signalsource::ToneSource& source, const StudySource& text, int t,
                         double variance);
// "tone 1 at line 100.3", or for a tone given in hertz "tone 2 at 1000 Hz
// (line 102.4)": the tone's number in the list and where it lies.
std::string componentName(const signalsource::ToneSource& source, const StudySource& text, int t);

// Whether a sweep can vary the source's noise: a uniform model.
bool sweepable(const StudySource& source);
// The source with the uniform model's range replaced by level. Throws
// std::invalid_argument, saying what a sweep varies, unless sweepable().
StudySource atLevel(const StudySource& source, int level);
// The level a result reports: the uniform model's range, else 0.
int level(const StudySource& source);

// One line naming every field, as a shard's identity carries it:
// "tones LIST | noise MODEL | quantize Q | size N | rate HZ" (quantize
// "none" without one; the rate's shortest exact decimal form).
std::string text(const StudySource& source);
// The line text() writes, read back exactly; throws std::invalid_argument
// for any other line.
StudySource read(std::string_view line);

} // namespace studysource
