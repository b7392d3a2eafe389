#!/usr/bin/env bash
# Reads the protections a release build of laytint gives its programs out of their ELF files,
# as Debian's hardening=+all gives a package's programs, and names every one missing:
#
#   bash scripts/check-hardening.sh PROGRAM...
#
# Prints "ok  PROGRAM" or "PROGRAM: no PROTECTION" for each missing one; exits 1 when any is
# missing, 2 when a file cannot be read. What each protection leaves in the file:
#   pie              an executable of type DYN (loaded at a random address)
#   relro            a GNU_RELRO segment (the relocated data made read-only)
#   bindnow          BIND_NOW among the dynamic flags (every symbol bound before main, so that
#                    the whole GOT is read-only)
#   stack-protector  a call of __stack_chk_fail (-fstack-protector-strong)
#   fortify          a call of a checked libc function, __*_chk (-D_FORTIFY_SOURCE)
#   cf-protection    main begins with endbr64 (-fcf-protection). The ELF's own IBT/SHSTK note
#                    cannot tell: Debian 12's crt1.o carries none, so no program linked with it
#                    has one. main is found as _start hands it to __libc_start_main.
# -fstack-clash-protection leaves no mark of its own in a program; it is given with the others.
set -uo pipefail
if [[ $# -eq 0 ]]; then
  echo "usage: check-hardening.sh PROGRAM..." >&2
  exit 2
fi
for tool in readelf objdump; do
  command -v "$tool" >/dev/null || { echo "check-hardening.sh: needs $tool (binutils)" >&2; exit 2; }
done

# The address of main: the one _start loads into %rdi before it calls __libc_start_main
# (RIP-relative in a PIE, an immediate in a fixed-address program).
main_address() {
  local program=$1 entry
  entry=$(readelf -hW "$program" | awk '/Entry point address:/ { print $4 }')
  [[ -n $entry ]] || return 1
  objdump -d --start-address="$entry" --stop-address=$((entry + 64)) "$program" |
    awk '/lea .*\(%rip\),%rdi/ { sub(/^.*# /, ""); print "0x" $1; exit }
         /mov +\$0x[0-9a-f]+,%rdi/ { sub(/^.*\$/, ""); sub(/,.*$/, ""); print; exit }'
}

status=0
for program in "$@"; do
  if ! header=$(readelf -hW "$program" 2>&1); then
    echo "check-hardening.sh: cannot read '$program': $header" >&2
    status=2
    continue
  fi
  missing=()
  grep -q 'Type: *DYN' <<<"$header" || missing+=(pie)
  readelf -lW "$program" | grep -q GNU_RELRO || missing+=(relro)
  readelf -dW "$program" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || missing+=(bindnow)
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q ' UND __stack_chk_fail' <<<"$symbols" || missing+=(stack-protector)
  grep -Eq ' UND __[a-z0-9_]+_chk@' <<<"$symbols" || missing+=(fortify)
  main=$(main_address "$program")
  if [[ -z $main ]] ||
    ! objdump -d --start-address="$main" --stop-address=$((main + 4)) "$program" |
    grep -q 'endbr64'; then
    missing+=(cf-protection)
  fi
  if [[ ${#missing[@]} -eq 0 ]]; then
    echo "ok  $program"
  else
    for protection in "${missing[@]}"; do echo "$program: no $protection"; done
    ((status == 0)) && status=1
  fi
done
exit $status
