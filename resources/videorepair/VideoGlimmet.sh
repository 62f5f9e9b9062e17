#!/bin/sh
# The preview helper: plays the one video it is given and ends with it.
[ $# -eq 1 ] || exit 2
exec ffplay -autoexit -loglevel error -window_title "Zuderaz Repair for Video" -i "file:$1"
