-- Sites: the integration's company, CNPJ and postal code as digits.
select 'V' tipo_registro,
       orbex.so_numero(e.cgc) cnpj_empresa,
       substr(e.razao_social, 1, 60) descricao_empresa,
       e.uf uf,
       substr(e.cidade, 1, 60) cidade,
       substr(e.bairro, 1, 60) bairro,
       orbex.so_numero(e.cep) cep,
       case when e.utiliza_integracao_neogrid = 1 then 'A' else 'I' end status
  from orbex_ven.integracao_neogrid i
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
 where i.id_integracao_neogrid = :id_integracao_neogrid
 order by e.codigo_empresa
