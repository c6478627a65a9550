-- An integration's last run: its newest history row, with its set's journal.
select h.id_historico_neogrid id_historico_neogrid,
       h.data_integracao data_integracao,
       h.data_inicial data_inicial,
       h.data_final data_final,
       h.automatico automatico,
       h.mensagem_integracao mensagem_integracao,
       p.situacao situacao
  from orbex_ven.historico_neogrid h
  left join orbex_ven.publicacao_neogrid p on p.id_historico_neogrid = h.id_historico_neogrid
 where h.id_historico_neogrid = (select max(u.id_historico_neogrid)
                                   from orbex_ven.historico_neogrid u
                                  where u.id_integracao_neogrid = :id_integracao_neogrid)
