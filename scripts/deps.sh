# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/run and scripts/test: installs the Debian packages a
# command needs when they are missing (as root), or prints the apt-get line.

BUILD_PACKAGES="build-essential cmake ninja-build pkg-config ccache qt6-base-dev qt6-svg-dev
qt6-image-formats-plugins zlib1g-dev libarchive-dev libdeflate-dev libxcb1-dev
libsndfile1-dev qt6-multimedia-dev libz80ex-dev help2man"
# scripts/package: CPack's Debian generator works out dependencies with
# dpkg-shlibdeps (dpkg-dev) after telling binaries apart with file.
PACKAGE_PACKAGES="dpkg-dev file lintian"
TEST_PACKAGES="clang lld libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
x11-utils xdotool imagemagick fuse-emulator-utils zmakebas pasmo cpmtools libdsk-utils unzip
desktop-file-utils appstream shared-mime-info fuse-emulator-common libglib2.0-bin
sox openbox breeze-icon-theme adwaita-icon-theme z80dasm xdg-utils fuse-emulator-sdl opense-basic
$PACKAGE_PACKAGES"

# ensure_packages PKG... : returns non-zero when packages are missing and cannot be installed.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing Debian packages. Install them with:"
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
        return 1
    fi
}

# A private runtime folder for the per-user sockets, where the session has none.
ensure_runtime_dir() {
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
        XDG_RUNTIME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/tapeloom-runtime.XXXXXX")"
        export XDG_RUNTIME_DIR
    fi
    chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
}
