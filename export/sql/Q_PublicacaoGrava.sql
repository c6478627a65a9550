-- The journal of a set: stored with its history row and manifest before the
-- first rename (situacao 'PUBLICANDO'), so that whoever meets the set half
-- published can finish or undo it. periodo_encerrado is 1 when the period's
-- last day had ended when the set was exported.
insert into orbex_ven.publicacao_neogrid
       (id_historico_neogrid, situacao, identidade_pasta, pasta_resolvida, pasta_preparo, periodo_encerrado,
        data_situacao, observacao)
values (:id_historico_neogrid, :situacao, :identidade_pasta, :pasta_resolvida, :pasta_preparo, :periodo_encerrado,
        :data_situacao, :observacao)
