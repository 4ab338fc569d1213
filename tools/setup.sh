# Shared by ./run, ./check and ./bench. All progress goes to standard error.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-$(nproc)}

say() { echo "==> $*" >&2; }

# Prints the comment at the head of the calling script.
usage() { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; }

# install_packages GROUP...: installs what is missing from those groups of packages.txt.
install_packages() {
  local wanted missing as_root=()
  wanted=$(awk -v groups=" $* " '/^\[/ { on = index(groups, " " substr($1, 2, length($1) - 2) " "); next }
                                 on && /^[a-z]/ { print $1 }' "$root/packages.txt" | sort)
  mapfile -t missing < <(comm -23 <(echo "$wanted") \
    <(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }' | sort))
  ((${#missing[@]})) || return 0

  local log=$root/build/packages.log
  mkdir -p "$root/build"
  : >"$log"
  say "Installing ${missing[*]} (the log is $log)"
  ((EUID == 0)) || as_root=(sudo)
  logged "$log" "Updating the package lists" "${as_root[@]}" apt-get update
  logged "$log" "Installing the packages" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# logged LOG STEP COMMAND...: runs the command with its output appended to LOG, in one line of progress. On failure
# shows the log's last lines and fails.
logged() {
  local log=$1 step=$2 status=0
  shift 2
  say "$step"
  "$@" </dev/null >>"$log" 2>&1 || status=$?
  ((status)) || return 0
  say "$step failed ($status); the last lines of $log:"
  tail -n 20 "$log" >&2
  return "$status"
}

# build PRESET TARGET...
build() {
  local preset=$1
  shift
  say "Building $preset"
  [[ -f $root/build/$preset/build.ninja ]] || cmake -S "$root" --preset "$preset" --log-level WARNING >&2
  cmake --build "$root/build/$preset" --parallel "$jobs" --target "$@" >&2
}
