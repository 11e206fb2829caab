# Sourced by the scripts that need a virtual X display.
# start_xvfb FOLDER: starts Xvfb on a free display, waits until it accepts
# clients (it writes its display number to a pipe in FOLDER, then a client
# must get through), exports DISPLAY and sets xvfb to its process; fails
# after 20 s.
start_xvfb() {
  mkfifo "$1/display" || return 1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" >/dev/null 2>&1 &
  xvfb=$!
  local number
  read -r -t 20 number <"$1/display" || return 1
  export DISPLAY=":$number"
  # And until a client gets through (the number can come a moment early).
  command -v xdpyinfo >/dev/null || return 0
  for _ in $(seq 200); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# stop_xvfb: ends the Xvfb that start_xvfb started and waits for it.
stop_xvfb() {
  if [ -n "${xvfb:-}" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
}
