#!/usr/bin/env bash
# ./build.sh run   installs what is missing, builds, and starts kelvo-bt
# ./build.sh test  installs what is missing, builds with sanitizers, runs every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev
          zlib1g-dev libncurses-dev tmux libicu-dev libboost-dev clang libclang-rt-14-dev
          liblapack-dev libblas-dev unixodbc unixodbc-dev libsqliteodbc sqlite3
          postgresql odbc-postgresql libhpdf-dev ghostscript qpdf poppler-utils
          libminizip-dev unzip libxml2-utils)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

jobs=$(nproc)
case "${1:-run}" in
  run)
    install_missing
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF >/dev/null
    cmake --build build -j "$jobs"
    shift || true
    exec ./build/kelvo-bt "$@"
    ;;
  test)
    install_missing
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON >/dev/null
    cmake --build build-test -j "$jobs"
    # 60 s of fuzzing the file readers (libFuzzer, shared between them); its
    # running commentary is shown only when it finds something.
    if command -v clang++ >/dev/null 2>&1; then
      fuzz/run.sh > build-test/fuzz.log 2>&1 || { tail -n 100 build-test/fuzz.log; exit 1; }
      tail -n 1 build-test/fuzz.log
    fi
    cd build-test
    ctest -j "$jobs" --output-on-failure --timeout 300
    ;;
  *)
    echo "usage: ./build.sh [run|test]" >&2
    exit 2
    ;;
esac
