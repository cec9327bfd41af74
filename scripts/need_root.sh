#!/usr/bin/env bash
# Sourced by the scripts that need root. need_root SCRIPT WHY [ARGS...]: returns when already
# root; otherwise re-runs SCRIPT with ARGS through sudo, or stops with WHY when there is no sudo.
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
