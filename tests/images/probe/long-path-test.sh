#!/usr/bin/env bash
# A program whose path is 260 characters or longer must load no codec DLL from the root of the
# current drive: the system cuts such a path short, and "\NAME.dll" would be taken from there.
# Starts a copy of the probe from a folder of over 300 characters with the three codecs planted
# at the root of drive C:, whose folder is also the working folder.
# Usage: long-path-test.sh WINE_RUN BIN_FOLDER
set -u
wine_run=$1 bin=$2
if [ -z "${WINEPREFIX:-}" ]; then
  BUILD_DIR=${BUILD_DIR:-$(cd "$(dirname "$wine_run")/.." && pwd)/build}
  . "$(dirname "$wine_run")/wine-env"
fi
drive_c="$WINEPREFIX/drive_c"
top="$drive_c/pexa-longpath-$$" win="C:\\pexa-longpath-$$"
dir=$top
seg=$(printf 'd%.0s' $(seq 60))
for i in 1 2 3 4 5; do dir="$dir/$seg" win="$win\\$seg"; done
planted=()
cleanup() { rm -rf "$top"; rm -f "${planted[@]}"; }
trap cleanup EXIT
mkdir -p "$dir" && cp "$bin/dllprobe.exe" "$dir/" || exit 1

"$wine_run" "$bin/dllprobe.exe"
rc=$?
[ $rc -eq 7 ] || { echo "FAILED: beside its DLLs the probe loaded $rc (want 7)"; exit 1; }
for dll in DEDAREZE DIZID DORED; do
  [ -e "$drive_c/$dll.dll" ] && { echo "FAILED: $drive_c/$dll.dll is in the way"; exit 1; }
  cp "$bin/$dll.dll" "$drive_c/" && planted+=("$drive_c/$dll.dll")
done
cd "$top" && "$wine_run" "$win\\dllprobe.exe"
rc=$?
echo "program path of ${#win} characters: codec bits loaded $rc"
[ $rc -eq 0 ] || { echo "FAILED: a codec DLL was loaded from the drive root"; exit 1; }
echo "1 passed, 0 failed"
