#!/usr/bin/env bash
# The include rule catches what it is there for: in a copy of the repository,
# each planted include below must fail scripts/check-layout.sh with a line
# naming the planted file, and the untouched copy must pass.
#
#     bash tests/layout/plantedincludes.sh REPOSITORY
set -euo pipefail
repo=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy() {
    rm -rf "$work/repo"
    mkdir -p "$work/repo"
    git -C "$repo" ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp' include-rules.txt scripts/check-layout.sh |
        (cd "$repo" && xargs -0 tar cf -) | tar xf - -C "$work/repo"
    git -C "$work/repo" init -q
}

failures=0
copy
if ! bash "$work/repo/scripts/check-layout.sh" "$work/repo" >/dev/null 2>&1; then
    echo "the untouched copy fails the include rule" >&2
    failures=$((failures + 1))
fi

# file | include planted at its top | why it must fail
while IFS='|' read -r file include why; do
    [[ -z "$file" || "$file" == \#* ]] && continue
    # One copy serves every case: each plant is undone from the original.
    cp "$repo/$file" "$work/repo/$file"
    sed -i "1i #include \"$include\"" "$work/repo/$file"
    if out=$(bash "$work/repo/scripts/check-layout.sh" "$work/repo" 2>&1); then
        echo "$file including $include passed ($why)" >&2
        failures=$((failures + 1))
    elif ! grep -q "^$file:1: " <<<"$out"; then
        echo "$file including $include failed without naming it: $out" >&2
        failures=$((failures + 1))
    fi
    cp "$repo/$file" "$work/repo/$file"
done <<'CASES'
frmfft/frmfft.cpp|comparison/comparisonview.h|the main window knows no view beside it
frmfft/measurementpanel.cpp|app/benchrun.h|arrows point down
estimation/measurement.cpp|frmfft/benchlink.h|the analysis is below the windows
studies/records.cpp|accuracy/recordcsv.h|the analysis is below the windows
fourier/fastfourier.cpp|benchcore/testsignal.h|the engine is below the analysis
rchart/rchart.cpp|fourier/fastfourier.h|the chart never knows the engine
comparison/comparisonview.cpp|frmfft/formlink.h|the form's link is private to it
accuracy/accuracypage.cpp|frmfft/chartreadouts.h|the form's widgets are private to it
app/main.cpp|rchart/curveartist.h|the chart's painters are private to it
benchcore/testsignal.cpp|sources/signalsource.h|the bench's core is below the sources
sources/recording.cpp|estimation/measurement.h|the sources are below the estimation
estimation/measurement.cpp|studies/records.h|the estimation is below the studies
converter/dynamicfigures.cpp|studies/accuracystudy.h|the converter figures are below the studies
studies/records.cpp|estimation/lobefitestimator.h|an estimator's own header is private to the estimation
converter/sinefit.cpp|sources/csvrecording.h|a reader's own header is private to the sources
widgetkit/rangefield.cpp|signalview/signalview.h|the widget kit is below the screens
widgetkit/tabletext.cpp|frmfft/frmfft.h|the widget kit is below the main window
signalview/signalview.cpp|comparison/comparisonview.h|the Signal window is below the comparison that opens it
accuracy/accuracypage.cpp|signalview/signalview.h|the screens beside each other know nothing of each other
CASES

if ((failures)); then
    echo "plantedincludes: $failures case(s) wrong" >&2
    exit 1
fi
echo "plantedincludes: every planted include fails the rule, the untouched copy passes"
