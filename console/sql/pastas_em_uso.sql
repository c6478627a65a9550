-- The other active integrations of every company with what their file names
-- are made of (the editor asks before two would write the same names into
-- one folder).
select i.id_integracao_neogrid,
       i.codigo_empresa,
       i.layout_integracao,
       i.sigla_nome_arquivo,
       i.integracao_neogrid_caminho,
       f.razao_social fornecedor
  from orbex_ven.integracao_neogrid i
  left join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
 where i.ativo = 1
   and i.id_integracao_neogrid <> :id_integracao_neogrid
 order by i.id_integracao_neogrid
