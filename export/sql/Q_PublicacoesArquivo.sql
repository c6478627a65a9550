-- Every run that published a file of this name, newest first, with the
-- folder it went to: its identity (device and inode) where the journal
-- has it, else the path as the integration stored it then. A set that was
-- undone published nothing.
select h.id_historico_neogrid id_historico_neogrid,
       h.id_integracao_neogrid id_integracao_neogrid,
       h.codigo_empresa codigo_empresa,
       h.caminho_arquivos caminho_arquivos,
       p.identidade_pasta identidade_pasta
  from orbex_ven.historico_neogrid_arquivo a
  join orbex_ven.historico_neogrid h on h.id_historico_neogrid = a.id_historico_neogrid
  left join orbex_ven.publicacao_neogrid p on p.id_historico_neogrid = h.id_historico_neogrid
 where a.nome_arquivo = :nome_arquivo
   and (p.situacao is null or p.situacao <> 'DESFEITO')
 order by h.id_historico_neogrid desc
