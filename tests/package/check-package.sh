#!/usr/bin/env bash
# Checks of the Debian packages, tarnel-cli (the command-line programs) and
# tarnel (the desktop tool), made from the build tree by CPack into a folder
# of the tests' own and unpacked there together, as installing both would
# (the tree's own package staging, _CPack_Packages, and its .deb files are
# left alone).
#
# usage: check-package.sh CASE
#   build         make the packages and unpack them into $OUT/root (the fixture)
#   run           the unpacked tarnel-cli: --version, info, a simulated upload
#   sim           the unpacked tarnel-cli programs the unpacked tarnel-sim
#   contents      control fields, what is in which package, the notices of
#                 the libraries compiled in, no paths into the build tree
#   lintian       no error, no missing hardening
#   hardening     PIE, RELRO, BIND_NOW, stack protector, fortified calls,
#                 control-flow protection
#   reproducible  no build path in the programs, every date the last
#                 commit's, and packed again later the same bytes
#   desktop       the entry validates and names what the package has
#   gui           the unpacked tarnel, started away from the source tree, loads
#                 its animations from the package
#   mime          the file types load; the content tells our .moc from Qt's
#   icons         each PNG shows exactly its picture of res/pictures
#   manpages      render without a warning and document every option
# Environment: BUILD_DIR, SOURCE_DIR, VERSION, GUI (ON/OFF), OUT.
set -euo pipefail
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${VERSION:?}" "${GUI:?}" "${OUT:?}"
cli_deb="$OUT/tarnel-cli_${VERSION}_amd64.deb"
desktop_deb="$OUT/tarnel_${VERSION}_amd64.deb"
debs=("$cli_deb")
[[ "$GUI" == ON ]] && debs+=("$desktop_deb")
root="$OUT/root"
# The programs as built, before the package strips them.
built=("$BUILD_DIR/cli/tarnel-cli" "$BUILD_DIR/sim/tarnel-sim")
[[ "$GUI" == ON ]] && built+=("$BUILD_DIR/app/wx/tarnel")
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

# The packages' time: the caller's SOURCE_DATE_EPOCH, else the last commit's.
epoch() {
  if [[ -n "${SOURCE_DATE_EPOCH:-}" ]]; then
    echo "$SOURCE_DATE_EPOCH"
  else
    git -C "$SOURCE_DIR" log -1 --format=%ct 2> /dev/null
  fi
}

# cpack into the folder $1, and there the .deb files expected.
pack() {
  cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$1" > "$1/cpack.log" 2>&1 ||
    { cat "$1/cpack.log"; fail "cpack"; }
  for deb in "${debs[@]}"; do
    [[ -f "$1/$(basename "$deb")" ]] || fail "no $(basename "$deb"); the folder holds: $(ls "$1")"
  done
}

