select i.id_integracao_neogrid_filiais,
       i.id_integracao_neogrid,
       i.codigo_fornecedor,
       f.razao_social
  from orbex_ven.integracao_neogrid_filiais i
  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
 where i.id_integracao_neogrid = :id_integracao_neogrid
