-- The last day a successful automatic run exported whole: the day after it
-- is the first one a missed run exports. A day counts only when the run that
-- exported it came after the day had ended (so --period today never marks
-- it) and its set was published in full (not undone, not left half
-- published); a run recorded before the journal counts as it did.
select max(h.data_final) ultimo_dia
  from orbex_ven.historico_neogrid h
  left join orbex_ven.publicacao_neogrid p on p.id_historico_neogrid = h.id_historico_neogrid
 where h.id_integracao_neogrid = :id_integracao_neogrid
   and h.automatico = 1
   and h.mensagem_integracao is null
   and (p.id_historico_neogrid is null
        or (p.periodo_encerrado = 1 and p.situacao in ('PUBLICADO', 'CONCLUIDO')))
