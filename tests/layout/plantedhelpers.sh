#!/usr/bin/env bash
# The helper-name rule catches what it is there for: two sources of a folder
# each defining a function of one name (an overload, which a unit holding
# both would not refuse) fail scripts/check-test-names.sh with a line naming
# the function, and so does a using-directive at file level; distinct names,
# a shared using-declaration and per-type PrintTo overloads pass.
#
#     bash tests/layout/plantedhelpers.sh REPOSITORY
set -euo pipefail
check="$(cd "$1" && pwd)/scripts/check-test-names.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tests/area"

write() {
    printf '%s\n' "namespace {" "" "$2" "{" "    return v;" "}" "" \
        "void PrintTo(const $3& row, std::ostream* os)" "{" "}" "" \
        "const QRect kFrame$3(QPoint(1, 1), QPoint(2, 2));" "using testsupport::PrintTo;" "" \
        "TEST(Area, $3)" "{" "}" "" "} // namespace" > "$work/tests/area/$1"
}

failures=0
write a.cpp "int twice(int v)" RowA
write b.cpp "double twice(double v)" RowB
if output=$(bash "$check" "$work/tests" 2>&1); then
    echo "an overload in two sources passed the helper-name rule" >&2
    failures=$((failures + 1))
elif [[ "$output" != *"area/twice"*"a.cpp"*"b.cpp"* ]]; then
    echo "the helper-name rule failed without naming the function and both files: $output" >&2
    failures=$((failures + 1))
fi

write b.cpp "double half(double v)" RowB
if ! output=$(bash "$check" "$work/tests" 2>&1); then
    echo "distinct helpers failed the helper-name rule: $output" >&2
    failures=$((failures + 1))
fi

printf '%s\n' "using namespace std;" >> "$work/tests/area/b.cpp"
if output=$(bash "$check" "$work/tests" 2>&1) || [[ "$output" != *"area/b.cpp"*"using-directive"* ]]; then
    echo "a using-directive at file level passed the helper-name rule: $output" >&2
    failures=$((failures + 1))
fi
exit $((failures > 0))