case "$1" in
build)
  rm -rf "$OUT"
  mkdir -p "$OUT"
  date +%s > "$OUT/packed-at"
  pack "$OUT"
  for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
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
  # package|deb|libraries it must depend on|libraries it may depend on|files
  icons=()
  for xpm in "$SOURCE_DIR"/res/pictures/icon[0-9]*.xpm; do
    size="${xpm##*/icon}"
    size="${size%.xpm}"
    icons+=("usr/share/icons/hicolor/${size}x$size/apps/tarnel.png")
  done
  packages=("tarnel-cli|$cli_deb|libc6 libstdc++6|libc6 libgcc-s1 libstdc++6|usr/bin/tarnel-cli usr/bin/tarnel-sim
    usr/share/man/man1/tarnel-cli.1.gz usr/share/man/man1/tarnel-sim.1.gz usr/share/doc/tarnel-cli/copyright
    usr/share/doc/tarnel-cli/changelog.gz")
  # The desktop tool finds its animations in share/tarnel beside its bin/;
  # its pictures are compiled in.
  [[ "$GUI" == ON ]] && packages+=("tarnel|$desktop_deb|libwxgtk3.2-1 tarnel-cli||usr/bin/tarnel
    usr/share/man/man1/tarnel.1.gz usr/share/applications/tarnel.desktop usr/share/mime/packages/tarnel.xml
    usr/share/tarnel/connect.gif usr/share/tarnel/disconnect.gif ${icons[*]}
    usr/share/doc/tarnel/copyright usr/share/doc/tarnel/changelog.gz")
  for entry in "${packages[@]}"; do
    IFS='|' read -r package deb needed allowed files <<< "${entry//$'\n'/ }"
    field() { dpkg-deb -f "$deb" "$1"; }
    [[ "$(field Package)" == "$package" ]] || fail "$deb: Package: $(field Package)"
    [[ "$(field Version)" == "$VERSION" ]] || fail "$package: Version: $(field Version), not $VERSION"
    [[ "$(field Architecture)" == amd64 ]] || fail "$package: Architecture: $(field Architecture)"
    depends="$(field Depends)"
    names="$(sed 's/ ([^)]*)//g; s/, /\n/g' <<< "$depends")"
    for library in $needed; do
      grep -qxF "$library" <<< "$names" || fail "$package: Depends lacks $library: $depends"
    done
    if [[ -n "$allowed" ]]; then
      for name in $names; do
        [[ " $allowed " == *" $name "* ]] || fail "$package depends on $name beyond $allowed: $depends"
      done
    fi
    [[ "$(field Description)" == *dialout* ]] || fail "$package: the description does not name the dialout group"
    [[ "$(cat "$root/usr/share/doc/$package/copyright")" == *CLI11*"Redistribution and use"*"Niels Lohmann"*"Permission is hereby granted"* ]] ||
      fail "$package: the copyright lacks the notices of CLI11 and nlohmann-json"
    # Every file where it is expected, nothing else.
    contents="$(dpkg-deb -c "$deb")"
    have="$(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' <<< "$contents" | sort)"
    want="$(tr ' ' '\n' <<< "$files" | sed '/^$/d' | sort)"
    [[ "$have" == "$want" ]] || fail "$package holds $(paste -sd' ' <<< "$have"), expected $(paste -sd' ' <<< "$want")"
  done
  if [[ "$GUI" == ON ]]; then
    depends="$(dpkg-deb -f "$desktop_deb" Depends)"
    [[ "$depends" == *"tarnel-cli (= $VERSION)"* ]] || fail "tarnel does not depend on its own tarnel-cli: $depends"
  fi
  for program in "$root"/usr/bin/*; do
    dynamic="$(readelf -d "$program")"
    if [[ "$(grep -E 'R(UN)?PATH' <<< "$dynamic")" == *"$BUILD_DIR"* ]]; then
      fail "$(basename "$program") looks for libraries in the build tree"
    fi
    if [[ "$(readelf -S "$program")" == *.debug_info* ]]; then
      fail "$(basename "$program") is not stripped"
    fi
  done
  ;;

lintian)
  # Info tags too, where lintian says what hardening a program lacks.
  lintian --fail-on error --display-info "${debs[@]}" > "$scratch/lintian.out" 2> "$scratch/lintian.err" || {
    cat "$scratch/lintian.out" "$scratch/lintian.err" >&2
    fail "lintian found errors"
  }
  if grep -E ' hardening-' "$scratch/lintian.out" > "$scratch/hardening"; then
    fail "lintian: $(cat "$scratch/hardening")"
  fi
  ;;

hardening)
  for program in "$root"/usr/bin/*; do
    name="$(basename "$program")"
    header="$(readelf -h "$program")"
    [[ "$header" == *"DYN (Position-Independent Executable file)"* ]] || fail "$name is not PIE: $header"
    [[ "$(readelf -l "$program")" == *GNU_RELRO* ]] || fail "$name has no RELRO segment"
    dynamic="$(readelf -d "$program")"
    grep -qE '\(FLAGS(_1)?\).*(BIND_NOW|[[:space:]]NOW)' <<< "$dynamic" ||
      fail "$name does not bind its symbols at start (BIND_NOW)"
    symbols="$(readelf --dyn-syms -W "$program")"
    [[ "$symbols" == *" __stack_chk_fail"* ]] || fail "$name has no stack protector"
    checked="$(grep -oE ' __[a-z0-9_]+_chk\b' <<< "$symbols" || true)"
    [[ "${checked//__stack_chk_fail/}" == *_chk* ]] || fail "$name calls no fortified function"
  done
  # Control-flow protection: a function begins with its landing pad
  # (the ELF note that says so for the whole program needs C start files
  # built with it, which not every system has). Seen in the programs as built,
  # which still have their symbols.
  for program in "${built[@]}"; do
    code="$(objdump -d --no-show-raw-insn --disassemble=main "$program")"
    [[ "$(sed -n '/<main>:$/{n;p}' <<< "$code")" == *endbr64* ]] ||
      fail "$(basename "$program") has no control-flow protection (main begins: $(sed -n '/<main>:$/{n;p}' <<< "$code"))"
  done
  ;;

reproducible)
  for program in "${built[@]}"; do
    for path in "$SOURCE_DIR" "$BUILD_DIR"; do
      if grep -qaF "$path" "$program"; then fail "$program holds the build path $path"; fi
    done
  done
  epoch_time="$(epoch)" || true
  [[ -n "$epoch_time" ]] || { echo "SKIP: no SOURCE_DATE_EPOCH and no Git history to take a time from"; exit 0; }
  stamp="$(TZ=UTC date -d "@$epoch_time" '+%Y-%m-%d %H:%M:%S')"
  members="$(TZ=UTC date -d "@$epoch_time" '+%b %e %H:%M %Y')"
  for deb in "${debs[@]}"; do
    # The members of the archive, then the files of control and data.
    while read -r line; do
      [[ "$line" == *" $members "* ]] || fail "$(basename "$deb"): the member is not of $members: $line"
    done < <(TZ=UTC ar tv "$deb")
    for part in --ctrl-tarfile --fsys-tarfile; do
      dpkg-deb "$part" "$deb" > "$scratch/part.tar"
      while read -r line; do
        [[ "$line" == *" $stamp "* ]] || fail "$(basename "$deb"): not of $stamp: $line"
      done < <(TZ=UTC tar -tvf "$scratch/part.tar" --full-time)
    done
  done
  # Packed again, a second or more later and under another umask: the
  # same bytes.
  packed="$(cat "$OUT/packed-at")"
  while [[ "$(date +%s)" -le "$packed" ]]; do sleep 0.1; done
  mkdir "$scratch/again"
  (umask 0002 && pack "$scratch/again")
  for deb in "${debs[@]}"; do
    cmp "$deb" "$scratch/again/$(basename "$deb")" ||
      fail "$(basename "$deb") differs when packed again"
  done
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
    TARNEL_TEST_SCRIPT="$scratch/script" "$SOURCE_DIR/tests/wx/with-xvfb.sh" \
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
  # The system's types in one folder, the package's as a user's own in
  # another; GIO then types files as a file manager does, by name and content.
  mkdir -p "$scratch/system/mime/packages" "$scratch/home/mime/packages"
  cp /usr/share/mime/packages/freedesktop.org.xml "$scratch/system/mime/packages/"
  cp "$root/usr/share/mime/packages/tarnel.xml" "$scratch/home/mime/packages/"
  for folder in system home; do
    XDG_DATA_DIRS="$scratch/$folder" update-mime-database "$scratch/$folder/mime" 2> "$scratch/update.err"
    [[ ! -s "$scratch/update.err" ]] || fail "update-mime-database: $(cat "$scratch/update.err")"
  done
  grep -qxF 'application/x-tarnel-moc text/plain' "$scratch/home/mime/subclasses" ||
    fail "the enciphered type is no kind of text/plain: $(cat "$scratch/home/mime/subclasses")"
  mkdir "$scratch/files"
  printf '%s\n' "/****************************************************************************" \
    "** Meta object code from reading C++ file 'window.cpp'" "*****/" '#include <QtCore/qobject.h>' \
    > "$scratch/qt.moc"
  printf 'center\n' > "$scratch/notes"
  # file name|content from|the type expected
  cases=(
    "example.moc|$SOURCE_DIR/examples/example.moc|application/x-tarnel-moc"
    "EXAMPLE.MOC|$SOURCE_DIR/examples/example.moc|application/x-tarnel-moc"
    "example.mot|$SOURCE_DIR/examples/example.mot|text/x-srecord"
    "window.moc|$scratch/qt.moc|text/x-moc"
    "firmware|$SOURCE_DIR/examples/example.moc|application/x-tarnel-moc"
    "notes|$scratch/notes|text/plain"
  )
  for c in "${cases[@]}"; do
    IFS='|' read -r name from expected <<< "$c"
    cp "$from" "$scratch/files/$name"
    info="$(GIO_USE_VFS=local XDG_DATA_DIRS="$scratch/system" XDG_DATA_HOME="$scratch/home" \
      gio info -a standard::content-type "$scratch/files/$name")"
    type="$(sed -n 's/^ *standard::content-type: //p' <<< "$info")"
    [[ "$type" == "$expected" ]] || fail "$name (from $(basename "$from")) is typed $type, not $expected"
  done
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
