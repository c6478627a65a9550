-- Every set an integration published that still counts (not undone, not
-- being published), newest first, with its files in publishing order and the
-- folder it went to: its identity where the journal has it, else its path.
select h.id_historico_neogrid id_historico_neogrid,
       h.data_integracao data_integracao,
       h.caminho_arquivos caminho_arquivos,
       p.identidade_pasta identidade_pasta,
       a.nome_arquivo nome_arquivo,
       a.tamanho_bytes tamanho_bytes,
       a.sha256 sha256
  from orbex_ven.historico_neogrid h
  join orbex_ven.historico_neogrid_arquivo a on a.id_historico_neogrid = h.id_historico_neogrid
  left join orbex_ven.publicacao_neogrid p on p.id_historico_neogrid = h.id_historico_neogrid
 where h.id_integracao_neogrid = :id_integracao_neogrid
   and (p.situacao is null or p.situacao in ('PUBLICADO', 'CONCLUIDO'))
 order by h.id_historico_neogrid desc, a.ordem
