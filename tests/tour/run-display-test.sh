#!/usr/bin/env bash
# scripts/run on a person's X display: every Wine program of its session opens on that display,
# the first one above all, which starts Wine's desktop process. That process owns the pointer's
# clipping window, which a program unmaps at every caption drag, minimise and full-screen
# activation: on another X server its id is unknown, and the table ends with "X Error ...
# BadWindow ... X_UnmapWindow" and exit code 1 at the first of them (and the screen the program
# maximises to is that other server's).
# And the desktop's window manager manages the table there (Wine's X11 driver told so before
# the table starts).
# Runs the real scripts/run and scripts/wine-session from a tree of their own whose set-up,
# build and Wine stand in as recorders: each Wine program started is written down with the
# display it was given.
# Usage: run-display-test.sh SOURCE_DIR
set -u
src=$1
tmp=$(mktemp -d)
xvfb= wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
wm=
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# The person's display: an X server of the test's own.
f=$tmp/displayfd
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$f" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$f" ] && break; sleep 0.1; done
[ -s "$f" ] || { echo "FAILED: no X server for the person's display"; exit 1; }
person=":$(cat "$f")"

tree=$tmp/tree bin=$tmp/build/win64/bin
mkdir -p "$tree/scripts" "$bin" "$tmp/build/wineprefix"
ln -s "$src/scripts/run" "$src/scripts/wine-session" "$tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/setup"
cp "$tree/scripts/setup" "$tree/scripts/build"
chmod +x "$tree/scripts/setup" "$tree/scripts/build"
echo 'pexa_i386_mode() { echo emulated; }' >"$tree/scripts/i386"
: >"$bin/PEXA.exe"
: >"$bin/winekeep.exe"
touch "$tmp/build/wineprefix/.pexa-ready"
log=$tmp/started.txt
# Wine as a recorder; the table server writes its port file as the real one does.
cat >"$tmp/wine" <<EOF
#!/usr/bin/env bash
echo "\${1##*/} \$DISPLAY" >>"$log"
echo "\$*" >>"$log.args"
while [ \$# -gt 0 ]; do
  if [ "\$1" = --port-file ]; then p=\${2#Z:}; echo 4321 >"\${p//\\\\//}"; fi
  shift
done
exit 0
EOF
printf '#!/bin/sh\nexit 0\n' >"$tmp/wineserver"
chmod +x "$tmp/wine" "$tmp/wineserver"
cat >"$tree/scripts/wine-env" <<EOF
export WINE=$tmp/wine WINESERVER=$tmp/wineserver WINEPREFIX=$tmp/build/wineprefix
pexa_wine() { "\$@"; }
EOF

run() {
  env -u PEXA_I386_ROOT DISPLAY="$person" BUILD_DIR="$tmp/build" PEXA_RUN_DIR="$tmp/run$1" \
      "$tree/scripts/run" 2>&1
}

# A bare display first: no window manager would maximise, move or stack a managed table there.
: >"$log.args"
run 0 >/dev/null
grep -q "^reg add HKCU.Software.Wine.X11 Driver /v Managed /d N " "$log.args" ||
  { echo "FAILED: with no window manager on the display the table was managed"; cat "$log.args"; exit 1; }
: >"$log" && : >"$log.args"

# Then with the desktop's window manager running.
DISPLAY="$person" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -display "$person" -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
out=$(run 1)
rc=$?
kill "$wm" 2>/dev/null
echo "$out"
echo "programs started (program, display):"
cat "$log" 2>/dev/null
[ $rc -eq 0 ] || { echo "FAILED: scripts/run ended with $rc"; exit 1; }
fail=0
for p in winekeep.exe RegisterControls.exe tableserver.exe PEXA.exe; do
  grep -q "^$p " "$log" || { echo "FAILED: $p was not started"; fail=1; }
done
# The first program of the session (the platform folder's registration, or the keeper) starts
# Wine's desktop process: on the person's display.
first=$(head -n 1 "$log")
[ "${first##* }" = "$person" ] ||
  { echo "FAILED: the session's first program ($first) is not on the person's display $person"; fail=1; }
if grep -v " $person\$" "$log"; then
  echo "FAILED: the programs above are not on the person's display $person"
  fail=1
fi
# On a person's display the desktop's window manager manages the table (its task bar entry,
# Alt+Tab, Alt+F4): the session says so before the table starts.
grep -q "^reg add HKCU.Software.Wine.X11 Driver /v Managed /d Y " "$log.args" ||
  { echo "FAILED: the session did not let the window manager manage the table"; cat "$log.args"; fail=1; }
[ $fail -eq 0 ] || exit 1
echo "1 passed, 0 failed"
