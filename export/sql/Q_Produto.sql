-- Product register: every product enabled for the integration, active or
-- not; one without material, family or unit is left out (inner joins).
-- Bar code: an EAN-13/14 of the product in the integration's company (the
-- least, so a product with several gives the same one on every run), else
-- the product code.
select 'V' tipo_registro,
       f.cgc cnpj_fornecedor,
       f.razao_social descricao_fornecedor,
       pr.codigo_produto codigo_interno,
       substr(pr.descricao, 1, 60) descricao_produto,
       fm.codigo_familia codigo_grupo,
       fm.nome descricao_grupo,
       null codigo_familia,
       null descricao_familia,
       null codigo_subfamilia,
       null descricao_subfamilia,
       'E' tipo_codigo_barras,
       nvl((select min(pean.codigo_ean)
              from orbex_ven.produto_ean pean
             where pean.sequencial_produto = pr.sequencial_produto
               and pean.codigo_empresa = i.codigo_empresa
               and pean.padrao in ('13', '14')), pr.codigo_produto) numero_cod_barras,
       un.descricao tipo_unidade_venda,
       'UN' unidade_produto,
       1 * 1000 volume_embalagem,
       case when p.integracao_ativa = 1 then 'A' else 'I' end status_produto,
       to_char(m.data_alteracao, 'YYYYMMDD') data_cadastro
  from orbex_ven.integracao_neogrid i
  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
  join orbex_ven.produto_neogrid p on p.id_integracao_neogrid = i.id_integracao_neogrid
  join orbex_ven.produto pr on pr.sequencial_produto = p.sequencial_produto
  join orbex_mat.material m on m.codigo_material = pr.codigo_material
  join orbex_mat.familia fm on fm.codigo_familia = m.codigo_familia
  join orbex_mat.unidade_medida un on un.codigo_unidade_medida = pr.codigo_unidade_medida
 where i.id_integracao_neogrid = :id_integracao_neogrid
 -- by product code, so files of the same data are identical
 order by pr.codigo_produto, p.id_produto_neogrid
