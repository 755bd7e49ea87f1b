#!/bin/sh
# Fails, naming them, on the C++ files that clang-format (Debian's, with
# .clang-format) would change: tools/check_format.sh CLANG_FORMAT. The files
# are git's tracked ones, or every .cc and .h under the source folders
# outside a git checkout. Run by CTest as format.TheTreeIsClangFormatted.
set -eu
format=${1:-clang-format}
cd "$(dirname "$0")/.."
if ! command -v "$format" >/dev/null 2>&1; then
  echo "tools/check_format.sh: no $format (tools/deps install test)" >&2
  exit 1
fi
if [ -e .git ] && command -v git >/dev/null 2>&1; then
  git ls-files -z -- '*.cc' '*.h'
else
  find src tools tests bench fuzz -name '*.cc' -print0 -o -name '*.h' -print0
fi | xargs -0 "$format" --dry-run --Werror
