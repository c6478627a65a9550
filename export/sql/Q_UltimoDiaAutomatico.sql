-- The last day a successful automatic run of the integration covered: the
-- day after it is the first one a missed run exports.
select max(h.data_final) ultimo_dia
  from orbex_ven.historico_neogrid h
 where h.id_integracao_neogrid = :id_integracao_neogrid
   and h.automatico = 1
   and h.mensagem_integracao is null
