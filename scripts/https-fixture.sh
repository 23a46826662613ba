#!/usr/bin/env bash
# The local HTTPS server of the test runs, as a ctest fixture.
#
#   scripts/https-fixture.sh start DIR [--wine] [--sign PROGRAM.exe]
#   scripts/https-fixture.sh stop DIR
#
# start makes, in a fresh DIR, a test root certificate (made now, valid for two
# days, never stored anywhere else), a server certificate for 127.0.0.1 and
# localhost signed by it, and code-signing certificates: two publishers under
# the test root and one under a second root that nothing trusts. Given a
# Windows program (--sign), it signs copies of it with osslsigncode into
# DIR/files:
#   signed.exe            signed by "Corvalen Test Publisher"
#   signed-update.exe     signed by the same publisher under another
#                         description: a second, different file of his
#   other-signer.exe      signed by "Other Test Publisher" (same root)
#   untrusted-signer.exe  signed by a publisher of the untrusted root
#   corrupted.exe         signed.exe with one byte of its code changed
#   unsigned.exe          the program as built
# With --wine, inside a Wine session (scripts/wine-session.sh), the test root
# goes into the machine's root store of the session's private prefix, the
# only place that trusts it.
# Then it starts scripts/https_test_server.py on 127.0.0.1 and waits for its
# ports: DIR/https-port and DIR/http-port. Tests find everything through the
# environment variable VDJ_TEST_HTTPS_DIR=DIR (tests/support/https_fixture.h).
#
# stop ends the server that start began (by its recorded process id). The
# server also ends by itself after an hour.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: https-fixture.sh start|stop DIR [--wine] [--sign PROGRAM.exe]"
what=${1:?$usage}
dir=${2:?$usage}

stop_server() {
  if [ -f "$dir/server.pid" ]; then
    pid=$(cat "$dir/server.pid")
    kill "$pid" 2>/dev/null || true
    rm -f "$dir/server.pid"
  fi
}

if [ "$what" = stop ]; then
  stop_server
  exit 0
fi
[ "$what" = start ] || { echo "https-fixture: unknown command $what" >&2; exit 2; }
shift 2
program=
wine=0
while [ $# -gt 0 ]; do
  case $1 in
    --wine) wine=1 ;;
    --sign) program=$(realpath "${2:?$usage}"); shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done

stop_server
rm -rf "$dir"
mkdir -p "$dir/files" "$dir/keys"
cd "$dir"

# ---- Certificates -----------------------------------------------------------
ssl() { openssl "$@" 2>>"$dir/openssl.log" >/dev/null; }

make_root() {  # name subject
  ssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -keyout "keys/$1.key" -out "$1.pem" \
    -subj "$2" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign"
}

make_leaf() {  # name subject root extensions...
  local name=$1 subject=$2 root=$3
  shift 3
  ssl req -new -newkey rsa:2048 -nodes -sha256 -keyout "keys/$name.key" -out "keys/$name.csr" \
    -subj "$subject"
  printf '%s\n' "basicConstraints=critical,CA:FALSE" "$@" > "keys/$name.ext"
  ssl x509 -req -in "keys/$name.csr" -CA "$root.pem" -CAkey "keys/$root.key" -CAcreateserial \
    -sha256 -days 2 -extfile "keys/$name.ext" -out "$name.pem"
}

make_root ca "/CN=VDJvlt Test Root/O=VDJvlt Tests"
make_root untrusted-ca "/CN=VDJvlt Untrusted Root/O=VDJvlt Tests"
make_leaf server "/CN=127.0.0.1" ca "keyUsage=critical,digitalSignature,keyEncipherment" \
  "extendedKeyUsage=serverAuth" "subjectAltName=DNS:127.0.0.1,IP:127.0.0.1,DNS:localhost"
cp keys/server.key server.key
code_signing=("keyUsage=critical,digitalSignature" "extendedKeyUsage=codeSigning")
make_leaf publisher "/C=GB/O=Corvalen Test/CN=Corvalen Test Publisher" ca "${code_signing[@]}"
make_leaf other-publisher "/C=GB/O=Other Test/CN=Other Test Publisher" ca "${code_signing[@]}"
make_leaf untrusted-publisher "/C=GB/O=Untrusted Test/CN=Untrusted Test Publisher" untrusted-ca \
  "${code_signing[@]}"

# ---- Signed fixture programs ---------------------------------------------------
if [ -n "$program" ]; then
  sign() {  # signer output [description]
    osslsigncode sign -certs "$1.pem" -key "keys/$1.key" -h sha256 -n "${3:-VDJvlt test program}" \
      -in "$program" -out "files/$2" >>"$dir/osslsigncode.log" 2>&1 || {
      echo "https-fixture: osslsigncode could not sign $2:" >&2
      cat "$dir/osslsigncode.log" >&2
      exit 1
    }
  }
  cp "$program" files/unsigned.exe
  sign publisher signed.exe
  sign publisher signed-update.exe "VDJvlt test program, next version"
  sign other-publisher other-signer.exe
  sign untrusted-publisher untrusted-signer.exe
  # One byte of the code changed after signing: the signed digest no longer
  # matches. The code starts at the first section (0x400 in these programs).
  cp files/signed.exe files/corrupted.exe
  byte=$(od -An -tu1 -j 1040 -N1 files/corrupted.exe | tr -d ' ')
  printf "$(printf '\\%03o' $(( (byte + 1) % 256 )))" |
    dd of=files/corrupted.exe bs=1 seek=1040 conv=notrunc status=none
fi

# ---- Trust inside the private Wine prefix ----------------------------------------
# The machine's root store lives in the prefix's registry: one key per
# certificate, named by its SHA-1 thumbprint, whose "Blob" holds the
# certificate as a serialized property (id 32, reserved 1, length, DER).
if [ $wine = 1 ]; then
  if [ -z "${VDJVLT_WINE_SESSION:-}" ]; then
    echo "https-fixture: not inside a Wine session; the test root is trusted nowhere" >&2
  else
    thumbprint=$(openssl x509 -in ca.pem -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
    der=$(openssl x509 -in ca.pem -outform DER | od -An -v -tx1 | tr -d ' \n')
    length=$(printf '%08x' $(( ${#der} / 2 )) | sed -E 's/(..)(..)(..)(..)/\4\3\2\1/')
    wine reg add "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$thumbprint" \
      /v Blob /t REG_BINARY /d "2000000001000000$length$der" /f >/dev/null 2>"$dir/wine-reg.log" || {
      echo "https-fixture: could not add the test root to the Wine prefix:" >&2
      cat "$dir/wine-reg.log" >&2
      exit 1
    }
  fi
fi

# ---- The server ---------------------------------------------------------------------
setsid python3 "$here/https_test_server.py" --dir "$dir" --lifetime 3600 \
  </dev/null >"$dir/server.log" 2>&1 &
echo $! > server.pid
for _ in $(seq 600); do  # up to a minute: only a server that never starts reaches it
  [ -s https-port ] && [ -s http-port ] && exit 0
  kill -0 "$(cat server.pid)" 2>/dev/null || break
  sleep 0.1
done
echo "https-fixture: the server did not start:" >&2
cat "$dir/server.log" >&2
stop_server
exit 1
