-- One V record per enabled product (active or not) that has a material, a
-- family and a unit; the bar code type follows the code's length. A field
-- without a value is written as blanks of its width (277 in all).
select 'V' tipo_registro,
       nvl(rpad(substr(s.cnpj_fornecedor, 1, 18), 18, ' '), rpad(' ', 18, ' ')) cnpj_fornecedor,
       nvl(rpad(substr(s.razao_social_fornecedor, 1, 30), 30, ' '), rpad(' ', 30, ' ')) razao_social_fornecedor,
       nvl(rpad(substr(s.codigo_produto, 1, 14), 14, ' '), rpad(' ', 14, ' ')) codigo_interno_produto,
       '0' tipo_embalagem,
       nvl(rpad(substr(s.numero_cod_barras, 1, 14), 14, ' '), rpad(' ', 14, ' ')) numero_cod_barras,
       case length(s.numero_cod_barras) when 13 then '1' when 14 then '2' else '3' end tipo_codigo_barras,
       nvl(rpad(substr(s.descricao, 1, 100), 100, ' '), rpad(' ', 100, ' ')) descricao_produto,
       nvl(rpad(substr(s.razao_social_fornecedor, 1, 40), 40, ' '), rpad(' ', 40, ' ')) divisao_produto,
       rpad(' ', 30, ' ') campo_reservado,
       case when s.integracao_ativa = 1 then 'A' else 'I' end status_produto,
       rpad(' ', 27, ' ') campo_reservado2
  from (select f.cgc cnpj_fornecedor,
               f.razao_social razao_social_fornecedor,
               pr.codigo_produto codigo_produto,
               nvl((select min(pean.codigo_ean)
                      from orbex_ven.produto_ean pean
                     where pean.sequencial_produto = pr.sequencial_produto
                       and pean.codigo_empresa = i.codigo_empresa
                       and pean.padrao in ('13', '14')), pr.codigo_produto) numero_cod_barras,
               pr.descricao descricao,
               p.integracao_ativa integracao_ativa,
               p.id_produto_neogrid id_produto_neogrid
          from orbex_ven.produto_neogrid p
          join orbex_ven.integracao_neogrid i on i.id_integracao_neogrid = p.id_integracao_neogrid
          join orbex_ven.produto pr on pr.sequencial_produto = p.sequencial_produto
          join orbex_mat.material m on m.codigo_material = pr.codigo_material
          join orbex_mat.familia fm on fm.codigo_familia = m.codigo_familia
          join orbex_mat.unidade_medida un on un.codigo_unidade_medida = pr.codigo_unidade_medida
          join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
         where i.id_integracao_neogrid = :id_integracao_neogrid) s
 -- a stable order makes files of the same data identical
 order by s.codigo_produto, s.id_produto_neogrid
