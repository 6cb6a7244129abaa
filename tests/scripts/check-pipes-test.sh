#!/usr/bin/env bash
# scripts/check-pipes on a small tree of its own: it names file and line of
# every pipe into a reader that may quit early in a script under pipefail,
# and nothing else.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# One line a case: whether it is a fault (bad/ok), then the line. In the
# lines here {P} stands for the pipe, so that this file holds none of the
# faults it plants.
# shellcheck disable=SC2016  # script text, not expanded here
cases=(
  'bad:out="$(dpkg-deb -f x.deb Description {P} grep -q dialout)"'
  'bad:readelf -d "$p" {P} grep -E '"'"'R(UN)?PATH{P}x'"'"' {P} grep -qF "$dir" && exit 1'
  'bad:[[ "$(ls {P} head -n 1)" == a ]]'
  'bad:ls {P} grep --quiet a'
  'bad:ls {P} grep -m1 a'
  'bad:ls {P} grep -El a'
  'bad:ls {P} /usr/bin/grep -Fxq a'
  'ok:grep -q dialout <<< "$description"'
  'ok:echo '"'"'a {P} grep -q b'"'"
  'ok:echo "a {P} head"'
  'ok:ls {P} grep -v a {P} sort'
  'ok:ls {P} grep -e -q'
  'ok:ls {P} head -n -1'
  'ok:ls {P}{P} grep -q a file'
  'ok:ls {P}& tee log'
  'ok:  # ls {P} grep -q a'
  'ok:echo ${#x} {P} wc -l'
)
pipe() { local text="$1"; printf '%s\n' "${text//\{P\}/|}"; }
{
  echo '#!/usr/bin/env bash'
  echo 'set -euo pipefail'
  for c in "${cases[@]}"; do pipe "${c#*:}"; done
  # A pipe broken over two lines, and a here-document that is only text.
  pipe 'ls {P}'
  pipe '  grep -qx a'
  pipe 'cat <<EOF'
  pipe 'ls {P} grep -q a'
  pipe 'EOF'
} > "$tree/checks"
chmod +x "$tree/checks"
expected=()
line=3
for c in "${cases[@]}"; do
  [[ "${c%%:*}" == bad ]] && expected+=("checks:$line")
  line=$((line + 1))
done
expected+=("checks:$((line + 1))")

# Without pipefail a pipe into grep -q is sound; a .sh name is a script
# without a #! line; a build tree is left alone.
{ pipe 'set -eu'; pipe 'ls {P} grep -q a'; } > "$tree/plain.sh"
{ pipe 'set -o pipefail'; pipe 'ls {P} head -c 1'; } > "$tree/named.sh"
expected+=("named.sh:2")
mkdir "$tree/build-x"
touch "$tree/build-x/CMakeCache.txt"
cp "$tree/checks" "$tree/build-x/"

set +e
out=$("$root/scripts/check-pipes" "$tree")
status=$?
set -e
[[ $status -eq 1 ]] || fail "exit $status on a tree with faults, 1 expected: $out"
found=$(cut -d: -f1,2 <<< "$out" | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ "$found" == "$wanted" ]] || fail "named $(paste -sd' ' <<< "$found"), expected $(paste -sd' ' <<< "$wanted"): $out"

rm "$tree/checks" "$tree/named.sh"
out=$("$root/scripts/check-pipes" "$tree") || fail "a tree without faults was refused: $out"
echo "check-pipes: names all ${#expected[@]} pipes into early readers, passes the rest"
