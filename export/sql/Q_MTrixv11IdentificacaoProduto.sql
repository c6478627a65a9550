select 'I' tipo_registro,
       rpad(substr(orbex.so_numero(e.cgc), 1, 14), 14, ' ') cnpj_empresa
  from orbex_ven.integracao_neogrid i
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
 where i.id_integracao_neogrid = :id_integracao_neogrid
