#!/usr/bin/env bash
# Fails when a C++ file of the project is not laid out as .clang-format says.
# Mend with: clang-format -i <file>
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' |
  xargs -0 -r clang-format --dry-run --Werror
