-- The display text keeps the two-digit form "( 07) NAME"; a code of three or
-- more digits shows whole (the two-digit format would print "###").
select codigo_empresa,
       uf,
       concat(concat(concat('(', case when codigo_empresa < 100 then to_char(codigo_empresa, '09')
                                      else concat(' ', to_char(codigo_empresa)) end), ') '), razao_social) razao_social,
       razao_social desc_empresa_faturamento,
       nome_fantasia
  from orbex_fis.empresa
 where orbex.permissao_empresa(codigo_empresa) = 1
 order by razao_social
