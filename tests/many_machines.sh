#!/usr/bin/env bash
# Runs the script for more than one machine of doc/scripts.md (days-on-hosts.sh),
# GNU parallel and all, through a real sshd on 127.0.0.1 with a port, a host
# key, an authorized key and a configuration of its own in a temporary
# directory, and Debian's default limits on logins (MaxStartups 10,
# MaxSessions 10), from a client that has more job slots than those: its
# answers must be those of one process, for lines and for a CSV file with a
# header, no more logins than the limits may be under way at once, the copy
# of the program it sends must be gone afterwards, and a host that cannot
# run the program must fail the script, not read as a line that was no date.
# Two runs at once on one machine keep apart: each run's copy has a
# directory of its own.
#
#   bash tests/many_machines.sh doc/scripts.md PROGRAM [EMULATOR...]
#
# A PROGRAM built for another machine (a cross build's) runs through the
# EMULATOR command: the file the script copies to the hosts is then a
# script that runs PROGRAM, where it is, through the emulator, since every
# host here is this machine.
#
# Exit status 77 (skipped), with the reason, where sshd, ssh, ssh-keygen,
# GNU parallel or rsync is missing or sshd cannot serve here (Debian
# packages openssh-server, openssh-client, parallel, rsync).
set -euo pipefail
page=$(realpath "$1")
program=$(realpath "$2")
shift 2
emulator=("$@")

skip() { echo "skipped: $*"; exit 77; }
sshd=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd" ] || skip "no sshd here (Debian package openssh-server)"
for tool in ssh ssh-keygen parallel rsync; do
  command -v "$tool" >/dev/null || skip "no $tool here"
done

work=$(mktemp -d)
cleanup() {
  [ -f "$work/sshd.pid" ] && kill "$(cat "$work/sshd.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The remote side is this account on this machine: the program is copied
# into a directory of the run's own in its login directory.
user=$(id -un)
login=$(getent passwd "$user" | cut -d: -f6)

ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"
[ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd  # where root's sshd drops its privileges

# Two ports: one that serves, and one where every command fails, as on a
# host that cannot run the program.
for try in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 30000))
  cat >"$work/sshd_config" <<EOF
Port $port
Port $((port + 1))
ListenAddress 127.0.0.1
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PidFile $work/sshd.pid
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
Match LocalPort $((port + 1))
  ForceCommand echo "ordivex-batch cannot run here" >&2; exit 127
EOF
  rm -f "$work/sshd.pid"
  if "$sshd" -f "$work/sshd_config" -E "$work/sshd.log"; then
    for wait in $(seq 50); do [ -s "$work/sshd.pid" ] && break; sleep 0.1; done
    [ -s "$work/sshd.pid" ] && break
  fi
done
[ -s "$work/sshd.pid" ] || skip "sshd does not serve here: $(tail -n 3 "$work/sshd.log" 2>/dev/null)"

cat >"$work/ssh_config" <<EOF
Host host1 broken
  HostName 127.0.0.1
  User $user
  IdentityFile $work/user_key
  StrictHostKeyChecking no
  UserKnownHostsFile $work/known_hosts
  BatchMode yes
  LogLevel ERROR
Host host1
  Port $port
Host broken
  Port $((port + 1))
EOF
# Every login goes through a wrapper that counts the logins under way (each
# one counts those it sees as it starts, its own among them) and keeps the
# words it was given, where the names of the runs' directories are.
mkdir "$work/live"
cat >"$work/ssh" <<EOF
#!/bin/sh
touch "$work/live/\$\$"
ls "$work/live" | wc -l >>"$work/logins"
printf '%s\n' "\$*" >>"$work/ssh-words"
ssh -F "$work/ssh_config" "\$@"
status=\$?
rm -f "$work/live/\$\$"
exit \$status
EOF
chmod +x "$work/ssh"
export PARALLEL_SSH=$work/ssh
$PARALLEL_SSH host1 true || skip "no login through the test's sshd: $(tail -n 3 "$work/sshd.log")"
: >"$work/logins"
# GNU parallel keeps its own files under HOME, and asks once for a citation.
export HOME=$work/home
mkdir -p "$HOME/.parallel"
touch "$HOME/.parallel/will-cite"
# A client with more job slots than the sshd takes logins at once, whatever
# the cores of this machine: the script must keep to fewer.
export PARALLEL="-j 40"

