#!/usr/bin/env bash
# The README's recipe for converting an archive on many machines, its lines read
# from the README and run as they stand, over real ssh: GNU Parallel's hosts are
# two sshd of this machine's openssh-server, on 127.0.0.2 and 127.0.0.3, each on
# a free port, with host keys, a user key, authorized_keys and configurations
# made in a temporary folder for this test alone (the system's ssh
# configuration and keys are neither read nor touched). Each folder that
# --list-folders names is one job. Checked: the destination tree is byte for
# byte what one recursive run writes, jobs ran on both hosts, a failed job's
# status is in the job log, and --resume-failed with the same arguments runs
# that job alone again.
# Exits 77 (skipped) where no sshd can be started here.
# Usage: parallel_recipe.sh QUILLMERE_CONVERT README.md
set -euo pipefail
program=$(realpath "$1")
readme=$(realpath "$2")
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

sshd=/usr/sbin/sshd  # by its absolute path: sshd runs itself again for each connection
[[ -x $sshd ]] || skip "no $sshd here (Debian package openssh-server)"
if ! command -v ssh > /dev/null || ! command -v ssh-keygen > /dev/null; then
  skip "no ssh here (Debian package openssh-client)"
fi
((EUID == 0)) || skip "not root: the test starts sshd as root"

