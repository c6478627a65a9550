-- File header: the distributor's CNPJ as stored and the server's current date.
select 'H' tipo_registro,
       e.cgc cnpj_distribuidor,
       to_char(trunc(server_now()), 'YYYYMMDD') data_arquivo
  from orbex_ven.integracao_neogrid i
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
 where i.id_integracao_neogrid = :id_integracao_neogrid
