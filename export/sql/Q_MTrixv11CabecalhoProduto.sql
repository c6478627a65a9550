select 'H' tipo_registro,
       rpad('CADPROD', 10, ' ') identificador,
       to_char(:data_inicial, 'YYYYMMDD') data_cadastro
  from orbex_ven.integracao_neogrid i
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
 where i.id_integracao_neogrid = :id_integracao_neogrid
