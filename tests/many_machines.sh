#!/usr/bin/env bash
# Runs the README's script for more than one machine (days-on-hosts.sh),
# GNU parallel and all, through a real sshd on 127.0.0.1 with a port, a host
# key, an authorized key and a configuration of its own in a temporary
# directory: its answers must be those of one process, the copy of the
# program it sends must be gone afterwards, and a host that cannot run the
# program must fail the script, not read as a line that was no date.
#
#   bash tests/many_machines.sh README.md PROGRAM [EMULATOR...]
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
readme=$(realpath "$1")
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
# into its login directory, which must not hold one already.
user=$(id -un)
login=$(getent passwd "$user" | cut -d: -f6)
[ ! -e "$login/ordivex-batch" ] || skip "$login/ordivex-batch exists; it would be replaced"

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
export PARALLEL_SSH="ssh -F $work/ssh_config"
$PARALLEL_SSH host1 true || skip "no login through the test's sshd: $(tail -n 3 "$work/sshd.log")"
# GNU parallel keeps its own files under HOME, and asks once for a citation.
export HOME=$work/home
mkdir -p "$HOME/.parallel"
touch "$HOME/.parallel/will-cite"

# The script as the README has it, saved beside the program.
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
  "$readme" >"$work/bin/days-on-hosts.sh"
[ -s "$work/bin/days-on-hosts.sh" ] || { echo "no days-on-hosts.sh in $readme"; exit 1; }

# Dates, and lines that are no date, enough for a part on each job slot.
for i in $(seq 4000); do
  printf '%02d/%02d/%d\n' $((i % 12 + 1)) $((i % 28 + 1)) $((1000 + i))
  [ $((i % 97)) -ne 0 ] || printf 'no date %d\n' "$i"
done >"$work/dates.txt"
"${emulator[@]}" "$program" --quiet --pair "$work/dates.txt" >"$work/one-process.txt" || [ $? -eq 1 ]

# This machine (":") and one host through sshd: two hosts that are one
# account on one machine would share a login directory, and the first to
# finish would take the program from under the other.
status=0
bash "$work/bin/days-on-hosts.sh" "$work/dates.txt" : host1 >"$work/hosts.txt" 2>"$work/hosts.err" ||
  status=$?
if [ "$status" -ne 0 ] || ! cmp -s "$work/hosts.txt" "$work/one-process.txt"; then
  echo "days-on-hosts.sh on : and host1 (status $status) differs from one process:"
  diff "$work/one-process.txt" "$work/hosts.txt" | head -5 || true
  cat "$work/hosts.err"
  exit 1
fi
if [ -e "$login/ordivex-batch" ]; then
  echo "the copy sent to host1 is still in $login"
  rm -f "$login/ordivex-batch"
  exit 1
fi

# A host where nothing runs: the script fails, and says so.
status=0
bash "$work/bin/days-on-hosts.sh" "$work/dates.txt" broken >"$work/broken.txt" 2>"$work/broken.err" ||
  status=$?
if [ "$status" -ne 2 ] || ! grep -q "was not answered" "$work/broken.err"; then
  echo "days-on-hosts.sh on a host that cannot run the program: status $status, saying:"
  cat "$work/broken.err"
  exit 1
fi
echo "$(wc -l <"$work/hosts.txt") lines answered through sshd as by one process; a host that cannot run the program fails the script"
