#!/usr/bin/env bash
# Checks of the Debian package, made from the build tree by CPack into a
# folder of the tests' own and unpacked there (the tree's own package
# staging, _CPack_Packages, and its .deb are left alone).
#
# usage: check-package.sh CASE
#   build     make the package and unpack it into $OUT/root (the fixture)
#   run       the unpacked tarnel-cli: --version, info, a simulated upload
#   sim       the unpacked tarnel-cli programs the unpacked tarnel-sim
#   contents  control fields, file list, no paths into the build tree
#   lintian   no error
#   desktop   the entry validates and names what the package has
#   gui       the unpacked tarnel, started away from the source tree, loads
#             its animations from the package
#   mime      the file types load and claim .mot and .moc
#   icons     each PNG shows exactly its picture of res/pictures
#   manpages  render without a warning and document every option
# Environment: BUILD_DIR, SOURCE_DIR, VERSION, GUI (ON/OFF), OUT.
set -euo pipefail
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${VERSION:?}" "${GUI:?}" "${OUT:?}"
deb="$OUT/tarnel_${VERSION}_amd64.deb"
root="$OUT/root"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A private device folder and no inherited COM mapping: nothing here may
# reach a real port.
devices="$(mktemp -d)"
scratch="$(mktemp -d)"
trap 'rm -rf "$devices" "$scratch"' EXIT
export TARNEL_DEV_DIR="$devices"
for n in $(seq 1 10); do unset "TARNEL_COM$n"; done

case "$1" in
build)
  rm -rf "$OUT"
  mkdir -p "$OUT"
  cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$OUT" > "$OUT/cpack.log" 2>&1 ||
    { cat "$OUT/cpack.log"; fail "cpack"; }
  [[ -f "$deb" ]] || fail "no $deb; the folder holds: $(ls "$OUT")"
  dpkg-deb -x "$deb" "$root"
  ;;

run)
  cli="$root/usr/bin/tarnel-cli"
  [[ -x "$cli" ]] || fail "no $cli"
  version="$("$cli" --version)"
  [[ "$version" == "tarnel-cli "* ]] || fail "--version gave: $version"
  # The program's version is the package's (a last ".0" may be left out).
  number="$(cut -d' ' -f2 <<< "$version")"
  [[ "$number" == "$VERSION" || "$number.0" == "$VERSION" ]] ||
    fail "tarnel-cli says version $number, the package is $VERSION"
  [[ "$version" == "$("$BUILD_DIR/cli/tarnel-cli" --version)" ]] ||
    fail "--version differs from the built program's: $version"
  example="$SOURCE_DIR/examples/example.mot"
  info="$("$cli" info "$example")"
  [[ "$info" == "$("$BUILD_DIR/cli/tarnel-cli" info "$example")" ]] ||
    fail "info differs from the built program's: $info"
  grep -q '^S2 records   26 in 5 pages$' <<< "$info" || fail "info: $info"
  upload="$("$cli" upload "$SOURCE_DIR/examples/example.moc" --simulate 2>&1)" ||
    fail "upload --simulate exited $?: $upload"
  grep -q "^verified: 5 pages (pauses measured on the wire at the line's rate)$" <<< "$upload" ||
    fail "upload --simulate: $upload"
  ;;

sim)
  sim="$root/usr/bin/tarnel-sim"
  "$sim" --link "$scratch/kora" --out "$scratch/received.json" > "$scratch/sim.out" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [[ -L "$scratch/kora" ]] && break
    sleep 0.05
  done
  [[ -L "$scratch/kora" ]] || { kill "$pid"; fail "tarnel-sim made no port: $(cat "$scratch/sim.out")"; }
  upload="$("$root/usr/bin/tarnel-cli" upload "$SOURCE_DIR/examples/example.mot" --port "$scratch/kora" 2>&1)" ||
    { kill "$pid"; fail "upload exited $?: $upload"; }
  wait "$pid" || fail "tarnel-sim exited $?: $(cat "$scratch/sim.out")"
  grep -q '"completed": *true' "$scratch/received.json" ||
    fail "the simulator did not see a whole transfer: $(cat "$scratch/received.json")"
  ;;

