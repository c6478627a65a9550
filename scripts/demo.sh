#!/usr/bin/env bash
# The main job on the embedded default: installs what is missing, builds,
# creates the demo ERP database on SQLite and exports every active integration
# for the demo's last full month. Safe to run again: the demo is recreated.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only what the demo runs (and the console line of the README): the tools and
# the module, not the tests.
bash scripts/build.sh neogrid-export orbex-erp orbex-host orbex_neogrid >/dev/null
DEMO="$PWD/demo"
mkdir -p "$DEMO/erp"

# The application role's password is a deployment setting: the demo makes a
# random one once and keeps it in its own settings file.
export ORBEX_CONFIG="$DEMO/orbex.conf"
if [ -z "${ORBEX_ROLE_PASSWORD:-}" ] && [ ! -s "$ORBEX_CONFIG" ]; then
  (umask 077; printf '[role]\npassword=%s\n' "$(tr -dc 'A-Z0-9' </dev/urandom | head -c 29)" > "$ORBEX_CONFIG")
fi

rm -rf "$DEMO/out"
echo "Creating the demo ERP database in $DEMO/erp ..."
./build/tools/orbex-erp demo --server "sqlite:$DEMO/erp" --output "$DEMO/out" --force

# The demo's last full month: the last month wholly inside the demo's range.
last=$(sqlite3 "$DEMO/erp/orbex.db" "select data_final from dados_demonstracao")
next_day=$(date -d "$last + 1 day" +%F)
if [ "$(date -d "$next_day" +%d)" = "01" ]; then
  to="$last"
else
  to=$(date -d "$(date -d "$last" +%Y-%m-01) - 1 day" +%F)
fi
from=$(date -d "$to" +%Y-%m-01)

echo "Exporting every active integration for $from to $to ..."
set +e
ORBEX_PASSWORD="" ./build/tools/neogrid-export --server "sqlite:$DEMO/erp" --user demo \
  --from "$from" --to "$to" --summary
status=$?
set -e

echo
echo "Files, one folder per integration:"
find "$DEMO/out" -type f -not -path '*/.orbex-*' | sort | sed "s|^|  |"
echo
echo "History (orbex_ven.historico_neogrid in $DEMO/erp/orbex_ven.db), newest first:"
sqlite3 -header -column "$DEMO/erp/orbex_ven.db" \
  "select id_historico_neogrid id, id_integracao_neogrid integracao, codigo_empresa empresa,
          data_integracao, data_inicial, data_final, automatico, caminho_arquivos,
          coalesce(mensagem_integracao, 'Ok') mensagem
     from historico_neogrid order by id_historico_neogrid desc limit 10"
exit $status
