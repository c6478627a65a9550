-- Every run that published a file of this name, newest first, with the
-- folder it went to (as the integration stored it then).
select h.id_historico_neogrid id_historico_neogrid,
       h.id_integracao_neogrid id_integracao_neogrid,
       h.codigo_empresa codigo_empresa,
       h.caminho_arquivos caminho_arquivos
  from orbex_ven.historico_neogrid_arquivo a
  join orbex_ven.historico_neogrid h on h.id_historico_neogrid = a.id_historico_neogrid
 where a.nome_arquivo = :nome_arquivo
 order by h.id_historico_neogrid desc
