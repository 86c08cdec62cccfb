#!/bin/sh
# Compiler launcher of the files that are checked, not compiled (-fsyntax-only):
# runs the compile command it is given, then writes an empty object file where
# the command names one, so the build tool sees the file done.
set -e
object=
previous=
for arg in "$@"; do
  [ "$previous" = "-o" ] && object=$arg
  previous=$arg
done
"$@"
[ -z "$object" ] || : > "$object"
