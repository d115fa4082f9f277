# What the scripts share, sourced by them: the locale, the number of jobs, named steps that say
# their time, and a build through one of the presets of CMakePresets.json.
#
#     top=...; . "$top/scripts/lib.sh"

# The locale is the script's own, not the caller's: a UTF-8 one, which Wine needs for file names
# outside ASCII and the tools read their texts in. (Tests of other locales set theirs each.)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE
jobs=$(nproc)

say() { printf '=== %s\n' "$*"; }
elapsed() { echo "$(( SECONDS - $1 )) s"; }

# step NAME COMMAND...: runs COMMAND as the step NAME, then says the step's time; the times of
# the steps run so far are kept for summary.
step_times=()
step() {
  local name=$1 t=$SECONDS
  shift
  say "$name"
  "$@"
  step_times+=("$(printf '%-34s %s' "$name" "$(elapsed "$t")")")
  echo "--- $name: $(elapsed "$t")"
}
summary() {  # the time of every step run so far
  say "Steps"
  printf '%s\n' "${step_times[@]}"
}

# preset_build PRESET [CMAKE-ARGS...]: configures the preset's build folder, its output shown only
# when it fails, and builds it.
preset_build() {
  local preset=$1 log
  shift
  log=$(mktemp)
  if ! cmake --preset "$preset" "$@" > "$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  cmake --build --preset "$preset" -j"$jobs"
}

# preset_test PRESET [CTEST-ARGS...]: the preset's tests; the JUnit report and CTest's full log
# (Testing/Temporary/LastTest.log) stay in the build folder.
preset_test() {
  local preset=$1
  shift
  ctest --preset "$preset" -j"$jobs" "$@"
}
