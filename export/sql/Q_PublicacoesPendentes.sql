-- The sets left half published in one folder (by its identity), with their
-- files in publishing order.
select p.id_historico_neogrid id_historico_neogrid,
       p.pasta_preparo pasta_preparo,
       a.nome_arquivo nome_arquivo,
       a.tamanho_bytes tamanho_bytes,
       a.sha256 sha256
  from orbex_ven.publicacao_neogrid p
  join orbex_ven.historico_neogrid_arquivo a on a.id_historico_neogrid = p.id_historico_neogrid
 where p.situacao = 'PUBLICANDO'
   and p.identidade_pasta = :identidade_pasta
 order by p.id_historico_neogrid, a.ordem
