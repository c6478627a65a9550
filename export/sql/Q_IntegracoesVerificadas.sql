-- The integrations whose folders are checked: every active one (key 0), or
-- the one asked for, active or not; in the run's order.
select i.id_integracao_neogrid id_integracao_neogrid,
       i.codigo_empresa codigo_empresa,
       i.layout_integracao layout_integracao,
       i.sigla_nome_arquivo sigla_nome_arquivo
  from orbex_ven.integracao_neogrid i
 where (:id_integracao_neogrid = 0 and i.ativo = 1)
    or i.id_integracao_neogrid = :id_integracao_neogrid
 order by i.codigo_empresa, i.id_integracao_neogrid
