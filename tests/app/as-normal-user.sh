#!/usr/bin/env bash
# Runs a command as the program's users run it: as root, it runs as the
# normal user zeqprueba (script/test makes it) with the engine's sandbox on,
# which the engine refuses to root; as anyone else, as that user.
set -euo pipefail
if [ "$(id -u)" -eq 0 ] && id zeqprueba >/dev/null 2>&1; then
  cd /tmp
  exec runuser -u zeqprueba -- env -u QTWEBENGINE_DISABLE_SANDBOX -u XDG_RUNTIME_DIR "$@"
fi
exec env -u QTWEBENGINE_DISABLE_SANDBOX "$@"
