-- The last set an integration published: the files of its newest history
-- row that has any, in publishing order.
select h.id_historico_neogrid id_historico_neogrid,
       h.data_integracao data_integracao,
       h.caminho_arquivos caminho_arquivos,
       a.nome_arquivo nome_arquivo,
       a.tamanho_bytes tamanho_bytes,
       a.quantidade_linhas quantidade_linhas,
       a.sha256 sha256
  from orbex_ven.historico_neogrid h
  join orbex_ven.historico_neogrid_arquivo a on a.id_historico_neogrid = h.id_historico_neogrid
 where h.id_historico_neogrid = (select max(u.id_historico_neogrid)
                                   from orbex_ven.historico_neogrid u
                                  where u.id_integracao_neogrid = :id_integracao_neogrid
                                    and exists (select 1
                                                  from orbex_ven.historico_neogrid_arquivo x
                                                 where x.id_historico_neogrid = u.id_historico_neogrid))
 order by a.ordem
