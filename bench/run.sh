#!/usr/bin/env bash
# Export benchmark. For SQLite and PostgreSQL, at SCALE and at a quarter of it:
# builds a demo ERP database, exports one NeoGrid integration (with the
# summary) and one Mtrix integration over the whole period, and sets each
# export against two floors run by the database's own shell (sqlite3 with the
# module's functions as an extension; psql), output thrown away:
#   floor       the same SQL texts the export runs;
#   scan floor  one join of the exported company's sale items of the period
#               with invoice, sale note, order and customer (scan_floor.sql);
#   lines floor the rule of the period's sales lines (Q_LinhasPeriodo) as a
#               plain select, once per exported integration: one join of the
#               period's items with what every sales file needs.
# Each repetition runs ours and the floors back to back; the figures are
# medians over the repetitions. Writes them into bench/README.md.
# Then the many-integrations case, on PostgreSQL: MANY (16) integrations,
# copies of the NeoGrid and the Mtrix one taking turns, each with its own
# folder, exported together over the whole period at MANY_SCALE (the
# quarter) with --jobs 1 and with --jobs 2, back to back in each repetition.
# Usage: bash bench/run.sh [SCALE]   (default 1600: about 4 M invoice items;
#        the quarter, 400, about 1 M). REPEAT=n sets the repetitions (3).
#        CASES="sizes many" (the default) chooses the cases: "many" alone
#        rewrites only its own section of the README.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SCALE=${1:-1600}
QUARTER=$(( SCALE / 4 ))
REPEAT=${REPEAT:-3}
bash scripts/setup.sh
command -v /usr/bin/time >/dev/null || { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null; }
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
  /usr/bin/time -f '%e %M' -o "$out.time" "$@" > "$out.log" 2> "$out.err" \
    || { echo "failed: $*" >&2; tail -n 5 "$out.log" "$out.err" >&2; return 1; }
  tail -1 "$out.time"
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }

# The queries one NeoGrid (with summary) and one Mtrix integration run, in order.
# LINHAS: the period's lines written into their temporary table, as the first
# sales file of an integration does.
NEOGRID_Q="Q_EmpresaSelecionada Q_Cabecalho Q_Produto Q_Fim Q_Cabecalho Q_CDS Q_Fim Q_CabecalhoMovimento Q_PosicaoEstoque Q_Fim Q_CabecalhoMovimento LINHAS Q_Vendas Q_Fim Q_Cabecalho Q_Clientes Q_Fim Q_ResumoVendas"
MTRIX_Q="Q_EmpresaSelecionada Q_MTrixv11CabecalhoVenda LINHAS Q_MTrixv11MovimentoVenda Q_MTrixv11CabecalhoEstoque Q_MTrixv11MovimentoEstoque Q_MTrixv11CabecalhoClientes Q_MTrixv11MovimentoClientes Q_MTrixv11CabecalhoForcaVendas Q_MTrixv11MovimentoForcaVendas Q_MTrixv11CabecalhoProduto Q_MTrixv11IdentificacaoProduto Q_MTrixv11MovimentoProduto"

