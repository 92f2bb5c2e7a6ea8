#!/usr/bin/env bash
# End-to-end check of the real program: under Xvfb, with real X key events, an operator logs in,
# confirms the business date, opens 光碟租借, enters a member, types an unknown code in a line
# (the disc picker opens, Esc cancels it), then types the start of a code and takes the first disc
# the picker offers, saves and quits. Afterwards the database must hold exactly that rental.
# It guards the path where Enter in a grid cell opens a modal window, which once crashed.
#
# Usage: rental_by_keyboard.sh <program folder> <shoptool> <work folder>
# Exit 77 (skipped) when xvfb-run or xdotool is missing.
set -euo pipefail

readonly SKIP=77
readonly STEP_TIMEOUT=${E2E_STEP_TIMEOUT:-20}   # seconds for one window to come or go
readonly CORP='键盘测试店'
readonly MEMBER=M001

die_usage() {
    echo "用法: $0 <程序目录> <shoptool> <工作目录>" >&2
    exit 2
}

# ---------------------------------------------------------------------------------------------
# Inside Xvfb: start the program and drive it. Writes the program's exit status to $WORK/status.
# ---------------------------------------------------------------------------------------------
drive() {
    local prog=$1 work=$2
    local shots=$work/screenshots
    local pid=
    WM_PID=
    local shot_no=0

    shot() {
        shot_no=$((shot_no + 1))
        import -window root "$(printf '%s/%02d-%s.png' "$shots" "$shot_no" "$1")" 2>/dev/null || true
    }
    fail() {
        echo "失败: $*" >&2
        shot failure
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
        exit 1
    }
    alive() {
        if ! kill -0 "$pid" 2>/dev/null; then
            local status=0
            wait "$pid" || status=$?
            echo "$status" >"$work/status"
            fail "程序在「$1」时意外结束，退出状态 $status"
        fi
    }
    # WIN := the first visible window whose title matches, once there is one. (Not run in a
    # subshell: a crash noticed here must still see the program as its child.)
    wait_window() {
        WIN=$(timeout "$STEP_TIMEOUT" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$WIN" ] || { alive "$1"; fail "等不到窗口「$1」"; }
    }
    # Keys go where the X focus is: wait until it is on the window the next keys are meant for.
    wait_focus() {
        local id=$1 what=$2 i
        for ((i = 0; i < STEP_TIMEOUT * 10; i++)); do
            [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
            alive "$what"
            if [ -z "$WM_PID" ] && [ "$i" -eq 10 ]; then
                xdotool windowfocus "$id" 2>/dev/null || true
            fi
            sleep 0.1
        done
        fail "窗口「$what」没有得到键盘焦点"
    }
    wait_gone() {
        local i
        for ((i = 0; i < STEP_TIMEOUT * 10; i++)); do
            xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
            alive "$1"
            sleep 0.1
        done
        fail "窗口「$1」没有关闭"
    }
    keys() { xdotool key --delay 60 "$@"; }
    typed() { xdotool type --delay 60 "$1"; }

    mkdir -p "$shots"
    # A window manager gives the focus back to the window below when a dialog closes, as on a
    # desktop. Without one, wait_focus hands it over itself.
    if [ -z "${E2E_NO_WM:-}" ] && command -v openbox >/dev/null; then
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
        WM_PID=$!
        trap 'kill "$WM_PID" 2>/dev/null || true' EXIT
        timeout "$STEP_TIMEOUT" xdotool search --sync --class openbox >/dev/null 2>&1 ||
            fail "窗口管理器没有启动"
    fi

    (cd "$prog" && exec ./VeldraShop) >"$work/program.log" 2>&1 &
    pid=$!

    # Login: nobody is preselected; Down picks the only operator, then Enter walks to 确定.
    wait_window '用户登陆'
    wait_focus "$WIN" '用户登陆'
    keys Down
    shot login
    keys Return Return Return Return
    wait_window '业务日期'
    wait_focus "$WIN" '业务日期'
    shot business-date
    keys Return Return

    # The caption becomes the shop's name once the settings are loaded.
    wait_window "$CORP"
    local main=$WIN
    wait_focus "$main" "$CORP"
    sleep 0.5
    shot main

    # 【业务管理】 is the second menu; 光碟租借 its first item.
    keys alt Right Return Return
    # A child window is no X window of its own; it opens while the key is handled, and the
    # keys after it queue behind.
    sleep 1
    alive '光碟租借'
    shot rental-window

    typed "$MEMBER"
    keys Return
    sleep 0.3
    # An unknown code: the picker opens over the bill; Esc gives it up.
    typed ZZZ
    keys Return
    wait_window '选择光碟'
    wait_focus "$WIN" '选择光碟'
    shot picker-unknown-code
    keys Escape
    wait_gone '选择光碟'
    wait_focus "$main" "$CORP"
    sleep 0.3
    shot picker-cancelled

    # The start of two codes: the picker lists both; Enter goes to its grid, Enter takes the first.
    typed D00
    keys Return
    wait_window '选择光碟'
    wait_focus "$WIN" '选择光碟'
    sleep 0.3
    shot picker-two-discs
    keys Return Return
    wait_gone '选择光碟'
    wait_focus "$main" "$CORP"
    sleep 0.3
    shot line-entered

    # The save asks nothing here (deposit enough, stock enough); a box would take the focus.
    keys alt+s
    sleep 1
    alive '保存'
    if [ "$(xdotool getwindowfocus)" != "$main" ]; then
        fail "保存时出现了窗口「$(xdotool getwindowfocus getwindowname 2>/dev/null)」"
    fi
    shot saved

    # 退出 is the last item of the first menu.
    keys alt Return Up Return
    wait_window '提示！'
    wait_focus "$WIN" '提示！'
    shot exit-question
    keys Return

    local status=0 i
    for ((i = 0; i < STEP_TIMEOUT * 10; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "回答退出问题后程序没有结束"
    fi
    wait "$pid" || status=$?
    echo "$status" >"$work/status"
}

if [ "${1:-}" = --drive ]; then
    shift
    drive "$@"
    exit 0
fi

# ---------------------------------------------------------------------------------------------
# Outside: prepare a program folder, run the drive under Xvfb, read the database.
# ---------------------------------------------------------------------------------------------
[ $# -eq 3 ] || die_usage
BIN=$(cd "$1" && pwd)
SHOPTOOL=$2
WORK=$3

for tool in xvfb-run xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        echo "跳过: 找不到 $tool" >&2
        exit $SKIP
    fi
done

rm -rf "$WORK"
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
PROG=$WORK/program
SHOTS=$WORK/screenshots
DB=$PROG/Data/Database.mdb

on_failure() {
    echo "截图在 $SHOTS" >&2
    [ -s "$WORK/program.log" ] && { echo "程序输出:" >&2; cat "$WORK/program.log" >&2; }
    return 0
}
check_fail() {
    echo "失败: $*" >&2
    on_failure
    exit 1
}
sql() { "$SHOPTOOL" sql "$DB" "$1"; }
expect() {
    local what=$1 want=$2 statement=$3 got
    got=$(sql "$statement") || check_fail "$what: 查询失败"
    [ "$got" = "$want" ] || check_fail "$what: 期望「$want」，实际「$got」"
}

# The program folder: the executable and what it reads beside itself.
mkdir -p "$PROG/Data"
cp "$BIN/VeldraShop" "$PROG/"
cp "$BIN/Data/Database.mdb" "$DB"
for dir in report help Backup; do
    if [ -d "$BIN/$dir" ]; then
        cp -r "$BIN/$dir" "$PROG/"
    fi
done

# Shop settings: rent per disc, stock checked, no overdue list at start.
sql "insert into AcctInfo (CorpName, Tel, RentType, PianRent, TianRent, IfExcced, Ifcheck, RowQty, LspcQty)
     values ('$CORP', '010-1234567', 0, 2, 1, 0, 0, 3, 0)"
sql "insert into Readerinfo (Code, Name, Deposit) values ('$MEMBER', '张三', 100)"
sql "insert into Bookinfo (Code, Name, Quantity, OutPrice, RentPrice)
     values ('D001', '天空之城', 3, 20, 2), ('D002', '千与千寻', 5, 30, 3)"

export XDG_RUNTIME_DIR=$WORK/xdg-runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset SHOP_RECEIPT_PRINTER QT_QPA_PLATFORM
export LANG=C.UTF-8

start=$(date +%s)
drive_status=0
xvfb-run -a -s "-screen 0 1280x800x24" "$0" --drive "$PROG" "$WORK" || drive_status=$?

# The program's own exit status, when it ended (on its own or by a crash).
status=$(cat "$WORK/status" 2>/dev/null || true)
case "$status" in
134 | 135 | 139)
    check_fail "程序崩溃了，退出状态 $status（最后一张截图是崩溃前的画面；在 gdb -batch -ex run -ex bt 下重做这些步骤可得调用栈）" ;;
esac
[ "$drive_status" -eq 0 ] || check_fail "驱动程序的步骤没有完成"
[ "$status" = 0 ] || check_fail "程序的退出状态是 $status"

# One rental bill for the member, with one line for the first disc; its stock one lower.
expect '租借单' "1" "select count(*) from Borrowinfo"
bill=$(sql "select BillNo from Borrowinfo where RCode = '$MEMBER'")
[[ "$bill" =~ ^ZJ[0-9]{6}001$ ]] || check_fail "单号不对: 「$bill」"
expect '租借单内容' "$MEMBER	未还	1	20" \
    "select RCode, State, TotalQty, Deposit from Borrowinfo where BillNo = '$bill'"
expect '明细' "D001	1	20	2	2" \
    "select Code, Quantity, Sums, RentPrice, Rentsum from DetailBorrow where Billno = '$bill'"
expect '全部明细行数' "1" "select count(*) from DetailBorrow"
expect '库存' "D001	2
D002	5" "select Code, Quantity from Bookinfo order by Code"
expect '会员' "1	1	100" "select TotalQty, ThisQty, Deposit from Readerinfo where Code = '$MEMBER'"
# Without a receipt printer configured the receipt lands in Receipts/ beside the program.
grep -rqs "$bill" "$PROG/Receipts" || check_fail "Receipts/ 里没有单号为 $bill 的小票"

echo "通过: 租借单 $bill（$(($(date +%s) - start)) 秒），截图在 $SHOTS"