# The script as doc/scripts.md has it, saved beside the program.
mkdir "$work/bin"
if [ ${#emulator[@]} -gt 0 ]; then
  printf '#!/bin/sh\nexec %s %q "$@"\n' "$(printf '%q ' "${emulator[@]}")" "$program" \
    >"$work/bin/ordivex-batch"
  chmod +x "$work/bin/ordivex-batch"
else
  cp "$program" "$work/bin/ordivex-batch"
fi
awk '/^## More than one machine$/ { on = 1; next } /^## / { on = 0 }
     on && /^```bash$/ { block = 1; n = 0; next }
     on && /^```$/ { block = 0; next }
     block { line[++n] = $0; if (n == 2 && $2 == "days-on-hosts.sh") keep = 1
             if (n == 2 && keep) print line[1]; if (n >= 2 && keep) print }' \
  "$page" >"$work/bin/days-on-hosts.sh"
[ -s "$work/bin/days-on-hosts.sh" ] || { echo "no days-on-hosts.sh in $page"; exit 1; }

# Dates, and lines that are no date, enough for a part on each job slot;
# and a CSV file with a header that names the date's column, in a name with
# a space that the options must carry to every host as one word.
for i in $(seq 4000); do
  printf '%02d/%02d/%d\n' $((i % 12 + 1)) $((i % 28 + 1)) $((1000 + i))
  [ $((i % 97)) -ne 0 ] || printf 'no date %d\n' "$i"
done >"$work/dates.txt"
{ printf 'id,"ship date",store\r\n'
  for i in $(seq 3000); do
    printf '%d,%02d/%02d/%d,"Store %d, Main St"\r\n' "$i" $((i % 12 + 1)) $((i % 29 + 1)) $((1000 + i)) "$i"
  done; } >"$work/sales.csv"
one_process() { "${emulator[@]}" "$program" --quiet --pair "$@" || [ $? -eq 1 ]; }
one_process "$work/dates.txt" >"$work/one-process.txt"
one_process --csv --header -f "ship date" "$work/sales.csv" >"$work/one-process.csv"

# This machine (":") and one host through sshd: two hosts that are one
# account on one machine would share the run's directory, and the first to
# finish would take the program from under the other.
on_hosts() {  # on_hosts EXPECTED ARGUMENT...: the script's output must be EXPECTED
  local expected=$1 status=0
  shift
  bash "$work/bin/days-on-hosts.sh" "$@" >"$work/hosts.txt" 2>"$work/hosts.err" || status=$?
  if [ "$status" -ne 0 ] || ! cmp -s "$work/hosts.txt" "$expected"; then
    echo "days-on-hosts.sh $* (status $status) differs from one process:"
    diff "$expected" "$work/hosts.txt" | head -5 || true
    cat "$work/hosts.err"
    exit 1
  fi
}
on_hosts "$work/one-process.txt" "$work/dates.txt" : host1
on_hosts "$work/one-process.csv" "$work/sales.csv" : host1 -- --csv --header -f "ship date"
most=$(sort -n "$work/logins" | tail -n 1)
if [ "$most" -gt 10 ]; then
  echo "days-on-hosts.sh had $most logins under way at once; sshd takes 10 (MaxStartups, MaxSessions)"
  exit 1
fi
sent=$(grep -o 'ordivex-batch\.[A-Za-z0-9]\{6\}' "$work/ssh-words" | sort -u)
[ -n "$sent" ] || { echo "no copy of the program was sent to host1"; exit 1; }
for dir in $sent; do
  if [ -e "$login/$dir" ]; then
    echo "the copy sent to host1 is still in $login/$dir"
    rm -rf "${login:?}/$dir"
    exit 1
  fi
done

# A host where nothing runs: the script fails, and says so.
status=0
bash "$work/bin/days-on-hosts.sh" "$work/dates.txt" broken >"$work/broken.txt" 2>"$work/broken.err" ||
  status=$?
if [ "$status" -ne 2 ] || ! grep -q "was not answered" "$work/broken.err"; then
  echo "days-on-hosts.sh on a host that cannot run the program: status $status, saying:"
  cat "$work/broken.err"
  exit 1
fi
echo "lines and a CSV file answered through sshd as by one process, no more than $most logins at once; a host that cannot run the program fails the script"
