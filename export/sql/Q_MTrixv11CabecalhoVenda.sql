select 'H' tipo_registro,
       'VENDA11' identificador,
       lpad(orbex.so_numero(f.cgc), 14, ' ') cnpj
  from orbex_ven.integracao_neogrid i
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
 where i.id_integracao_neogrid = :id_integracao_neogrid
