#!/bin/sh
# tools/install-deps on a machine without the packages: dpkg knows none of
# them, and apt-get and sudo only note what they were asked. Run as a user
# who is not root, it must name and install, through sudo, exactly the
# packages of what was asked, and the clang runtime that matches the clang
# it finds.
set -eu
top="$1"
stubs="$(mktemp -d)"
trap 'rm -rf "$stubs"' EXIT
cat >"$stubs/dpkg" <<'S'
#!/bin/sh
exit 1
S
cat >"$stubs/apt-get" <<'S'
#!/bin/sh
echo "apt-get $*" >>"$STUB_LOG"
S
cat >"$stubs/sudo" <<'S'
#!/bin/sh
echo "sudo $1" >>"$STUB_LOG"
exec "$@"
S
cat >"$stubs/id" <<'S'
#!/bin/sh
echo 1000
S
cat >"$stubs/clang" <<'S'
#!/bin/sh
echo "Debian clang version 17.0.6 (1)"
S
chmod +x "$stubs"/*

check() {
  what="$1" expected="$2"
  log="$stubs/log.$what"
  : >"$log"
  said="$(STUB_LOG="$log" PATH="$stubs:$PATH" "$top/tools/install-deps" $what 2>&1 >/dev/null)"
  installed="$(sed -n 's/^apt-get install -y -qq //p' "$log" | tr '\n' ' ' | sed 's/ $//')"
  if [ "$installed" != "$expected" ]; then
    echo "install-deps $what installed: $installed"; echo "expected: $expected"; exit 1
  fi
  grep -q '^apt-get update' "$log" || { echo "install-deps $what did not update the package lists"; exit 1; }
  grep -q '^sudo apt-get' "$log" || { echo "install-deps $what did not use sudo"; exit 1; }
  case "$said" in *"installing"*) ;; *) echo "install-deps $what did not say what it installs"; exit 1 ;; esac
}

check run "cmake g++ libncurses-dev libasound2-dev libcli11-dev"
check package "cmake g++ libncurses-dev libasound2-dev libcli11-dev scdoc dpkg-dev file"
check "" "cmake g++ libncurses-dev libasound2-dev libcli11-dev scdoc dpkg-dev file libgtest-dev libbenchmark-dev tmux sox clang man-db groff-base desktop-file-utils hledger chromium poppler-utils xterm xvfb xdotool syncthing nlohmann-json3-dev bash-completion libclang-rt-17-dev"
echo "install-deps: every set named and installed through sudo"
