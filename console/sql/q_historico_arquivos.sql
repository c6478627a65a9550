-- The files one run published, in the order it published them.
select a.id_historico_neogrid,
       a.ordem,
       a.nome_arquivo,
       a.tamanho_bytes,
       a.quantidade_linhas,
       a.sha256
  from orbex_ven.historico_neogrid_arquivo a
 where a.id_historico_neogrid = :id_historico_neogrid
 order by a.ordem