sqlite_script() {  # id from to company files...
  local id=$1 from=$2 to=$3 company=$4; shift 4
  echo ".load $B/tools/liborbexsqliteext"
  for s in orbex orbex_fis orbex_mat orbex_ven orbex_fin orbex_nfe; do echo "attach '$DB/$s.db' as $s;"; done
  echo ".parameter init"
  echo ".parameter set :id_integracao_neogrid $id"
  echo ".parameter set :codigo_empresa $company"
  for p in data_inicial DATA_INICIAL Data_inicial DATA_ESTOQUE; do echo ".parameter set :$p \"'$from'\""; done
  echo ".parameter set :data_final \"'$to'\""
  # The whole data's period is longer than the Mtrix sales force's three
  # months, so the sale lines start with the period on both layouts.
  echo ".parameter set :inicio_vendas \"'$from'\""
  echo ".output /dev/null"
  for f in "$@"; do
    sed -E 's/\b(orbex|orbex_mat)\.(so_numero|estoque_atual_almoxarifado)\(/\1__\2(/g' "$f"; echo ";"
  done
}
pg_script() {  # files...
  echo '\o /dev/null'
  for f in "$@"; do cat "$f"; echo ";"; done
}
shell() {  # OUTFILE id company script-file
  local out=$1 id=$2 company=$3 script=$4
  if [ "$BE" = sqlite ]; then
    measure "$out" sh -c "sqlite3 :memory: < '$script'"
  else
    # The module's PostgreSQL sessions find the Oracle-semantics functions
    # (and dual) in orbex_ven first, run without JIT, with 32 MB of temporary
    # buffers and 64 MB of sort memory
    # (data/backends/postgresql/postgresdialect.cpp); the floors run the same way.
    PGOPTIONS="-c search_path=orbex_ven,pg_catalog,public -c jit=off -c temp_buffers=32MB -c work_mem=64MB" measure "$out" psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$PGPORT" -U orbex -d "$PGDB" \
      -v id_integracao_neogrid="$id" -v codigo_empresa="$company" -v data_inicial="'$FROM'::date" \
      -v DATA_INICIAL="'$FROM'::date" -v Data_inicial="'$FROM'::date" -v DATA_ESTOQUE="'$FROM'::date" \
      -v data_final="'$TO'::date" -v inicio_vendas="'$FROM'::date" -f "$script"
  fi
}
query() {  # sql -> one line, fields separated by blanks
  if [ "$BE" = sqlite ]; then
    sqlite3 -separator ' ' -cmd "attach '$DB/orbex_ven.db' as orbex_ven" -cmd "attach '$DB/orbex_nfe.db' as orbex_nfe" ":memory:" "$1"
  else
    psql -qAt -F ' ' -h 127.0.0.1 -p "$PGPORT" -U orbex -d "$PGDB" -c "$1"
  fi
}

# The statements that write the period's lines, per backend.
lines_script() {
  if [ "$BE" = sqlite ]; then
    echo "create temporary table if not exists linha_periodo_neogrid as"; cat schema/sql/T_LinhaPeriodo.sql; echo ";"
    echo "delete from linha_periodo_neogrid;"
  else
    echo "create temporary table if not exists linha_periodo_neogrid as"; cat schema/sql/T_LinhaPeriodo.sql; echo ";"
    echo "truncate table linha_periodo_neogrid;"
  fi
  echo "insert into linha_periodo_neogrid"; cat export/sql/Q_LinhasPeriodo.sql; echo ";"
  [ "$BE" = sqlite ] || echo "analyze linha_periodo_neogrid;"
  return 0
}

