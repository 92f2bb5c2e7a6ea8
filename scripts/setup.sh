#!/usr/bin/env bash
# Installs every Debian package the shop system needs to build, run and test.
# Safe to run again: enabling the backports suite and installing are both idempotent.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi

# SQLCipher 4.6 comes from bookworm-backports. Enable that suite on the archive the machine
# already uses, so no mirror address is ever written here.
enable_backports() {
    if grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
        return 0
    fi
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        # deb822: add the suite to the stanza that carries plain "bookworm".
        if grep -Eq '^Suites:.*(^|[[:space:]])bookworm([[:space:]]|$)' "$f"; then
            $SUDO sed -i -E '/^Suites:/{/(^|[[:space:]])bookworm([[:space:]]|$)/{/bookworm-backports/!s/$/ bookworm-backports/}}' "$f"
            return 0
        fi
    done
    # One-line format: copy the first plain bookworm entry with the backports suite.
    local line
    line=$(grep -hE '^deb[[:space:]]+.*[[:space:]]bookworm[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n 1 || true)
    if [ -n "$line" ]; then
        echo "$line" | sed -E 's/[[:space:]]bookworm[[:space:]]/ bookworm-backports /' |
            $SUDO tee /etc/apt/sources.list.d/shop-backports.list >/dev/null
        return 0
    fi
    echo "找不到 bookworm 的软件源，无法启用 bookworm-backports" >&2
    return 1
}

enable_backports
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq

$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential g++ cmake ninja-build pkg-config git \
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6svg6 \
    libsodium-dev libxlsxwriter-dev \
    libgtest-dev libgmock-dev libbenchmark-dev clang-format \
    fonts-noto-cjk xvfb xauth imagemagick poppler-utils xdg-utils xdotool openbox >/dev/null

$SUDO apt-get install -y -qq --no-install-recommends -t bookworm-backports \
    libsqlcipher-dev sqlcipher >/dev/null

echo "依赖安装完成"
