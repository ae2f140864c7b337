#!/usr/bin/env bash
# A program whose path is 260 characters or longer must not take the working folder's fans.dat:
# the system cuts such a path short, and ".\fans.dat" would be the working folder's. Starts a
# copy of the probe from a folder of over 300 characters whose working folder holds a table.
# Usage: fan-long-path-test.sh WINE_RUN BIN_FOLDER
set -u
wine_run=$1 bin=$2
if [ -z "${WINEPREFIX:-}" ]; then
  BUILD_DIR=${BUILD_DIR:-$(cd "$(dirname "$wine_run")/.." && pwd)/build}
  . "$(dirname "$wine_run")/wine-env"
fi
drive_c="$WINEPREFIX/drive_c"
top="$drive_c/pexa-fanpath-$$" win="C:\\pexa-fanpath-$$"
dir=$top
seg=$(printf 'f%.0s' $(seq 60))
for i in 1 2 3 4 5; do dir="$dir/$seg" win="$win\\$seg"; done
trap 'rm -rf "$top"' EXIT
mkdir -p "$dir" && cp "$bin/fanprobe.exe" "$dir/" || exit 1
printf '[mode0]\r\ncolor0=1 2 3\r\n' >"$top/fans.dat"

# Beside a table of its own, from a short path, the probe finds it.
short="$top/short" && mkdir -p "$short" && cp "$bin/fanprobe.exe" "$top/fans.dat" "$short/"
(cd "$top" && "$wine_run" "C:\\pexa-fanpath-$$\\short\\fanprobe.exe")
rc=$?
[ $rc -eq 1 ] || { echo "FAILED: beside its table the probe loaded none ($rc)"; exit 1; }

cd "$top" && "$wine_run" "$win\\fanprobe.exe"
rc=$?
echo "program path of ${#win} characters: fan table loaded $rc"
[ $rc -eq 0 ] || { echo "FAILED: the working folder's fans.dat was taken"; exit 1; }
echo "1 passed, 0 failed"
