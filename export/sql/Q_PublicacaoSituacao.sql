-- A set's journal moves on: 'PUBLICADO' by its own run after the last
-- rename, 'CONCLUIDO' or 'DESFEITO' by whoever finished or undid it.
update orbex_ven.publicacao_neogrid
   set situacao = :situacao,
       data_situacao = :data_situacao,
       observacao = :observacao
 where id_historico_neogrid = :id_historico_neogrid
