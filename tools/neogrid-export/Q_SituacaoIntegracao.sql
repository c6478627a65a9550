-- Why a run of one integration selected nothing: whether it exists, is
-- active, has enabled products and a company.
select i.ativo ativo,
       i.codigo_empresa codigo_empresa,
       (select count(*) from orbex_ven.produto_neogrid p
         where p.id_integracao_neogrid = i.id_integracao_neogrid) produtos,
       (select count(*) from orbex_fis.empresa e
         where e.codigo_empresa = i.codigo_empresa) empresas
  from orbex_ven.integracao_neogrid i
 where i.id_integracao_neogrid = :id_integracao_neogrid
