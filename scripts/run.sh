#!/usr/bin/env bash
# Installs what the shop program needs, builds it and starts it. With no display it starts the
# program under Xvfb, saves a screenshot, says where, and stops the program again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default

exe="$PWD/build/bin/VeldraShop"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
fi

shots="$PWD/build/screenshots"
mkdir -p "$shots"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$PWD/build/xdg-runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1" & pid=$!
    sleep 0.3; import -window root "$2/splash.png"
    sleep 4;   import -window root "$2/startup.png"
    kill $pid; wait $pid 2>/dev/null || true
' _ "$exe" "$shots"
echo "没有显示器：程序已在 Xvfb 中启动并截图，截图保存在 $shots/startup.png（启动画面: $shots/splash.png）"
