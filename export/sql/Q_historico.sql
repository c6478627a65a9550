select id_historico_neogrid,
       id_integracao_neogrid,
       codigo_empresa,
       data_integracao,
       data_inicial,
       data_final,
       automatico,
       caminho_arquivos,
       mensagem_integracao
  from orbex_ven.historico_neogrid
 where 1 = 0
