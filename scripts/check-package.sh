#!/usr/bin/env bash
# Builds the Debian package and checks it: its file list and control fields, the desktop entry, the AppStream
# metadata and lintian (an error fails). Then it unpacks it into a scratch folder and starts the program there
# as an unprivileged user on the offscreen platform: the books must appear in that user's data folder and the
# program folder must stay as it was, although that user may write into it.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Qandrel VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
deb="qandrel_${version}_amd64.deb"
rm -f "$deb"
scripts/package.sh
[ -f "$deb" ] || { echo "check-package: $deb was not made" >&2; exit 1; }

scratch=$(mktemp -d)
program_pid=
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "check-package: $*" >&2
    exit 1
}

echo "== file list"
expected="$scratch/expected"
sort >"$expected" <<'LIST'
./usr/bin/qandrel
./usr/lib/qandrel/help.html
./usr/lib/qandrel/image/001.jpg
./usr/lib/qandrel/qandrel
./usr/lib/qandrel/workbook_reader
./usr/lib/qandrel/商家档案.xls
./usr/share/applications/org.qandrel.Qandrel.desktop
./usr/share/doc/qandrel/changelog.gz
./usr/share/doc/qandrel/copyright
./usr/share/icons/hicolor/128x128/apps/qandrel.png
./usr/share/icons/hicolor/16x16/apps/qandrel.png
./usr/share/icons/hicolor/24x24/apps/qandrel.png
./usr/share/icons/hicolor/256x256/apps/qandrel.png
./usr/share/icons/hicolor/32x32/apps/qandrel.png
./usr/share/icons/hicolor/48x48/apps/qandrel.png
./usr/share/icons/hicolor/64x64/apps/qandrel.png
./usr/share/icons/hicolor/scalable/apps/qandrel.svg
./usr/share/man/man1/qandrel.1.gz
./usr/share/metainfo/org.qandrel.Qandrel.metainfo.xml
LIST
dpkg-deb --fsys-tarfile "$deb" | tar -t --quoting-style=literal | grep -v '/$' | sort >"$scratch/actual"
diff -u "$expected" "$scratch/actual" || fail "the package's files differ from the list above"
# Nothing may run at install, upgrade or removal: the books are the user's alone.
members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$members" = "control md5sums " ] || fail "unexpected control members: $members"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libpq5 libqt6widgets6 libqt6charts6 libsqlite3-0 libsodium23 libfreexl1 libzip4 zlib1g \
    fonts-arphic-uming fonts-arphic-ukai; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
# The program drives SQLite and libpq itself: Qt's SQL module and its drivers are not needed.
[[ $depends != *libqt6sql6* ]] || fail "Depends names Qt's SQL module: $depends"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
[ "$(readlink "$root/usr/bin/qandrel")" = "../lib/qandrel/qandrel" ] || fail "/usr/bin/qandrel is no link to the program"

echo "== desktop entry and AppStream metadata"
desktop-file-validate "$root/usr/share/applications/org.qandrel.Qandrel.desktop"
grep -qx 'Name\[zh_CN\]=Qandrel 往来账' "$root/usr/share/applications/org.qandrel.Qandrel.desktop" ||
    fail "the desktop entry has no Chinese name"
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/org.qandrel.Qandrel.metainfo.xml"

echo "== lintian"
lintian --fail-on error --info "$deb"

echo "== first start by an unprivileged user"
program="$root/usr/lib/qandrel"
home="$scratch/home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    # nobody, who may even write into the unpacked program folder: only the program's own rule keeps it clean.
    chmod 755 "$scratch"
    chown -R nobody: "$home" "$root"
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
before=$(cd "$program" && find . -printf '%p %s %T@\n' | sort)
env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$home/runtime" \
    "${run_as[@]}" "$program/qandrel" >"$scratch/program.log" 2>&1 &
program_pid=$!
ledger="$home/.local/share/Qandrel/mdb/zhangwu.mdb"
for _ in $(seq 1 100); do
    [ -s "$ledger" ] && break
    kill -0 "$program_pid" 2>/dev/null || { cat "$scratch/program.log" >&2; fail "the program ended on its own"; }
    sleep 0.2
done
sleep 1 # the login window comes up; the program must still be running then
kill -0 "$program_pid" 2>/dev/null || { cat "$scratch/program.log" >&2; fail "the program ended on its own"; }
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
[ -s "$ledger" ] || { cat "$scratch/program.log" >&2; fail "no ledger in the user's data folder"; }
[ "$(head -c 15 "$ledger")" = "SQLite format 3" ] || fail "$ledger is no ledger"
after=$(cd "$program" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after") >&2 || true; fail "the program wrote into its folder"; }
echo "check-package: $deb is sound"
