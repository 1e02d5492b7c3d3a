#!/bin/sh
# Runs one GUI test program on an X server of its own. Windows of tests that share a server take
# each other's keyboard focus; with a server each, the GUI tests run side by side like the rest.
# The server picks a free display number itself (-displayfd), so parallel starts cannot collide.
set -u
folder=$(mktemp -d "${TMPDIR:-/tmp}/velmora-display.XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$folder/display" \
    >"$folder/server.log" 2>&1 &
server=$!
stop_server() {
    kill "$server" 2>/dev/null
    # A server that does not end at once is not waited for.
    tries=0
    while kill -0 "$server" 2>/dev/null && [ "$tries" -lt 40 ]; do
        tries=$((tries + 1))
        sleep 0.05
    done
    kill -9 "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$folder"
}
trap stop_server EXIT INT TERM

# The server writes its display number once it accepts connections; on a loaded machine that
# may take a while, so the wait is a minute.
tries=0
while [ ! -s "$folder/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 1200 ]; then
        echo "run-on-own-display: the X server did not start" >&2
        cat "$folder/server.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$folder/display")"
export DISPLAY
unset XAUTHORITY
"$@"
status=$?
exit "$status"
