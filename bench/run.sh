#!/usr/bin/env bash
# Export benchmark: builds demo ERP databases of at least a million invoice
# items on SQLite and PostgreSQL, exports one NeoGrid integration (with the
# summary) and one Mtrix integration over the whole period, and compares the
# time with the floor: the same SQL texts run by the database's own shell
# (sqlite3 with the module's functions as an extension; psql), output thrown
# away. Repeats at a quarter of the size. Writes the figures into
# bench/README.md. Usage: bash bench/run.sh [SCALE] (default 400).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SCALE=${1:-400}
QUARTER=$(( SCALE / 4 ))
bash scripts/setup.sh
DEBIAN_FRONTEND=noninteractive
command -v /usr/bin/time >/dev/null || { apt-get install -y -qq time >/dev/null; }
bash scripts/build.sh >/dev/null
B=$ROOT/build
WORK=$B/bench
mkdir -p "$WORK"
export ORBEX_ROLE_PASSWORD=${ORBEX_ROLE_PASSWORD:-BENCHROLEPASSWORD0123456789AB}
export ORBEX_FOLDER_LOCK_WAIT=5
. scripts/pg.sh
PGDIR=$WORK/pgdata; PGPORT=${BENCH_PG_PORT:-55499}
chmod o+x "$ROOT" "$B" "$WORK" 2>/dev/null || true
pg_stop "$PGDIR"; pg_start "$PGDIR" "$PGPORT"
trap 'pg_stop "$PGDIR"' EXIT
PGURL="postgresql://127.0.0.1:$PGPORT"

# Seconds and peak KiB of a command, from GNU time.
measure() {  # measure OUTFILE cmd...
  local out=$1; shift
  /usr/bin/time -f '%e %M' -o "$out.time" "$@" > "$out.log" 2>&1 || { echo "failed: $*" >&2; tail -5 "$out.log" >&2; return 1; }
  cat "$out.time" | tail -1
}

# The queries one NeoGrid (with summary) and one Mtrix integration run, in order.
NEOGRID_Q="Q_EmpresaSelecionada Q_Cabecalho Q_Produto Q_Fim Q_Cabecalho Q_CDS Q_Fim Q_CabecalhoMovimento Q_PosicaoEstoque Q_Fim Q_CabecalhoMovimento Q_Vendas Q_Fim Q_Cabecalho Q_Clientes Q_Fim Q_ResumoVendas"
MTRIX_Q="Q_EmpresaSelecionada Q_MTrixv11CabecalhoVenda Q_MTrixv11MovimentoVenda Q_MTrixv11CabecalhoEstoque Q_MTrixv11MovimentoEstoque Q_MTrixv11CabecalhoClientes Q_MTrixv11MovimentoClientes Q_MTrixv11CabecalhoForcaVendas Q_MTrixv11MovimentoForcaVendas Q_MTrixv11CabecalhoProduto Q_MTrixv11IdentificacaoProduto Q_MTrixv11MovimentoProduto"

sqlite_floor_script() {  # id from to queries...
  local id=$1 from=$2 to=$3; shift 3
  echo ".load $B/tools/liborbexsqliteext"
  for s in orbex orbex_fis orbex_mat orbex_ven orbex_fin orbex_nfe; do echo "attach '$DB/$s.db' as $s;"; done
  echo ".parameter init"
  echo ".parameter set :id_integracao_neogrid $id"
  echo ".parameter set :data_inicial \"'$from'\""
  echo ".parameter set :DATA_INICIAL \"'$from'\""
  echo ".parameter set :Data_inicial \"'$from'\""
  echo ".parameter set :DATA_ESTOQUE \"'$from'\""
  echo ".parameter set :data_final \"'$to'\""
  echo ".output /dev/null"
  for q in "$@"; do
    sed -E 's/\b(orbex|orbex_mat)\.(so_numero|estoque_atual_almoxarifado)\(/\1__\2(/g' "export/sql/$q.sql"; echo ";"
  done
}
pg_floor_script() {  # queries...
  echo '\o /dev/null'
  for q in "$@"; do cat "export/sql/$q.sql"; echo ";"; done
}

# Integration ids and whole period of a demo database, through its own shell.
pick() {  # backend
  local sql="select min(case when layout_integracao = 'N' then id_integracao_neogrid end), min(case when layout_integracao <> 'N' then id_integracao_neogrid end) from orbex_ven.integracao_neogrid i where ativo = 1 and exists (select 1 from orbex_ven.produto_neogrid p where p.id_integracao_neogrid = i.id_integracao_neogrid)"
  local per="select min(data_emissao), max(data_emissao) from orbex_nfe.nota_fiscal"
  if [ "$1" = sqlite ]; then
    IDS=$(sqlite3 -separator ' ' -cmd "attach '$DB/orbex_ven.db' as orbex_ven" ":memory:" "$sql")
    PER=$(sqlite3 -separator ' ' -cmd "attach '$DB/orbex_nfe.db' as orbex_nfe" ":memory:" "$per" | sed -E 's/ [0-9:]+( |$)/\1/g')
  else
    IDS=$(psql -qAt -F ' ' -h 127.0.0.1 -p "$PGPORT" -U orbex -d "$PGDB" -c "$sql")
    PER=$(psql -qAt -F ' ' -h 127.0.0.1 -p "$PGPORT" -U orbex -d "$PGDB" -c "$per" | sed -E 's/ [0-9:]+( |$)/\1/g')
  fi
  read -r NID MID <<<"$IDS"; read -r FROM TO <<<"$PER"; FROM=${FROM:0:10}; TO=${TO:0:10}
}

