-- A company code shows padded to two digits, and whole when it is longer
-- (lpad alone would cut 123 to "12", as the NeoGrid file names do).
select t.id_integracao_neogrid,
       t.nome_integracao
  from (select i.id_integracao_neogrid,
               concat(concat(concat(concat(concat('(', case when e.codigo_empresa < 100 then lpad(e.codigo_empresa, 2, 0)
                                                            else to_char(e.codigo_empresa) end), ') - '),
                                    e.razao_social), ' - '),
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
