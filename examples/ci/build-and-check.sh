#!/bin/sh
# The steps of a CI job for an MSX project built with the toolset's Makefile template
# (examples/Makefile): the toolset, pasmo and make made ready, then `make` and `make check`,
# which runs the programs on msxrun and compares what each prints with its .expected file, its
# keys taken from its .keys file. The GitHub Actions workflow (github-workflow.yml) and the GitLab
# CI job (gitlab-ci.yml) beside this file both run it, so that the steps are written once.
#
# Usage: sh ci/build-and-check.sh [project folder]       (default: the current folder)
#
# The toolset comes from the first of these that is set:
#   TOOLSET_DEB=<file.deb>    its Debian package, installed with apt-get
#   TOOLSET_SOURCE=<folder>   a checkout of its sources, or the URL of its git repository (cloned
#                             into toolset-source/), built with CMake into toolset-build/
#   neither                   its programs, already on PATH
# What is missing of the Debian packages the steps need is installed with apt-get, through sudo
# where the job does not run as root.
set -eu
project=$(cd "${1:-.}" && pwd)

# step COMMAND...: shows the command in the job's log, then runs it.
step() {
  echo "+ $*"
  "$@"
}

# install_packages PACKAGE...: installs those that are not installed (Debian and Ubuntu); a
# package file, named by its path, is installed each time.
updated=""
install_packages() {
  missing=""
  for package in "$@"; do
    dpkg -s "$package" > /dev/null 2>&1 || missing="$missing $package"
  done
  [ -n "$missing" ] || return 0
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  [ -n "$updated" ] || step $sudo apt-get update -qq
  updated=yes
  step $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

# The toolset's programs, built from its sources in the folder given into toolset-build/: msxrun
# needs libz80ex and libpng; the tests are left out.
build_toolset() {
  install_packages cmake make g++ libz80ex-dev libpng-dev zlib1g-dev
  step cmake -S "$1" -B toolset-build -DCMAKE_BUILD_TYPE=Release -DTOOLSET_TESTS=OFF
  step cmake --build toolset-build -j2 --target example
  PATH="$(pwd)/toolset-build/bin:$PATH"
}

if [ -n "${TOOLSET_DEB:-}" ]; then
  install_packages "$(cd "$(dirname "$TOOLSET_DEB")" && pwd)/$(basename "$TOOLSET_DEB")"
elif [ -n "${TOOLSET_SOURCE:-}" ]; then
  case $TOOLSET_SOURCE in
    *://* | *@*:*)
      install_packages git ca-certificates
      [ -d toolset-source ] || step git clone --depth 1 "$TOOLSET_SOURCE" toolset-source
      build_toolset toolset-source
      ;;
    *) build_toolset "$TOOLSET_SOURCE" ;;
  esac
fi
for program in sorn quilmorea fennawicka msxrun; do
  command -v "$program" > /dev/null 2>&1 ||
    { echo "$program is not on PATH: set TOOLSET_DEB or TOOLSET_SOURCE (see $0)" >&2; exit 1; }
done

install_packages pasmo make
cd "$project"
step make
step make check
