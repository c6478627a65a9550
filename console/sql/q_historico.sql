select h.id_historico_neogrid,
       h.id_integracao_neogrid,
       h.codigo_empresa,
       h.data_integracao,
       h.data_inicial,
       h.data_final,
       h.automatico,
       h.caminho_arquivos,
       h.mensagem_integracao,
       case when h.automatico = 1 then 'Automático' else 'Manual' end tipo_integracao,
       case when to_char(h.mensagem_integracao) is null and (p.situacao is null or p.situacao <> 'DESFEITO')
            then 'Ok' else 'Erro' end status_integracao
  from orbex_ven.historico_neogrid h
  -- A set recorded and then undone (its renames put back) published nothing.
  left join orbex_ven.publicacao_neogrid p on p.id_historico_neogrid = h.id_historico_neogrid
 where h.id_integracao_neogrid = :id_integracao_neogrid
 order by h.data_integracao desc, h.id_historico_neogrid desc
