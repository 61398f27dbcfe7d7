# Shared by the terminal end-to-end runs (tests/e2e/terminal_*.sh): a tmux
# server of their own, a shell in an 80x25 pane, and waiting on what the
# pane shows instead of sleeping.
#
# The sourcing script sets PROGRAM, SOURCE and SCRATCH from its arguments.

set -u
export LC_ALL=C.UTF-8

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }

SOCKET_STEM="varnplot-e2e-$$-$RANDOM"
SOCKET="$SOCKET_STEM-0"
SERVERS_STARTED=0
PROMPT_MARK='e2e-ready$ '

tm() { tmux -L "$SOCKET" "$@"; }

cleanup() { tm kill-server >/dev/null 2>&1 || true; }
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- pane:"
    pane
    exit 1
}

# A fresh $SCRATCH holding the wall-corner field file, as the current folder.
enter_scratch_with_field() {
    rm -rf "$SCRATCH"
    mkdir -p "$SCRATCH"
    cp "$SOURCE/examples/wall-corner/VARNFLD" "$SCRATCH/" || fail "no example field file"
    cd "$SCRATCH" || exit 1
}

# Starts the server with one pane of $1 columns and $2 rows running an
# interactive shell in $SCRATCH, with the environment given after them
# (NAME=value ...).
start_pane() {
    local columns=$1 rows=$2
    shift 2
    mkdir -p "$SCRATCH"
    # A socket of its own for every server: kill-server returns before the
    # old server has gone, and a new session asked of a server on its way
    # out fails with "server exited unexpectedly".
    SERVERS_STARTED=$((SERVERS_STARTED + 1))
    SOCKET="$SOCKET_STEM-$SERVERS_STARTED"
    # One string, so that the pane's shell expands $TMUX, which tmux sets.
    tm -f /dev/null new-session -d -x "$columns" -y "$rows" -s e2e \
        "exec env -i PATH='$PATH' HOME='$SCRATCH' LC_ALL=C.UTF-8 TERM=tmux-256color TMUX=\"\$TMUX\" $* bash --norc --noprofile -i" \
        || fail "tmux did not start"
    tm set-option -g status off >/dev/null
    tm set-option -g remain-on-exit on >/dev/null
    tm resize-window -t e2e -x "$columns" -y "$rows" >/dev/null 2>&1 || true
    type_line "PS1='$PROMPT_MARK'; cd '$SCRATCH'; clear"
    wait_for_prompt
}

pane() { tm capture-pane -p -t e2e; }
# With VARN_E2E_SHOW set, prints what the pane shows, to look at.
show() {
    [[ -n "${VARN_E2E_SHOW:-}" ]] || return 0
    echo "=== $1"
    pane
}
pane_colours() { tm capture-pane -p -e -t e2e; }
# Line $1 (1-based) of the pane.
pane_line() { pane | sed -n "${1}p"; }

type_line() { tm send-keys -t e2e -l "$1"; tm send-keys -t e2e Enter; }
press() { tm send-keys -t e2e "$@"; }

# Waits until the shell prompt stands on the pane's last non-empty line.
wait_for_prompt() {
    local deadline=$((SECONDS + ${1:-20}))
    while ((SECONDS < deadline)); do
        if pane | sed '/^[[:space:]]*$/d' | tail -n 1 | grep -qF "${PROMPT_MARK% }"; then return 0; fi
        sleep 0.05
    done
    fail "no shell prompt"
}

# Waits until the pane shows the fixed text $1.
wait_for_text() {
    local deadline=$((SECONDS + ${2:-20}))
    while ((SECONDS < deadline)); do
        if pane | grep -qF -- "$1"; then return 0; fi
        sleep 0.05
    done
    fail "never showed: $1"
}

# Waits until the pane shows exactly the page of the text dump $1 (the 25
# lines of a snapshot), trailing blanks aside.
wait_for_page() {
    local dump=$1 deadline=$((SECONDS + ${2:-20}))
    while [[ ! -s "$dump" ]] && ((SECONDS < deadline)); do sleep 0.05; done
    local want
    want=$(head -n 25 "$dump" | sed 's/ *$//')
    while ((SECONDS < deadline)); do
        if [[ "$(pane | head -n 25 | sed 's/ *$//')" == "$want" ]]; then return 0; fi
        sleep 0.05
    done
    echo "--- wanted ($dump):"
    echo "$want"
    fail "the pane does not show $dump"
}

# The text of $3 cells from row $1, column $2 (1-based) of the pane.
cells() {
    local line
    line=$(pane_line "$1")
    line="$line$(printf '%80s' '')"
    printf '%s' "${line:$(($2 - 1)):$3}"
}

expect_cells() {
    local got
    got=$(cells "$1" "$2" "${#3}")
    [[ "$got" == "$3" ]] || fail "row $1 column $2: wanted '$3', found '$got'"
}

# The terminal settings as the shell in the pane has them.
pane_stty() {
    rm -f "$SCRATCH/stty.now"
    type_line "stty -g > stty.now"
    local deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)); do
        [[ -s "$SCRATCH/stty.now" ]] && { cat "$SCRATCH/stty.now"; return 0; }
        sleep 0.05
    done
    fail "stty did not answer"
}

# Runs the program in the pane (arguments appended, $RUN_PREFIX in front
# for variables), remembering the terminal settings before.
run_program() {
    STTY_BEFORE=$(pane_stty)
    wait_for_prompt
    rm -f "$SCRATCH/status"
    type_line "${RUN_PREFIX:-} '$PROGRAM' $*; echo \$? > status"
}

# After the program has ended: its exit status, and the settings compared.
finished_with() {
    local want=$1 deadline=$((SECONDS + 20))
    while ((SECONDS < deadline)) && [[ ! -s "$SCRATCH/status" ]]; do sleep 0.05; done
    [[ -s "$SCRATCH/status" ]] || fail "the program did not end"
    local status
    status=$(cat "$SCRATCH/status")
    [[ "$status" == "$want" ]] || fail "exit status $status, wanted $want"
    wait_for_prompt
    local after
    after=$(pane_stty)
    [[ "$after" == "$STTY_BEFORE" ]] || fail "terminal settings changed: '$STTY_BEFORE' before, '$after' after"
}

# From the title page through the dialogue to the plot, with problem type $1
# accepted at once.
title_to_plot() {
    press Enter
    wait_for_text 'ТАБЛ.1 НА ЭКРАН НАЖМИТЕ'
    press Enter
    wait_for_text 'ВВЕДИТЕ ТИП ЗАДАЧИ'
    press "$1" Enter
    wait_for_text 'ЕСЛИ НЕТ - 0'
    press 0 Enter
}
