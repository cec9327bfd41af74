#!/usr/bin/env bash
# Sourced by the scripts that need root.
# need_root SCRIPT WHY [ARGS...]: returns when already root; otherwise re-runs SCRIPT with ARGS
# through sudo, or stops with WHY when there is no sudo.
need_root() {
  local script=$1 why=$2
  shift 2
  [ "$(id -u)" -eq 0 ] && return 0
  if ! command -v sudo >/dev/null; then
    echo "$script: needs root ($why); run it as root, or as a user with sudo" >&2
    exit 1
  fi
  exec sudo bash "$script" "$@"
}

# as_root SCRIPT WHY COMMAND...: runs COMMAND, and only COMMAND, as root (through sudo unless
# already root); WHY says why, before sudo asks for a password or when there is no sudo.
as_root() {
  local script=$1 why=$2
  shift 2
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
    return
  fi
  if ! command -v sudo >/dev/null; then
    echo "$script: $why, and that needs root; run $* as root, or install sudo" >&2
    exit 1
  fi
  echo "$script: $why; running as root through sudo: $*" >&2
  sudo "$@"
}
