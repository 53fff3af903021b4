#!/usr/bin/env bash
# Checks every project include against include-rules.txt: the include names
# its folder, the including folder may include that folder, and the header is
# part of that folder's interface. Prints one line per breach (file, line,
# rule) and exits non-zero when there is any.
#
#     bash scripts/check-layout.sh [REPOSITORY]
set -euo pipefail
set -f # the table's * is a word, not a pattern
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

declare -A allowed interface
while IFS='|' read -r folder deps headers; do
    folder=${folder// /}
    [[ -z "$folder" || "$folder" == \#* ]] && continue
    deps=${deps//-/}
    allowed[$folder]=" $(echo $deps) "
    interface[$folder]=" $(echo $headers) "
done < include-rules.txt

breaches=0
breach() {
    echo "$1:$2: $3" >&2
    breaches=$((breaches + 1))
}

# check FILE LINE INCLUDE OWNER KIND: one include of OWNER's file (KIND code, test or bench)
check() {
    local file=$1 line=$2 include=$3 owner=$4 kind=$5
    if [[ "$include" == ui_*.h || "$include" == moc_* || "$include" == *.moc ]]; then
        return
    fi
    if [[ "$include" != */* ]]; then
        breach "$file" "$line" "\"$include\" names no folder: write it \"folder/file.h\" from the repository's folder"
        return
    fi
    if [[ ! -f "$include" ]]; then
        breach "$file" "$line" "\"$include\" is no file of the repository"
        return
    fi
    local target=${include%%/*} header=${include#*/}
    if [[ "$target" == tests ]]; then
        [[ "$kind" == test ]] && return
        breach "$file" "$line" "\"$include\": only tests include test helpers"
        return
    fi
    if [[ "$target" == bench ]]; then
        [[ "$kind" == bench ]] && return
        breach "$file" "$line" "\"$include\": only benchmarks include benchmark helpers"
        return
    fi
    if [[ -z "${allowed[$target]+x}" ]]; then
        breach "$file" "$line" "\"$include\": $target is no folder of include-rules.txt"
        return
    fi
    if [[ "$target" == "$owner" ]]; then
        return
    fi
    if [[ "$kind" != bench && "${allowed[$owner]}" != *" $target "* ]]; then
        breach "$file" "$line" "$owner may not include $target (include-rules.txt: $owner may include:${allowed[$owner]% })"
        return
    fi
    if [[ "${interface[$target]}" != *" * "* && "${interface[$target]}" != *" $header "* ]]; then
        breach "$file" "$line" "$include is private to $target (its interface:${interface[$target]% })"
    fi
}

# owner FILE: sets owner and kind (code, test or bench) for a file's path.
classify() {
    case "$1" in
        tests/support/* | tests/tools/*) owner=tests kind=test ;;
        tests/*) owner=${1#tests/}; owner=${owner%%/*}; kind=test ;;
        bench/*) owner=bench kind=bench ;;
        *) owner=${1%%/*}; kind=code ;;
    esac
}

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp' |
                        grep -zv '^tests/install/')
for file in "${files[@]}"; do
    classify "$file"
    if [[ "$kind" == code && -z "${allowed[$owner]+x}" ]]; then
        breach "$file" 1 "$owner is no folder of include-rules.txt"
    fi
done

# Every project include of every file, read by one grep: a process per file
# would make this check the slowest step of a test run.
while IFS=: read -r file line include; do
    classify "$file"
    [[ "$kind" == code && -z "${allowed[$owner]+x}" ]] && continue
    check "$file" "$line" "$include" "$owner" "$kind"
done < <(printf '%s\0' "${files[@]}" |
         xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
         sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]*)".*/\1:\2:\3/')

if ((breaches)); then
    echo "check-layout: $breaches include(s) break include-rules.txt" >&2
    exit 1
fi
echo "check-layout: every include follows include-rules.txt"
