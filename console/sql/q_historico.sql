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
       case when to_char(h.mensagem_integracao) is null then 'Ok' else 'Erro' end status_integracao
  from orbex_ven.historico_neogrid h
 where h.id_integracao_neogrid = :id_integracao_neogrid
 order by h.data_integracao desc, h.id_historico_neogrid desc
