#!/usr/bin/env bash
# Start to the drive page: the time from starting Vuvazove (the release
# bundle) under an X server of its own until the drive page's window is
# mapped, each run and the median of RUNS (5). The settings live in a folder of
# their own with the licence agreed to and the update check off, so that no
# dialog stands between. Run it on the timing cores: taskset -c 0,1 bench/...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
launcher=${BUILD:-$root/build/release}/bundle/Vuvazove.app/Contents/MacOS/Vuvazove
runs=${RUNS:-5}
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/zuderaz"
cat >"$config/zuderaz/VovirUdarorudPrefences.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
	<dict>
		<key>CheckForUpdate</key>
		<false/>
		<key>LicenseAgreement</key>
		<string>Agree</string>
	</dict>
</plist>
PLIST

# One run inside the X server: milliseconds from the start until a mapped
# top-level window carries the product's title (the splash carries another).
one_run='
start=$(date +%s%N)
XDG_CONFIG_HOME="$1" "$2" >/dev/null 2>"$1/printed" &
pid=$!
while :; do
  id=$(xwininfo -root -children 2>/dev/null | awk "/\"Vuvazove\"/ {print \$1; exit}")
  if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
    break
  fi
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before its drive page showed:" >&2; cat "$1/printed" >&2; exit 1; }
  sleep 0.005
done
end=$(date +%s%N)
kill "$pid"
wait "$pid" 2>/dev/null || true
echo $(((end - start) / 1000000))
'
times=()
for ((run = 1; run <= runs; run++)); do
  ms=$(xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$one_run" run "$config" "$launcher")
  echo "run $run: $ms ms"
  times+=("$ms")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "start to the drive page: median $median ms of $runs runs"
