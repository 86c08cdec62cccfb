#!/bin/sh
# Link launcher of a build whose files are only checked (QM_SYNTAX_ONLY): the
# objects are empty, so a program is not linked; an empty file stands where the
# command names its output, so the build tool sees the program done. Commands
# that name no output (archiving the empty objects) run as given.
set -e
output=
previous=
for arg in "$@"; do
  [ "$previous" = "-o" ] && output=$arg
  previous=$arg
done
if [ -n "$output" ]; then
  : > "$output"
else
  "$@"
fi
