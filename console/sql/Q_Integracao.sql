select t.id_integracao_neogrid,
       t.nome_integracao
  from (select i.id_integracao_neogrid,
               concat(concat(concat(concat(concat('(', lpad(e.codigo_empresa, 2, 0)), ') - '), e.razao_social), ' - '),
                      f.razao_social) nome_integracao,
               0 ordem
          from orbex_ven.integracao_neogrid i
          join orbex_fis.empresa e on i.codigo_empresa = e.codigo_empresa
          join orbex_mat.fornecedor f on i.codigo_fornecedor = f.codigo_fornecedor
         where i.ativo = 1
        union all
        select 0, '< Todas >', 1
          from dual) t
 order by t.ordem
