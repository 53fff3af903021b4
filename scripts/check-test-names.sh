#!/usr/bin/env bash
# The test programs compile their sources several to a unit, where a helper
# of one file would meet another file's helper of the same name. A second
# constant or type of a name is a compile error there, and so is a second
# function of the same parameters; but an overload with other parameters is
# not, and a call could quietly bind to the other file's. So no two test
# sources of one folder may define a function, type or constant of the same
# name at file level (nor break the build when a new source changes which
# sources share a unit), and no source may have a using-directive at file
# level, which would reach the sources after it. Operators and GoogleTest's PrintTo, overloaded per type on
# purpose, are left out. Prints one line per breach and exits non-zero when
# there is any.
#
#     bash scripts/check-test-names.sh [TESTS-FOLDER]
set -euo pipefail
tests=$(cd "${1:-$(dirname "$0")/../tests}" && pwd)

shared=0
for folder in "$tests"/*/; do
    sources=("$folder"*.cpp)
    [[ -e "${sources[0]}" ]] || continue
    # Declarations start in the first column (the code's format puts them
    # there); everything inside a body is indented.
    report=$(awk '
        FNR == 1 { file = FILENAME; sub(".*/", "", file) }
        /^[ \t}{#\/]/ || /^$/ { next }
        # A using-directive reaches every source after it in the unit.
        /^using namespace/ { print "using namespace:" file; next }
        /^(namespace|template|using |extern)/ { next }
        /operator/ { next }
        /^[A-Z_0-9]+\(/ { next }
        {
            name = ""
            if (match($0, /^(struct|class|enum class|enum|union) [A-Za-z_][A-Za-z_0-9]*/)) {
                name = substr($0, RSTART, RLENGTH); sub(/.* /, "", name)
            } else if (!/;[ \t]*$/ && match($0, /[A-Za-z_][A-Za-z_0-9]*\(/)) {
                # A function: a name and its parameters, not a statement (a
                # constant built by a constructor ends in ";").
                name = substr($0, RSTART, RLENGTH - 1)
            } else if (match($0, /[A-Za-z_][A-Za-z_0-9]*[ ]*(=|\{|\(|;)/)) {
                name = substr($0, RSTART, RLENGTH); sub(/[ ]*(=|\{|\(|;)$/, "", name)
            }
            if (name != "" && name != "PrintTo" && !((name, file) in seen)) {
                seen[name, file] = 1
                files[name] = files[name] " " file
                count[name]++
            }
        }
        END { for (name in count) if (count[name] > 1) print name ":" files[name] }
    ' "${sources[@]}" | sort)
    if [[ -n "$report" ]]; then
        while IFS= read -r line; do
            if [[ "$line" == "using namespace:"* ]]; then
                echo "${folder#"$tests"/}${line#*:} has a using-directive at file level; name what it uses" >&2
            else
                echo "${folder#"$tests"/}${line%%:*} is defined by more than one source:${line#*:}" >&2
            fi
            shared=$((shared + 1))
        done <<< "$report"
    fi
done
exit $((shared > 0))
