-- Movement header: the distributor's CNPJ as stored and the period.
select 'H' tipo_registro,
       e.cgc cnpj_distribuidor,
       to_char(:data_inicial, 'YYYYMMDD') data_inicial,
       to_char(:data_final, 'YYYYMMDD') data_final
  from orbex_ven.integracao_neogrid i
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
 where i.id_integracao_neogrid = :id_integracao_neogrid
