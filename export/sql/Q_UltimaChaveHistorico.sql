-- The highest key the history holds: a key drawn from its sequence must be above it.
select max(h.id_historico_neogrid) ultima_chave
  from orbex_ven.historico_neogrid h
