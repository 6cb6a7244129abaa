#!/usr/bin/env bash
# scripts/install-deps on lists of its own, with dpkg-query, apt-get, sudo
# and id stood in for: what it installs, from which lists, and how.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/scripts/deps" "$tree/bin"
cp "$root/scripts/install-deps" "$tree/scripts/"
log=$tree/apt.log
installed=$tree/installed
# The stand-ins: dpkg-query knows the packages in $installed; apt-get and
# sudo write what they were asked (and the front end apt-get sees) to the
# log; sudo runs its command with an environment of its own, as sudo does.
cat > "$tree/bin/dpkg-query" <<EOS
#!/usr/bin/env bash
pkg=\${@: -1}
grep -qx "\$pkg" "$installed" && { printf 'install ok installed\n'; exit 0; }
echo "dpkg-query: no packages found matching \$pkg" >&2; exit 1
EOS
cat > "$tree/bin/apt-get" <<EOS
#!/usr/bin/env bash
echo "apt-get \$* (front end: \${DEBIAN_FRONTEND:-none})" >> "$log"
EOS
cat > "$tree/bin/sudo" <<EOS
#!/usr/bin/env bash
echo "sudo" >> "$log"
exec env -i PATH="\$PATH" "\$@"
EOS
cat > "$tree/bin/id" <<EOS
#!/usr/bin/env bash
echo "\${FAKE_UID:-0}"
EOS
chmod +x "$tree/bin/"*

printf '# the demo\ncmake\nninja-build   # a comment after the name\n\ng++' > "$tree/scripts/deps/core.list"
printf 'wine\n# wine64\nwixl\ncmake\n' > "$tree/scripts/deps/windows.list"
printf 'xvfb\n' > "$tree/scripts/deps/gui.list"

run() { PATH="$tree/bin:$PATH" "$tree/scripts/install-deps" "$@"; }

# Everything there: nothing is asked of apt-get, not even an update.
printf 'cmake\nninja-build\ng++\nwine\nwixl\nxvfb\n' > "$installed"
run core windows > /dev/null || fail "exit $? with every package there"
[ ! -e "$log" ] || fail "apt-get was called with nothing missing: $(cat "$log")"

# Only the lists named, each missing package once, the last line of a list
# without its line end too; one update, then one install; as root no sudo.
printf 'cmake\n' > "$installed"
run core windows > /dev/null || fail "exit $? installing"
expected="apt-get update -qq (front end: noninteractive)
apt-get install -y -qq --no-install-recommends g++ ninja-build wine wixl (front end: noninteractive)"
[ "$(cat "$log")" = "$expected" ] || fail "as root: $(cat "$log")"

# Every list when none is named.
rm -f "$log"
run > /dev/null || fail "exit $? with no list named"
expected="apt-get update -qq (front end: noninteractive)
apt-get install -y -qq --no-install-recommends g++ ninja-build wine wixl xvfb (front end: noninteractive)"
[ "$(cat "$log")" = "$expected" ] || fail "no list named: $(cat "$log")"

# Not root: through sudo, and the non-interactive front end survives it.
rm -f "$log"
FAKE_UID=1000 run gui > /dev/null || fail "exit $? through sudo"
expected="sudo
apt-get update -qq (front end: noninteractive)
sudo
apt-get install -y -qq --no-install-recommends xvfb (front end: noninteractive)"
[ "$(cat "$log")" = "$expected" ] || fail "through sudo: $(cat "$log")"

# A list that is not there is refused before anything is installed.
rm -f "$log"
set +e
out=$(run core nosuch 2>&1)
status=$?
set -e
[ "$status" -eq 2 ] || fail "exit $status for a missing list, 2 expected"
grep -q "no list .*/deps/nosuch.list" <<<"$out" || fail "missing list not named: $out"
[ ! -e "$log" ] || fail "apt-get called for a refused list"
echo "install-deps: all cases pass"
