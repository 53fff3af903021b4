#!/usr/bin/env bash
# Fails naming every C++ file of the repository that clang-format would
# change (the repository's .clang-format); `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp' ':!tests/install/**')
if clang-format --dry-run -Werror "${files[@]}" 2>/dev/null; then
    echo "check-format: ${#files[@]} files as clang-format writes them"
    exit 0
fi
for file in "${files[@]}"; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || echo "$file: not as clang-format writes it" >&2
done
exit 1
