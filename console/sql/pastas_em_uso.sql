-- The other active integrations of a company and layout with their folders
-- (the editor warns when two would write into one folder).
select i.id_integracao_neogrid,
       i.integracao_neogrid_caminho,
       f.razao_social fornecedor
  from orbex_ven.integracao_neogrid i
  left join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
 where i.codigo_empresa = :codigo_empresa
   and i.layout_integracao = :layout_integracao
   and i.ativo = 1
   and i.id_integracao_neogrid <> :id_integracao_neogrid
 order by i.id_integracao_neogrid
