#!/usr/bin/env bash
# Makes the MSI of Tandor eEB with wixl from the staged folder the setup program is made from.
# Usage: make-msi.sh STAGE VERSION ICON WEBSITE OUTPUT.msi
set -euo pipefail
stage=$1 version=$2 icon=$3 website=$4 output=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl takes sources by paths relative to where it runs: the stage and the icon linked into the work folder.
ln -s "$(cd "$stage" && pwd)" "$work/stage"
ln -s "$(cd "$(dirname "$icon")" && pwd)/$(basename "$icon")" "$work/icon.ico"
# One component per file, each the key of its own: the uninstall removes exactly these.
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) |
  wixl-heat --prefix "" --directory-ref INSTALLDIR --component-group ProgramFiles --var var.Stage --win64 \
    >"$work/files.wxs"
(cd "$work" && wixl -a x64 -D Win64=yes -D Stage=stage -D "Version=$version" -D Icon=icon.ico -D "Website=$website" \
  -o package.msi "$here/tandor_eeb.wxs" files.wxs)
# What wixl cannot say: a policy value only where its property is given (an empty one would hide the
# user's own choice), and the properties passed on to the part of the install with the machine's rights.
query() { msibuild "$work/package.msi" -q "$1"; }
# A condition true on every removal too, so that the value goes with the product however it was installed.
for condition in PolicyAnswersFolder:ANSWERSFOLDER PolicyRegisterFile:REGISTERFILE; do
  query "UPDATE \`Component\` SET \`Condition\` = '${condition#*:} OR REMOVE~=\"ALL\"' WHERE \`Component\` = '${condition%%:*}'"
done
secure=$(msiinfo export "$work/package.msi" Property | sed -n 's/^SecureCustomProperties\t//p')
query "UPDATE \`Property\` SET \`Value\` = '${secure:+$secure;}ANSWERSFOLDER;REGISTERFILE' WHERE \`Property\` = 'SecureCustomProperties'"
mv -f "$work/package.msi" "$output"
