#!/usr/bin/env bash
# Tries the README's two commands on a stock Debian: builds a minimal Debian
# (debootstrap --variant=minbase) in DIR, clones the committed state of this
# checkout into it and, as root inside a chroot, runs
#   1. ./scripts/run.sh FILE under a virtual display, until the editor's window
#      shows FILE's name in its title (the page loaded, the bridge answered and
#      the file given on the command line opened), then closes it;
#   2. ./scripts/test.sh, every suite.
# Each step's time and result are printed and kept in DIR/root/debian-check.log.
#
#   sudo scripts/debian-check.sh bookworm|trixie DIR [COMMIT]
#
# A DIR that already holds a Debian is reused (its clone is made afresh); pass
# a new DIR for a machine that has never seen Torvane. The mounts are undone
# on every exit.
set -euo pipefail
suite=${1:?usage: debian-check.sh bookworm|trixie DIR [COMMIT]}
dir=${2:?usage: debian-check.sh bookworm|trixie DIR [COMMIT]}
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse "${3:-HEAD}")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "debian-check.sh: needs root (debootstrap and chroot)." >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "debian-check.sh: needs debootstrap (apt-get install debootstrap)." >&2; exit 1; }
dir=$(mkdir -p "$dir" && cd "$dir" && pwd)
log=$dir/root/debian-check.log

stamp() { date -u +%H:%M:%S; }
span() { printf '%dm %02ds' $(($1 / 60)) $(($1 % 60)); }

if [ ! -f "$dir/etc/debian_version" ]; then
  echo "[$(stamp)] debootstrap $suite into $dir"
  start=$SECONDS
  debootstrap --variant=minbase "$suite" "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 ||
    { echo "debootstrap failed; see $dir.debootstrap.log" >&2; exit 1; }
  echo "[$(stamp)] debootstrap took $(span $((SECONDS - start)))"
fi

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT
mount_at() { # TARGET MOUNT-ARGS...
  local target=$dir$1
  shift
  mkdir -p "$target"
  mountpoint -q "$target" || { mount "$@" "$target"; mounted+=("$target"); }
}
# The chroot's root must be a mount point: the web process sandbox (bwrap)
# makes "/" a slave mount and cannot start otherwise.
mountpoint -q "$dir" || { mount --bind "$dir" "$dir"; mounted+=("$dir"); }
mount_at /proc -t proc proc
mount_at /dev --bind /dev
mount_at /dev/pts --bind /dev/pts
mount_at /dev/shm -t tmpfs -o mode=1777 tmpfs
mount_at /sys --rbind /sys
mount --make-rslave "$dir/sys"

# Name resolution and the certificates the host trusts, so apt and npm inside
# reach what the host reaches.
cp -L /etc/resolv.conf "$dir/etc/resolv.conf"
mkdir -p "$dir/usr/local/share/ca-certificates"
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$dir/usr/local/share/ca-certificates/"
fi

# A Debian set up by its installer takes packages from the release, its
# updates and its security archive; debootstrap writes only the first. The
# same three, so the packages are those a stock machine gets today.
security_mirror=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
cat >"$dir/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security_mirror $suite-security main
SOURCES

inside() { chroot "$dir" env -i HOME=/root TERM=dumb LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

echo "[$(stamp)] Debian $(cat "$dir/etc/debian_version") in $dir; installing git and the certificates"
inside bash -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null && update-ca-certificates >/dev/null'
# What a desktop gives the editor: a display and a session bus. The test
# command's set-up installs these too; here they stand in for the desktop.
inside bash -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth xdotool dbus-daemon >/dev/null'

echo "[$(stamp)] cloning $commit"
rm -rf "$dir/root/torvane"
git clone --quiet --no-local "$repo" "$dir/root/torvane"
git -C "$dir/root/torvane" checkout --quiet --detach "$commit"
: >"$log"

# 1. The editor: run.sh installs, builds and starts it with a file to open.
cat >"$dir/root/run-check.sh" <<'INNER'
#!/usr/bin/env bash
# Starts run.sh with a file and waits for the window whose title names it.
set -uo pipefail
cd /root/torvane
printf 'hello from a stock Debian\n' >/root/hello.txt
./scripts/run.sh /root/hello.txt >/root/run.log 2>&1 &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
  if xdotool search --onlyvisible --name 'hello\.txt - Torvane' >/dev/null 2>&1; then
    echo "run.sh: the editor's window shows: $(xdotool search --onlyvisible --name 'hello\.txt - Torvane' getwindowname)"
    kill "$pid"
    wait "$pid" 2>/dev/null
    exit 0
  fi
  sleep 1
done
wait "$pid"
echo "run.sh exited ($?) before the editor showed the file; its output:"
tail -n 40 /root/run.log
exit 1
INNER
echo "[$(stamp)] ./scripts/run.sh /root/hello.txt (under Xvfb, until the window shows the file)"
start=$SECONDS
if inside dbus-run-session -- xvfb-run -a -s "-screen 0 1280x840x24" bash /root/run-check.sh; then run_result=passed; else run_result=FAILED; fi
run_time=$((SECONDS - start))
echo "[$(stamp)] run.sh: $run_result ($(span $run_time))" | tee -a "$log"

# 2. The test command.
echo "[$(stamp)] ./scripts/test.sh (output in $dir/root/test.log)"
start=$SECONDS
if inside bash -c 'cd /root/torvane && ./scripts/test.sh' >"$dir/root/test.log" 2>&1; then test_result=passed; else test_result=FAILED; fi
test_time=$((SECONDS - start))
sed -n '/^=== Times/,$p' "$dir/root/test.log" | tee -a "$log"
echo "[$(stamp)] test.sh: $test_result ($(span $test_time))" | tee -a "$log"

echo "Debian $(cat "$dir/etc/debian_version") ($suite), commit ${commit:0:12}: run.sh $run_result in $(span $run_time), test.sh $test_result in $(span $test_time)" | tee -a "$log"
[ "$run_result" = passed ] && [ "$test_result" = passed ]
