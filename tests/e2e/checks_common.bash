# Shared by the end-to-end runs that gather their failures and judge them
# all at the end. Sourced with the script's own arguments: the program, the
# source folder and a scratch folder.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/waits.bash"
prog=$1 src=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A folder holding the small corner field, to run the program in.
field="$scratch/field"
mkdir -p "$field" && cp "$src/tests/data/fields/corner/VARNFLD" "$field/" || exit 1