declare -A R
FILES=()
run_size() {  # backend scale tag
  BE=$1; local scale=$2 tag=$3 server
  if [ "$BE" = sqlite ]; then
    DB=$WORK/sqlite-$scale; rm -rf "$DB"; mkdir -p "$DB"; server="sqlite:$DB"
  else
    PGDB=bench_$scale
    psql -q -h 127.0.0.1 -p "$PGPORT" -U orbex -d postgres -c "drop database if exists $PGDB with (force)" -c "create database $PGDB" >/dev/null
    server="$PGURL/$PGDB"
  fi
  echo "[$BE scale $scale] generating the demo database ..."
  local r; r=$(measure "$WORK/gen-$BE-$scale" "$B/tools/orbex-erp" demo --server "$server" --user orbex --scale "$scale" --seed 1 \
               --output "$WORK/out-$BE-$scale" --force)
  R[$BE.$tag.gen]=${r% *}
  local nid mid company
  read -r nid mid company <<<"$(query "select min(case when layout_integracao = 'N' then id_integracao_neogrid end), min(case when layout_integracao <> 'N' then id_integracao_neogrid end), min(codigo_empresa) from orbex_ven.integracao_neogrid i where ativo = 1 and id_integracao_neogrid in (1, 2)")"
  read -r FROM TO <<<"$(query "select min(data_emissao), max(data_emissao) from orbex_nfe.nota_fiscal" | sed -E 's/ [0-9:]+( |$)/\1/g')"
  FROM=${FROM:0:10}; TO=${TO:0:10}
  R[$BE.$tag.items]=$(query "select count(*) from orbex_nfe.item_nota")
  R[$BE.$tag.products]=$(query "select count(*) from orbex_ven.produto_neogrid where id_integracao_neogrid = $nid")
  echo "[$BE scale $scale] ${R[$BE.$tag.items]} invoice items; NeoGrid $nid (${R[$BE.$tag.products]} products), Mtrix $mid; $FROM to $TO"

  local files=() id q
  for id in "$nid" "$mid"; do
    lines_script > "$WORK/lines-$BE.sql"
    files=()
    for q in $([ "$id" = "$nid" ] && echo "$NEOGRID_Q" || echo "$MTRIX_Q"); do
      if [ "$q" = LINHAS ]; then files+=("$WORK/lines-$BE.sql"); else files+=("export/sql/$q.sql"); fi
    done
    if [ "$BE" = sqlite ]; then sqlite_script "$id" "$FROM" "$TO" "$company" "${files[@]}"; else pg_script "${files[@]}"; fi \
      > "$WORK/floor-$BE-$id.sql"
  done
  if [ "$BE" = sqlite ]; then sqlite_script "$nid" "$FROM" "$TO" "$company" bench/scan_floor.sql; else pg_script bench/scan_floor.sql; fi \
    > "$WORK/scan-$BE.sql"
  for id in "$nid" "$mid"; do
    if [ "$BE" = sqlite ]; then sqlite_script "$id" "$FROM" "$TO" "$company" export/sql/Q_LinhasPeriodo.sql
    else pg_script export/sql/Q_LinhasPeriodo.sql; fi > "$WORK/linesfloor-$BE-$id.sql"
  done

  local ours=() floor=() scan=() lines=() peak=0 n t_o t_f t_l p
  for n in $(seq "$REPEAT"); do
    t_o=0; t_f=0; t_l=0
    for id in "$nid" "$mid"; do
      local extra=""; [ "$id" = "$nid" ] && extra=--summary
      r=$(measure "$WORK/ours-$BE-$scale-$id" "$B/tools/neogrid-export" --server "$server" --user orbex \
          --integration "$id" --from "$FROM" --to "$TO" --timings $extra)
      t_o=$(sum "$t_o" "${r% *}"); p=${r#* }; [ "$p" -gt "$peak" ] && peak=$p
      # Per file: the name without its date or clock part.
      sed -nE 's/^time ([0-9]+_KVD_)?([A-Z]+)[^ ]* ([0-9.]+)$/\2 \3/p' "$WORK/ours-$BE-$scale-$id.err" >> "$WORK/files-$BE-$tag"
      r=$(shell "$WORK/floor-$BE-$scale-$id" "$id" "$company" "$WORK/floor-$BE-$id.sql")
      t_f=$(sum "$t_f" "${r% *}")
      r=$(shell "$WORK/linesfloor-$BE-$scale-$id" "$id" "$company" "$WORK/linesfloor-$BE-$id.sql")
      t_l=$(sum "$t_l" "${r% *}")
    done
    r=$(shell "$WORK/scan-$BE-$scale" "$nid" "$company" "$WORK/scan-$BE.sql")
    ours+=("$t_o"); floor+=("$t_f"); scan+=("${r% *}"); lines+=("$t_l")
    echo "[$BE scale $scale] run $n: ours ${t_o}s, floor ${t_f}s, scan floor ${r% *}s, lines floor ${t_l}s"
  done
  R[$BE.$tag.ours]=$(printf '%s\n' "${ours[@]}" | median)
  R[$BE.$tag.floor]=$(printf '%s\n' "${floor[@]}" | median)
  R[$BE.$tag.scan]=$(printf '%s\n' "${scan[@]}" | median)
  R[$BE.$tag.lines]=$(printf '%s\n' "${lines[@]}" | median)
  R[$BE.$tag.runs]="${ours[*]} / ${floor[*]} / ${scan[*]} / ${lines[*]}"
  R[$BE.$tag.peak]=$(( peak / 1024 ))
  local f
  for f in $(awk '{ print $1 }' "$WORK/files-$BE-$tag" | awk '!seen[$0]++'); do
    R[$BE.$tag.file.$f]=$(awk -v f="$f" '$1 == f { print $2 }' "$WORK/files-$BE-$tag" | median)
    [[ " ${FILES[*]} " == *" $f "* ]] || FILES+=("$f")
  done
}

# MANY integrations of one PostgreSQL database, with --jobs 1 and --jobs 2.
run_many() {  # scale
  BE=postgresql; local scale=$1 server n k src id r
  PGDB=bench_many
  psql -q -h 127.0.0.1 -p "$PGPORT" -U orbex -d postgres -c "drop database if exists $PGDB with (force)" -c "create database $PGDB" >/dev/null
  server="$PGURL/$PGDB"
  echo "[many: $MANY integrations, scale $scale] generating the demo database ..."
  measure "$WORK/gen-many" "$B/tools/orbex-erp" demo --server "$server" --user orbex --scale "$scale" --seed 1 \
    --output "$WORK/out-many" --force >/dev/null
  # Copies of integrations 1 (NeoGrid) and 2 (Mtrix) taking turns, the demo's own ones left out.
  rm -rf "$WORK/many"
  for k in $(seq "$MANY"); do
    src=$(( k % 2 ? 1 : 2 )); id=$(( 100 + k )); mkdir -p "$WORK/many/$id"
    echo "insert into orbex_ven.integracao_neogrid (id_integracao_neogrid, codigo_empresa, codigo_fornecedor, integracao_neogrid_caminho, layout_integracao, sigla_nome_arquivo, ativo) select $id, codigo_empresa, codigo_fornecedor, '$WORK/many/$id', layout_integracao, sigla_nome_arquivo, 1 from orbex_ven.integracao_neogrid where id_integracao_neogrid = $src;"
    echo "insert into orbex_ven.produto_neogrid (id_produto_neogrid, codigo_empresa, id_integracao_neogrid, sequencial_produto, integracao_ativa) select id_produto_neogrid + $k * 100000000, codigo_empresa, $id, sequencial_produto, integracao_ativa from orbex_ven.produto_neogrid where id_integracao_neogrid = $src;"
    echo "insert into orbex_ven.integracao_neogrid_filiais (id_integracao_neogrid_filiais, id_integracao_neogrid, codigo_fornecedor) select id_integracao_neogrid_filiais + $k * 100000000, $id, codigo_fornecedor from orbex_ven.integracao_neogrid_filiais where id_integracao_neogrid = $src;"
  done > "$WORK/many.sql"
  echo "update orbex_ven.integracao_neogrid set ativo = 0 where id_integracao_neogrid < 100;" >> "$WORK/many.sql"
  psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$PGPORT" -U orbex -d "$PGDB" -f "$WORK/many.sql" >/dev/null
  read -r FROM TO <<<"$(query "select min(data_emissao), max(data_emissao) from orbex_nfe.nota_fiscal" | sed -E 's/ [0-9:]+( |$)/\1/g')"
  FROM=${FROM:0:10}; TO=${TO:0:10}
  R[many.items]=$(query "select count(*) from orbex_nfe.item_nota")
  local one=() two=() ratios=() rep jobs
  for rep in $(seq "$REPEAT"); do
    for jobs in 1 2; do
      rm -rf "$WORK"/many/*/*
      r=$(measure "$WORK/many-jobs$jobs" "$B/tools/neogrid-export" --server "$server" --user orbex \
          --from "$FROM" --to "$TO" --summary --jobs "$jobs")
      grep -q "^OK: $MANY integration" "$WORK/many-jobs$jobs.log" || { echo "many: --jobs $jobs did not export all" >&2; return 1; }
      if [ "$jobs" = 1 ]; then one+=("${r% *}"); else two+=("${r% *}"); fi
    done
    ratios+=("$(ratio "${one[-1]}" "${two[-1]}")")
    echo "[many] run $rep: --jobs 1 ${one[-1]}s, --jobs 2 ${two[-1]}s (${ratios[-1]}×)"
  done
  R[many.one]=$(printf '%s\n' "${one[@]}" | median)
  R[many.two]=$(printf '%s\n' "${two[@]}" | median)
  R[many.runs]="${one[*]} / ${two[*]}"
  R[many.ratios]="${ratios[*]}"
  R[many.scale]=$scale
}

many_section() {
  echo "## Many integrations at once (PostgreSQL)"
  echo
  echo "$(date -u +%F), $(nproc) cores, scale ${R[many.scale]} (${R[many.items]} invoice items), $MANY integrations"
  echo "(copies of the NeoGrid one with summary and the Mtrix one, taking turns, each with its"
  echo "own folder), the whole period, median of $REPEAT runs; --jobs 1 and --jobs 2 back to back."
  echo
  echo "| --jobs 1 (s) | --jobs 2 (s) | --jobs 1 ÷ --jobs 2 | per run (1 ÷ 2) |"
  echo "|---|---|---|---|"
  echo "| ${R[many.one]} | ${R[many.two]} | $(ratio "${R[many.one]}" "${R[many.two]}") | ${R[many.ratios]} |"
  echo
  echo "Every run (--jobs 1 / --jobs 2, seconds): ${R[many.runs]}"
  echo
}

MANY=${MANY:-16}
CASES=${CASES:-sizes many}
if [[ " $CASES " == *" many "* ]]; then
  run_many "${MANY_SCALE:-$QUARTER}"
  # Its own section, before the results of the sizes.
  many_section > "$WORK/many.md"
  awk -v f="$WORK/many.md" '
    /^## Many integrations at once/ { skip = 1; next }
    skip && /^## / { skip = 0 }
    /^## Results/ && !done { while ((getline l < f) > 0) print l; done = 1 }
    !skip { print }
  ' bench/README.md > "$WORK/README.new"
  mv "$WORK/README.new" bench/README.md
  sed -n '/^## Many integrations at once/,/^## Results/p' bench/README.md | sed '$d'
fi
[[ " $CASES " == *" sizes "* ]] || exit 0

rm -f "$WORK"/files-*
for be in sqlite postgresql; do
  run_size "$be" "$QUARTER" quarter
  run_size "$be" "$SCALE" full
done

{
  sed '/^## Results/,$d' bench/README.md
  echo "## Results"
  echo
  echo "$(date -u +%F), $(nproc) cores ($(uname -m)), scale $SCALE and $QUARTER, median of $REPEAT runs. Times are"
  echo "wall seconds of the two exports together (one NeoGrid integration with summary, one"
  echo "Mtrix); peak is the largest resident set of one export process."
  echo
  echo "| backend | scale | invoice items | enabled products | demo generation (s) | ours (s) | floor (s) | ours / floor | scan floor (s) | ours / scan floor | lines floor (s) | ours / lines floor | peak memory (MiB) |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  for be in sqlite postgresql; do
    for tag in quarter full; do
      s=$([ $tag = full ] && echo "$SCALE" || echo "$QUARTER")
      echo "| $be | $s | ${R[$be.$tag.items]} | ${R[$be.$tag.products]} | ${R[$be.$tag.gen]} | ${R[$be.$tag.ours]} | ${R[$be.$tag.floor]} | $(ratio "${R[$be.$tag.ours]}" "${R[$be.$tag.floor]}") | ${R[$be.$tag.scan]} | $(ratio "${R[$be.$tag.ours]}" "${R[$be.$tag.scan]}") | ${R[$be.$tag.lines]} | $(ratio "${R[$be.$tag.ours]}" "${R[$be.$tag.lines]}") | ${R[$be.$tag.peak]} |"
    done
  done
  echo
  echo "Growth from scale $QUARTER to $SCALE (goal: at most 1.1 × the growth of the data):"
  echo
  echo "| backend | items × | ours × | floor × | scan floor × | lines floor × |"
  echo "|---|---|---|---|---|---|"
  for be in sqlite postgresql; do
    echo "| $be | $(ratio "${R[$be.full.items]}" "${R[$be.quarter.items]}") | $(ratio "${R[$be.full.ours]}" "${R[$be.quarter.ours]}") | $(ratio "${R[$be.full.floor]}" "${R[$be.quarter.floor]}") | $(ratio "${R[$be.full.scan]}" "${R[$be.quarter.scan]}") | $(ratio "${R[$be.full.lines]}" "${R[$be.quarter.lines]}") |"
  done
  echo
  echo "Seconds per export file (ours, median):"
  echo
  echo "| file | sqlite $QUARTER | sqlite $SCALE | postgresql $QUARTER | postgresql $SCALE |"
  echo "|---|---|---|---|---|"
  for f in "${FILES[@]}"; do
    echo "| $f | ${R[sqlite.quarter.file.$f]:--} | ${R[sqlite.full.file.$f]:--} | ${R[postgresql.quarter.file.$f]:--} | ${R[postgresql.full.file.$f]:--} |"
  done
  echo
  echo "Every run (ours / floor / scan floor / lines floor, seconds):"
  echo
  for be in sqlite postgresql; do
    for tag in quarter full; do echo "- $be $tag: ${R[$be.$tag.runs]}"; done
  done
} > "$WORK/README.new"
mv "$WORK/README.new" bench/README.md
sed -n '/^## Results/,$p' bench/README.md
