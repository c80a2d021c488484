#!/bin/sh
# The HTML guide as installed: found beside the program (through its link) as the window looks for it,
# titled, German, and every link inside it leads to a heading that exists (a heading renamed in
# docs/anleitung.md breaks the table of contents silently otherwise).
# Usage: check_guide.sh BUILD_DIR
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
guide=$prefix/lib/tandor_eeb/anleitung.html
[ -f "$guide" ] || { echo "no guide beside the installed program: $guide" >&2; exit 1; }
grep -q '<title>Tandor eEB – Anleitung</title>' "$guide" || { echo "the guide has no title" >&2; exit 1; }
grep -q '<html[^>]* lang="de"' "$guide" || { echo "the guide is not marked German" >&2; exit 1; }
perl -0777 -ne '
  my %ids = map { $_ => 1 } /\bid="([^"]+)"/g;
  my @missing = grep { !$ids{$_} } /href="#([^"]+)"/g;
  die "links to missing headings: @missing\n" if @missing;
  die "no table of contents\n" unless /href="#/;' "$guide"