contents)
  field() { dpkg-deb -f "$deb" "$1"; }
  [[ "$(field Package)" == tarnel ]] || fail "Package: $(field Package)"
  [[ "$(field Version)" == "$VERSION" ]] || fail "Version: $(field Version), not $VERSION"
  [[ "$(field Architecture)" == amd64 ]] || fail "Architecture: $(field Architecture)"
  depends="$(field Depends)"
  expected=(libc6 libstdc++6)
  [[ "$GUI" == ON ]] && expected+=(libwxgtk3.2-1)
  names="$(sed 's/ ([^)]*)//g; s/, /\n/g' <<< "$depends")"
  for library in "${expected[@]}"; do
    grep -qxF "$library" <<< "$names" || fail "Depends lacks $library: $depends"
  done
  field Description | grep -q dialout || fail "the description does not name the dialout group"
  files=(usr/bin/tarnel-cli usr/bin/tarnel-sim usr/share/man/man1/tarnel-cli.1.gz
    usr/share/man/man1/tarnel-sim.1.gz usr/share/doc/tarnel/copyright usr/share/doc/tarnel/changelog.gz)
  if [[ "$GUI" == ON ]]; then
    # The desktop tool finds its animations in share/tarnel beside its bin/.
    files+=(usr/bin/tarnel usr/share/man/man1/tarnel.1.gz usr/share/applications/tarnel.desktop
      usr/share/mime/packages/tarnel.xml usr/share/tarnel/connect.gif usr/share/tarnel/disconnect.gif
      usr/share/icons/hicolor/16x16/apps/tarnel.png usr/share/icons/hicolor/32x32/apps/tarnel.png)
  fi
  for file in "${files[@]}"; do
    [[ -f "$root/$file" ]] || fail "the package lacks /$file"
  done
  for program in "$root"/usr/bin/*; do
    if readelf -d "$program" | grep -E 'R(UN)?PATH' | grep -q "$BUILD_DIR"; then
      fail "$(basename "$program") looks for libraries in the build tree"
    fi
    if readelf -S "$program" | grep -q '\.debug_info'; then
      fail "$(basename "$program") is not stripped"
    fi
  done
  ;;

lintian)
  lintian --fail-on error "$deb" 2> "$scratch/lintian.err" || {
    cat "$scratch/lintian.err" >&2
    fail "lintian found errors"
  }
  ;;

desktop)
  [[ "$GUI" == ON ]] || exit 0
  entry="$root/usr/share/applications/tarnel.desktop"
  desktop-file-validate "$entry"
  value() { sed -n "s/^$1=//p" "$entry"; }
  program="$(value Exec | cut -d' ' -f1)"
  [[ -x "$root/usr/bin/$program" ]] || fail "Exec names $program, which the package lacks"
  icon="$(value Icon)"
  ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".png > /dev/null 2>&1 ||
    fail "Icon names $icon, which the package's hicolor theme lacks"
  IFS=';' read -ra types <<< "$(value MimeType)"
  [[ ${#types[@]} -eq 2 ]] || fail "MimeType should name the .mot and the .moc type: $(value MimeType)"
  for type in "${types[@]}"; do
    grep -q "<mime-type type=\"$type\">" "$root/usr/share/mime/packages/tarnel.xml" ||
      fail "MimeType names $type, which the package does not define"
  done
  ;;

gui)
  [[ "$GUI" == ON ]] || exit 0
  data="$root/usr/share/tarnel"
  inotifywait -m -e open --format '%f' "$data" > "$scratch/opens" 2> "$scratch/watch.log" &
  watcher=$!
  for _ in $(seq 200); do
    grep -q 'Watches established' "$scratch/watch.log" && break
    sleep 0.05
  done
  grep -q 'Watches established' "$scratch/watch.log" || fail "inotifywait: $(cat "$scratch/watch.log")"
  # Its own lock folder, so that no other instance of the machine counts;
  # an empty working folder: no connect.gif, res/ or ../res/ to find.
  mkdir -m 0700 "$scratch/run" "$scratch/work"
  touch "$scratch/script"
  # The tool's own process id, to stop it once it is up.
  # shellcheck disable=SC2016  # expanded by the inner shell
  launch='echo $$ > "$0"; exec "$1"'
  (cd "$scratch/work" && XDG_RUNTIME_DIR="$scratch/run" TARNEL_TEST_LOG="$scratch/log" \
    TARNEL_TEST_SCRIPT="$scratch/script" "$SOURCE_DIR/tests/gui/with-xvfb.sh" \
    bash -c "$launch" "$scratch/pid" "$root/usr/bin/tarnel") > "$scratch/tool.out" 2>&1 &
  xvfb=$!
  for _ in $(seq 400); do
    grep -q '^ready' "$scratch/log" 2> /dev/null && break
    sleep 0.05
  done
  [[ -s "$scratch/pid" ]] && kill "$(cat "$scratch/pid")" 2> /dev/null
  wait "$xvfb" || true
  kill "$watcher"
  wait "$watcher" 2> /dev/null || true
  grep -q '^ready' "$scratch/log" 2> /dev/null || fail "tarnel did not start: $(cat "$scratch/tool.out")"
  for gif in connect.gif disconnect.gif; do
    grep -qx "$gif" "$scratch/opens" || fail "tarnel did not open $data/$gif: $(sort -u "$scratch/opens")"
  done
  ;;

mime)
  [[ "$GUI" == ON ]] || exit 0
  # The system's types beside ours, as a file manager sees them.
  mkdir -p "$scratch/mime/packages"
  cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/tarnel.xml" \
    "$scratch/mime/packages/"
  XDG_DATA_DIRS="$scratch" update-mime-database "$scratch/mime" 2> "$scratch/update.err"
  [[ ! -s "$scratch/update.err" ]] || fail "update-mime-database: $(cat "$scratch/update.err")"
  # globs2: weight:type:pattern. The heaviest glob decides; a tie would
  # leave it to content sniffing, which enciphered text cannot win.
  winner() {
    local lines top
    lines="$(grep -i ":$1$" "$scratch/mime/globs2" | sort -t: -k1,1nr)"
    top="$(head -n 1 <<< "$lines" | cut -d: -f1)"
    grep "^$top:" <<< "$lines" | cut -d: -f2 | sort -u | paste -sd' '
  }
  [[ "$(winner '\*\.mot')" == text/x-srecord ]] || fail "*.mot is $(winner '\*\.mot')"
  [[ "$(winner '\*\.moc')" == application/x-tarnel-moc ]] || fail "*.moc is $(winner '\*\.moc')"
  ;;

icons)
  [[ "$GUI" == ON ]] || exit 0
  count=0
  for png in "$root"/usr/share/icons/hicolor/*/apps/tarnel.png; do
    size="$(basename "$(dirname "$(dirname "$png")")")"
    xpm="$SOURCE_DIR/res/pictures/icon${size%%x*}.xpm"
    [[ -f "$xpm" ]] || fail "$size has no picture $xpm"
    gdk-pixbuf-csource --raw --name=icon "$png" > "$scratch/png.c"
    gdk-pixbuf-csource --raw --name=icon "$xpm" > "$scratch/xpm.c"
    cmp -s "$scratch/png.c" "$scratch/xpm.c" || fail "the $size PNG does not show $(basename "$xpm")"
    count=$((count + 1))
  done
  pictures=("$SOURCE_DIR"/res/pictures/icon[0-9]*.xpm)
  [[ $count -eq ${#pictures[@]} ]] || fail "$count PNGs for ${#pictures[@]} icon pictures"
  ;;

manpages)
  pages=(tarnel-cli tarnel-sim)
  [[ "$GUI" == ON ]] && pages+=(tarnel)
  for page in "${pages[@]}"; do
    file="$root/usr/share/man/man1/$page.1.gz"
    [[ -f "$file" ]] || fail "no $file"
    gzip -dc "$file" > "$scratch/$page.1"
    groff -ww -z -man "$scratch/$page.1" 2> "$scratch/groff.err"
    [[ ! -s "$scratch/groff.err" ]] || fail "$page.1: $(cat "$scratch/groff.err")"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" > "$scratch/$page.txt" 2> "$scratch/man.err"
    [[ ! -s "$scratch/man.err" ]] || fail "$page.1: $(cat "$scratch/man.err")"
    grep -q "Tarnel $VERSION" "$scratch/$page.txt" || fail "$page.1 does not give the version $VERSION"
  done
  # Every subcommand and long option that --help shows is in the manual.
  options() { "$@" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u; }
  documented() {
    local page="$1" word="$2"
    grep -qE -- "(^|[^a-z-])$word([^a-z-]|$)" "$scratch/$page.txt" || fail "$page(1) does not document $word"
  }
  cli="$root/usr/bin/tarnel-cli"
  commands="$("$cli" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }')"
  [[ -n "$commands" ]] || fail "tarnel-cli --help lists no subcommands"
  for option in $(options "$cli"); do documented tarnel-cli "$option"; done
  for command in $commands; do
    documented tarnel-cli "$command"
    for option in $(options "$cli" "$command"); do documented tarnel-cli "$option"; done
  done
  for option in $(options "$root/usr/bin/tarnel-sim"); do documented tarnel-sim "$option"; done
  ;;

*)
  fail "no case $1"
  ;;
esac
