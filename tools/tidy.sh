#!/usr/bin/env bash
# clang-tidy over every C++ file of ours (.clang-tidy has the checks; any finding fails).
# It reads build-dev/compile_commands.json (the dev preset compiles each file on its own, so
# every file is listed). Arguments narrow the run to files whose path matches them, e.g.
#   ./tools/tidy.sh engine/ core/
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
cmake --preset dev >/dev/null
# Headers generated at build time (the embedded assets) must exist before files that include
# them can be checked.
cmake --build build-dev --target VelmorAssets >/dev/null

mapfile -t files < <(python3 - "$@" <<'PY'
import json, sys
filters = sys.argv[1:]
for entry in json.load(open("build-dev/compile_commands.json")):
    path = entry["file"]
    if "/build-dev/" in path:
        continue  # generated sources: the framework's and the asset compiler's
    if filters and not any(f in path for f in filters):
        continue
    print(path)
PY
)

echo "clang-tidy: ${#files[@]} files" >&2
# Any finding is an error (.clang-tidy); the log keeps the full report, colours removed.
status=0
run-clang-tidy -p build-dev -quiet -j"$(nproc)" "${files[@]}" >build-dev/tidy.log 2>&1 || status=$?
sed -E 's/\x1b\[[0-9;]*m//g' build-dev/tidy.log | grep -E '^/.*: (warning|error): ' | sort -u \
    >build-dev/tidy-findings.txt || true
if [ "$status" -ne 0 ] || [ -s build-dev/tidy-findings.txt ]; then
    cat build-dev/tidy-findings.txt
    echo "clang-tidy: $(wc -l <build-dev/tidy-findings.txt) findings (full log: build-dev/tidy.log)" >&2
    exit 1
fi
echo "clang-tidy: clean" >&2
