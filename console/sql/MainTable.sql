select i.id_integracao_neogrid,
       i.codigo_empresa,
       i.codigo_fornecedor,
       i.integracao_neogrid_caminho,
       i.layout_integracao,
       i.sigla_nome_arquivo,
       i.ativo,
       f.razao_social razao_social_fornecedor,
       case i.layout_integracao when 'N' then 'Neogrid' when 'Mv11' then 'Matrix V.11' end descricao_layout
  from orbex_ven.integracao_neogrid i
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
 where i.codigo_empresa = :codigo_empresa
 order by e.codigo_empresa
