-- The output folders of the active integrations (or of one), for the
-- service's writable paths and the ownership of its folders.
select i.id_integracao_neogrid id_integracao_neogrid,
       i.integracao_neogrid_caminho integracao_neogrid_caminho
  from orbex_ven.integracao_neogrid i
 where i.ativo = 1
   and i.id_integracao_neogrid = decode(:id_integracao_neogrid, 0, i.id_integracao_neogrid, :id_integracao_neogrid)
 order by i.id_integracao_neogrid
