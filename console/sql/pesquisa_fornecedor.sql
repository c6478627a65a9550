select f.codigo_fornecedor "Código",
       f.razao_social "Razão Social"
  from orbex_mat.fornecedor f
 order by f.codigo_fornecedor