work=$(mktemp -d)
sshd_pids=()
stop() {
  local pid
  for pid in "${sshd_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${sshd_pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

export HOME=$work  # GNU Parallel keeps its own files there, ssh would look there
unset PARALLEL SSH_AUTH_SOCK
mkdir -p "$HOME/.parallel" && touch "$HOME/.parallel/will-cite"
# quillmere-convert on the remote PATH: each sshd sets PATH for its sessions
# (SetEnv in its sshd_config, below), this folder first.
mkdir -p "$work/bin" && ln -s "$program" "$work/bin/quillmere-convert"
export PATH=$work/bin:$PATH

# Keys and configurations, all in $ssh.
ssh=$work/ssh
user=$(id -un)
mkdir -m 700 "$ssh"
ssh-keygen -q -t ed25519 -N '' -C quillmere-test-host -f "$ssh/host_key"
ssh-keygen -q -t ed25519 -N '' -C quillmere-test-user -f "$ssh/user_key"
cp "$ssh/user_key.pub" "$ssh/authorized_keys"

# Each sshd runs in a mount namespace of its own where that is allowed, with an
# empty /etc/ssh (it would run /etc/ssh/sshrc for each session) and a /run of
# its own that holds its privilege separation folder /run/sshd. Elsewhere it
# runs as it is, and /run/sshd is made where it is missing, as Debian's ssh
# service makes it when it starts, and left.
run_sshd=("$sshd")
private_mounts='mount -t tmpfs -o mode=755 quillmere-test /etc/ssh &&
  mount -t tmpfs -o mode=755 quillmere-test /run && mkdir -m 755 /run/sshd'
if unshare -m sh -c "$private_mounts" 2> /dev/null; then
  run_sshd=(unshare -m sh -c "$private_mounts"' && exec "$@"' sh "$sshd")
else
  [[ -d /run/sshd ]] || mkdir -m 755 /run/sshd
fi

# Starts an sshd on address, on a free port: sets port and appends to sshd_pids.
start_sshd() {
  local address=$1 config log pid attempt deadline
  for ((attempt = 0; attempt < 10; ++attempt)); do
    port=$((20000 + RANDOM % 40000))
    config=$ssh/sshd_config.$address
    log=$ssh/sshd.$address.log
    : > "$log"
    cat > "$config" << EOF
ListenAddress $address:$port
HostKey $ssh/host_key
PidFile none
AuthorizedKeysFile $ssh/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
PermitUserRC no
# The keys lie under /tmp, which all may write to.
StrictModes no
# No group exchange: it would read the system's moduli.
KexAlgorithms curve25519-sha256,curve25519-sha256@libssh.org
UseDNS no
PrintMotd no
PrintLastLog no
X11Forwarding no
AllowTcpForwarding no
# The sessions' PATH, this test's bin first; SHLVL=1 makes the user's bash,
# which counts itself a second level, read no ~/.bashrc (Debian's bash reads it
# for the top-level shell of an ssh session): that may be slow, or put another
# PATH before this one.
SetEnv PATH=$work/bin:/usr/local/bin:/usr/bin:/bin SHLVL=1
EOF
    "${run_sshd[@]}" -D -f "$config" -E "$log" &
    pid=$!
    # Listening once its log says so, or gone: tail follows the log as it
    # grows and ends when sshd does; at most a minute.
    listening="^Server listening on $address port $port"
    timeout 60 grep -q -m 1 "$listening" <(tail -n +1 -F --pid="$pid" "$log" 2> /dev/null) || true
    if kill -0 "$pid" 2> /dev/null; then
      grep -q "$listening" "$log" || { kill "$pid"; fail "sshd on $address did not listen: $(cat "$log")"; }
      sshd_pids+=("$pid")
      return
    fi
    wait "$pid" || true
    grep -q 'Address already in use' "$log" && continue  # another port
    grep -q 'Cannot assign requested address' "$log" && skip "no loopback address $address here"
    fail "sshd on $address did not start: $(cat "$log")"
  done
  fail "no free port for sshd on $address"
}

hosts=(127.0.0.2 127.0.0.3)
printf 'UserKnownHostsFile %s\nGlobalKnownHostsFile /dev/null\n' "$ssh/known_hosts" > "$ssh/config"
: > "$ssh/known_hosts"
: > "$work/HOSTS"
for host in "${hosts[@]}"; do
  start_sshd "$host"
  printf 'Host %s\n  Port %s\n' "$host" "$port" >> "$ssh/config"
  printf '[%s]:%s %s\n' "$host" "$port" "$(cat "$ssh/host_key.pub")" >> "$ssh/known_hosts"
  printf '2/%s@%s\n' "$user" "$host" >> "$work/HOSTS"  # two jobs on each
done
cat >> "$ssh/config" << EOF
Host *
  IdentityFile $ssh/user_key
  IdentitiesOnly yes
  IdentityAgent none
  StrictHostKeyChecking yes
  CheckHostIP no
  UpdateHostKeys no
  BatchMode yes
  ConnectTimeout 60
  LogLevel ERROR
EOF
# "ssh -F" reads this configuration alone; GNU Parallel runs it as PARALLEL_SSH says.
export PARALLEL_SSH="ssh -F $ssh/config"
for host in "${hosts[@]}"; do
  found=$($PARALLEL_SSH "$user@$host" command -v quillmere-convert) ||
    fail "cannot log in to $host: $(cat "$ssh/sshd.$host.log")"
  [[ $found == "$work/bin/quillmere-convert" ]] ||
    fail "on $host, quillmere-convert is $found, not the one built"
done

# The archive: a link to a folder outside it, a folder reached both by its own
# name and through links, hidden folders, folders without text files, a name
# with a line feed in it.
archive=$work/archive
outside=$work/outside
mkdir -p "$archive/歌手 A/专辑 1" "$archive/歌手 A/专辑 2" "$archive/B/.cache" "$archive/empty" \
  "$archive/换"$'\n'"行" "$outside/sub" "$outside/.git"
printf '\xc4\xe3\xba\xc3\r\n' > "$archive/top.txt"
printf '[ti:\xc4\xe3]\r\n' > "$archive/歌手 A/专辑 1/01.lrc"
printf 'abc' > "$archive/歌手 A/专辑 1/02.LRC"
printf '\xb8\xe8' > "$archive/歌手 A/专辑 2/ok.txt"
printf 'x' > "$archive/歌手 A/专辑 2/b.ini"
printf 'hidden' > "$archive/B/.cache/c.txt"
printf 'not text' > "$archive/B/cover.jpg"
printf '\xd0\xd0' > "$archive/换"$'\n'"行/n.txt"
printf '\xcd\xe2' > "$outside/o.txt"
printf 'p' > "$outside/sub/p.txt"
printf 'q' > "$outside/.git/q.txt"
ln -s "$outside" "$archive/外部"            # only this link reaches it
ln -s "歌手 A/专辑 1" "$archive/0捷径"      # listed before the folder it leads to
ln -s "../歌手 A" "$archive/B/again"        # a folder walked by its own name
# The failing job: a folder where 专辑 2's ok.txt must be written (refused even
# for root). The recursive run to compare with meets the same.
obstacle="歌手 A/专辑 2/ok.txt"
mkdir -p "$work/unicode/$obstacle" "$work/whole/$obstacle"

# The recipe, as the README gives it: its first code block under "Scale past
# one machine", with this test's archive and destination for /srv/archive and
# /srv/unicode, HOSTS and convert.log in $work.
recipe=$(awk '/^### Scale past one machine/ { in_section = 1; next }
  in_section && /^    / { print substr($0, 5); found = 1; next }
  in_section && found { exit }' "$readme")
[[ $recipe == *"--list-folders /srv/archive"*"parallel -0"*"--sshloginfile HOSTS"* ]] ||
  fail "no recipe in $readme: $recipe"
# The jobs' command (up to the first line that goes on to no other), then the
# command that lists the failed jobs.
jobs_command='' list_failed='' ended=''
while IFS= read -r line; do
  if [[ -n $ended ]]; then
    list_failed+=$line$'\n'
  else
    jobs_command+=$line$'\n'
    [[ $line == *[\\\|] ]] || ended=1
  fi
done <<< "$recipe"
jobs_command=${jobs_command//"/srv/archive"/"$archive"}
jobs_command=${jobs_command//"/srv/unicode"/"$work/unicode"}
[[ $list_failed == *convert.log* ]] || fail "the README does not list the failed jobs: $list_failed"

cd "$work"
status=0
bash -c "$jobs_command" || status=$?
[[ $status == 1 ]] || fail "parallel exited with $status, not 1 (one job failed): $(cat convert.log)"

# One job for each folder a recursive run walks, on both hosts.
folders=$(quillmere-convert --list-folders "$archive" | tr '\0\n' '\n ')
for folder in . B empty "换 行" "歌手 A" "歌手 A/专辑 1" "歌手 A/专辑 2" 外部 外部/sub; do
  grep -qxF -- "$folder" <<< "$folders" || fail "--list-folders left out $folder: $folders"
done
listed=$(wc -l <<< "$folders")
[[ $listed == 9 ]] || fail "--list-folders listed $listed folders, not 9: $folders"
jobs=$(($(wc -l < convert.log) - 1))
[[ $jobs == "$listed" ]] || fail "$jobs jobs in the log for $listed folders: $(cat convert.log)"
ran_on=$(awk -F'\t' 'NR > 1 { print $2 }' convert.log | sort -u | tr '\n' ' ')
[[ $ran_on == "$user@127.0.0.2 $user@127.0.0.3 " ]] || fail "jobs ran on: $ran_on"

# The failed job's status, as the README's command lists it.
failed=$(bash -c "$list_failed")
[[ $(wc -l <<< "$failed") == 1 && $(cut -f7 <<< "$failed") == 1 && $failed == *"专辑 2"* ]] ||
  fail "failed jobs: $failed"
failed_seq=$(cut -f1 <<< "$failed")

# The same tree as one recursive run of the whole archive.
quillmere-convert -q -r "$archive" "$work/whole" && fail "the recursive run did not fail"
diff -r --no-dereference "$work/whole" "$work/unicode" || fail "the trees differ"
[[ -f "$work/unicode/外部/sub/p.txt" && -f "$work/unicode/歌手 A/专辑 1/01.lrc" &&
  -f "$work/unicode/换"$'\n'"行/n.txt" ]] || fail "folders missing: $(cd "$work/unicode" && find .)"
[[ ! -e "$work/unicode/B" && ! -e "$work/unicode/empty" && ! -e "$work/unicode/0捷径" &&
  ! -e "$work/unicode/外部/.git" ]] || fail "folders too many: $(cd "$work/unicode" && find .)"

# The obstacle gone, the failed job alone runs again.
rmdir "$work/unicode/$obstacle"
resume_command=${jobs_command/parallel /parallel --resume-failed }
status=0
bash -c "$resume_command" || status=$?
[[ $status == 0 ]] || fail "parallel --resume-failed exited with $status: $(cat convert.log)"
again=$(awk -F'\t' -v jobs="$jobs" 'NR > jobs + 1' convert.log)
[[ $(wc -l <<< "$again") == 1 && $(cut -f1 <<< "$again") == "$failed_seq" &&
  $(cut -f7 <<< "$again") == 0 ]] || fail "--resume-failed ran: $again"
rm -rf "$work/whole"
quillmere-convert -q -r "$archive" "$work/whole" || fail "the recursive run failed"
diff -r --no-dereference "$work/whole" "$work/unicode" || fail "the trees differ after --resume-failed"
echo "parallel recipe over ssh: $jobs jobs on ${hosts[*]}, one failed and ran again, trees equal"
