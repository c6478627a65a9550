select codigo_empresa,
       uf,
       concat(concat(concat('(', to_char(codigo_empresa, '09')), ') '), razao_social) razao_social,
       razao_social desc_empresa_faturamento,
       nome_fantasia
  from orbex_fis.empresa
 where orbex.permissao_empresa(codigo_empresa) = 1
 order by razao_social
