#!/usr/bin/env bash
# Checks every tracked C++ source and header, and the C++ templates CMake configures, against
# the repository's .clang-format. Prints each file that is not formatted and exits non-zero when
# there is one. Fix them with: clang-format -i <file>
set -euo pipefail

cd "$(dirname "$0")/.."
CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "check-clang-format: $CLANG_FORMAT is not installed" >&2
  exit 2
fi

offending=()

while IFS= read -r -d '' file; do
  [[ -f "$file" ]] || continue  # deleted in the work tree, not yet committed
  if ! "$CLANG_FORMAT" --dry-run --Werror "$file" >/dev/null 2>&1; then offending+=("$file"); fi
done < <(git ls-files -z -- '*.cpp' '*.hpp' '*.h' '*.cc')

# Templates such as build_settings.hpp.in are read as the file they become.
while IFS= read -r -d '' template; do
  if ! "$CLANG_FORMAT" --dry-run --Werror --assume-filename="${template%.in}" <"$template" \
    >/dev/null 2>&1; then
    offending+=("$template")
  fi
done < <(git ls-files -z -- '*.cpp.in' '*.hpp.in' '*.h.in' '*.cc.in')

if ((${#offending[@]} > 0)); then
  echo "clang-format: ${#offending[@]} file(s) differ from .clang-format:"
  printf '  %s\n' "${offending[@]}"
  exit 1
fi
echo "clang-format: every tracked C++ file is formatted"