declare -A R
run_backend() {  # backend scale tag
  local be=$1 scale=$2 tag=$3 server
  if [ "$be" = sqlite ]; then
    DB=$WORK/sqlite-$scale; rm -rf "$DB"; mkdir -p "$DB"; server="sqlite:$DB"
  else
    PGDB=bench_$scale
    psql -q -h 127.0.0.1 -p "$PGPORT" -U orbex -d postgres -c "drop database if exists $PGDB with (force)" -c "create database $PGDB" >/dev/null
    server="$PGURL/$PGDB"
  fi
  echo "[$be scale $scale] generating the demo database ..."
  R[$be.$tag.gen]=$(measure "$WORK/gen-$be-$scale" "$B/tools/orbex-erp" demo --server "$server" --user orbex --scale "$scale" --seed 1 --output "$WORK/out-$be-$scale" --force)
  pick "$be"
  if [ "$be" = sqlite ]; then
    R[$be.$tag.items]=$(sqlite3 -cmd "attach '$DB/orbex_nfe.db' as orbex_nfe" ":memory:" "select count(*) from orbex_nfe.item_nota")
  else
    R[$be.$tag.items]=$(psql -qAt -h 127.0.0.1 -p "$PGPORT" -U orbex -d "$PGDB" -c "select count(*) from orbex_nfe.item_nota")
  fi
  echo "[$be scale $scale] ${R[$be.$tag.items]} invoice items; NeoGrid $NID, Mtrix $MID; $FROM to $TO"
  local t_ours=0 t_floor=0 peak=0 r
  for pair in "$NID:--summary" "$MID:"; do
    local id=${pair%%:*} extra=${pair#*:} qs
    [ "$id" = "$NID" ] && qs=$NEOGRID_Q || qs=$MTRIX_Q
    r=$(measure "$WORK/ours-$be-$scale-$id" "$B/tools/neogrid-export" --server "$server" --user orbex \
        --integration "$id" --from "$FROM" --to "$TO" $extra)
    t_ours=$(awk -v a="$t_ours" -v b="${r% *}" 'BEGIN{print a+b}'); [ "${r#* }" -gt "$peak" ] && peak=${r#* }
    if [ "$be" = sqlite ]; then
      sqlite_floor_script "$id" "$FROM" "$TO" $qs > "$WORK/floor-$be-$id.sql"
      r=$(measure "$WORK/floor-$be-$scale-$id" sh -c "sqlite3 :memory: < '$WORK/floor-$be-$id.sql'")
    else
      pg_floor_script $qs > "$WORK/floor-$be-$id.sql"
      r=$(measure "$WORK/floor-$be-$scale-$id" psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$PGPORT" -U orbex -d "$PGDB" \
          -v id_integracao_neogrid="$id" -v data_inicial="'$FROM'::date" -v Data_inicial="'$FROM'::date" \
          -v DATA_ESTOQUE="'$FROM'::date" -v data_final="'$TO'::date" -f "$WORK/floor-$be-$id.sql")
    fi
    t_floor=$(awk -v a="$t_floor" -v b="${r% *}" 'BEGIN{print a+b}')
  done
  R[$be.$tag.ours]=$t_ours; R[$be.$tag.floor]=$t_floor; R[$be.$tag.peak]=$peak
  echo "[$be scale $scale] ours ${t_ours}s, floor ${t_floor}s, peak ${peak} KiB"
}

for be in sqlite postgresql; do
  run_backend "$be" "$SCALE" full
  run_backend "$be" "$QUARTER" quarter
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a/b; else print "-" }'; }
{
  sed '/^## Results/,$d' bench/README.md
  echo "## Results"
  echo
  echo "$(date -u +%F), $(nproc) cores, scale $SCALE (quarter: $QUARTER); times are wall seconds of"
  echo "the two exports together (one NeoGrid integration with summary, one Mtrix), peak"
  echo "is the largest resident set of one export process."
  echo
  echo "| backend | invoice items | demo generation (s) | ours (s) | floor (s) | ours / floor | peak memory (MiB) | quarter size: items | quarter: ours (s) | quarter: floor (s) |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  for be in sqlite postgresql; do
    echo "| $be | ${R[$be.full.items]} | ${R[$be.full.gen]% *} | ${R[$be.full.ours]} | ${R[$be.full.floor]} | $(ratio "${R[$be.full.ours]}" "${R[$be.full.floor]}") | $(( ${R[$be.full.peak]} / 1024 )) | ${R[$be.quarter.items]} | ${R[$be.quarter.ours]} | ${R[$be.quarter.floor]} |"
  done
} > "$WORK/README.new"
mv "$WORK/README.new" bench/README.md
sed -n '/^## Results/,$p' bench/README.md
