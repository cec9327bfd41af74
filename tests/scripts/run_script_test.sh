#!/usr/bin/env bash
# scripts/run.sh as a desktop user starts it and as root does, on a copy of the scripts with
# sudo, apt-get, dpkg-query and the build (cmake) stubbed on PATH: the stubbed build makes a qel
# that records who it runs as. A user's run asks sudo for the package installation alone, and
# only when a package is missing, and starts qel as that user with their session's settings;
# root's run installs and starts qel itself, as before.
# Usage: run_script_test.sh SOURCE_DIR (as root, to become a user; skipped otherwise).
set -euo pipefail
source_dir=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: becoming a test user needs root"
  exit 77
fi
user_id=64123  # no entry in /etc/passwd needed: the scripts go by the number
work=$(mktemp -d /tmp/qel-run-script-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/bin" "$work/home/runtime"
chown -R "$user_id:$user_id" "$work/home"

cat > "$work/bin/sudo" <<'STUB'
#!/bin/sh
echo "sudo $*" >> "$STUB_LOG"
STUB
cat > "$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $* as $(id -u)" >> "$STUB_LOG"
STUB
# Installed unless listed in $STUB_MISSING.
cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
grep -qx "$last" "$STUB_MISSING" 2>/dev/null && exit 1
printf 'install ok installed'
STUB
# The configure step makes the build folder; the build step makes a qel that records its user.
cat > "$work/bin/cmake" <<'STUB'
#!/bin/sh
if [ "$1" = --build ]; then
  mkdir -p "$2/src"
  printf '#!/bin/sh\necho "qel as $(id -u):$(id -g) HOME=$HOME WAYLAND_DISPLAY=$WAYLAND_DISPLAY XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" >> "$STUB_LOG"\n' > "$2/src/qel"
  chmod 755 "$2/src/qel"
else
  while [ $# -gt 0 ]; do [ "$1" = -B ] && mkdir -p "$2/CMakeFiles"; shift; done
fi
STUB
chmod 755 "$work"/bin/*

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run_case NAME AS MISSING [SETUP]: a fresh copy of the scripts, `MISSING` packages, then run.sh
# as AS (user or root); leaves its log in $log and its exit code in $code.
run_case() {
  local name=$1 as=$2 missing=$3 setup=${4:-:}
  echo "--- $name"
  clone="$work/clone-$name"
  mkdir -p "$clone/scripts"
  cp "$source_dir"/scripts/{run.sh,need_root.sh,deps.sh,build.sh} "$clone/scripts/"
  [ "$as" = user ] && chown -R "$user_id:$user_id" "$clone"
  (cd "$clone" && eval "$setup")
  log="$work/$name.log"
  : > "$log"
  chmod 666 "$log"
  printf '%s\n' $missing > "$work/$name.missing"
  local env=(env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" DISPLAY=:7 WAYLAND_DISPLAY=wayland-7
             XDG_RUNTIME_DIR="$work/home/runtime" STUB_LOG="$log" STUB_MISSING="$work/$name.missing")
  code=0
  if [ "$as" = user ]; then
    setpriv --reuid="$user_id" --regid="$user_id" --clear-groups "${env[@]}" bash "$clone/scripts/run.sh" \
      > "$work/$name.out" 2>&1 || code=$?
  else
    "${env[@]}" bash "$clone/scripts/run.sh" > "$work/$name.out" 2>&1 || code=$?
  fi
  sed 's/^/  | /' "$work/$name.out" "$log"
}

expect_log() {  # expect_log NAME EXPECTED-LINES
  local expected=$2
  [ "$(cat "$log")" = "$expected" ] || fail "$1: the stubs saw
$(cat "$log")
instead of
$expected"
}

user_qel="qel as $user_id:$user_id HOME=$work/home WAYLAND_DISPLAY=wayland-7 XDG_RUNTIME_DIR=$work/home/runtime"

run_case user-nothing-missing user ""
expect_log user-nothing-missing "$user_qel"
[ -d "$clone/build-user" ] || fail "user-nothing-missing: no build-user/"

run_case user-package-missing user "xdotool"
expect_log user-package-missing "sudo bash scripts/deps.sh
$user_qel"

# scripts/test.sh, run as root, left build/ owned by root: the user's run builds elsewhere.
run_case user-after-test-sh user "" "mkdir -p build/src && touch build/CMakeCache.txt && chown -R 0:0 build"
expect_log user-after-test-sh "$user_qel"
[ "$(stat -c %u "$clone/build/CMakeCache.txt")" = 0 ] || fail "user-after-test-sh: build/ was changed"

# A folder of the user's with root's files in it: one line on how to fix it, nothing started.
run_case user-root-files user "" "mkdir -p build-user/src && touch build-user/CMakeCache.txt && chown 0:0 build-user/CMakeCache.txt"
[ "$code" = 1 ] || fail "user-root-files: exit code $code"
expect_log user-root-files ""
[ "$(cat "$work/user-root-files.out")" = \
  "scripts/run.sh: build-user/ holds files that are not yours; remove it (sudo rm -rf build-user) and run again" ] ||
  fail "user-root-files: said $(cat "$work/user-root-files.out")"

run_case root-package-missing root "xdotool"
expect_log root-package-missing "apt-get update -qq as 0
apt-get install -y -qq --no-install-recommends xdotool as 0
qel as 0:0 HOME=$work/home WAYLAND_DISPLAY=wayland-7 XDG_RUNTIME_DIR=$work/home/runtime"
[ -d "$clone/build" ] || fail "root-package-missing: no build/"

[ "$failures" -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
