-- Stock of every enabled product in the company's default warehouse on the
-- day before the period starts; a negative stock is written as 0, rounded
-- half away from zero to four decimals. A field without a value is written
-- as blanks of its width (81 in all). A stock that rounds to 10^15 or more
-- does not fit its 15 integer digits: the ESTOURO_ columns (not written)
-- name it and the record writer fails the file.
select 'E' tipo_registro,
       nvl(s.cnpj_empresa, rpad(' ', 14, ' ')) cnpj_empresa,
       nvl(rpad(substr(s.numero_cod_barras, 1, 14), 14, ' '), rpad(' ', 14, ' ')) numero_cod_barras,
       case when s.estoque is null then rpad(' ', 20, ' ')
            else concat(concat(substr(lpad(round(case when s.estoque < 0 then 0 else s.estoque end * 10000), 19, '0'), 1, 15), '.'),
                        substr(lpad(round(case when s.estoque < 0 then 0 else s.estoque end * 10000), 19, '0'), 16, 4))
       end quantidade_estoque,
       rpad(' ', 20, ' ') codigo_lote,
       rpad(' ', 8, ' ') validade_lote,
       case when s.codigo_unidade_medida = 'KG' then '0002' else '0001' end unidade_medida,
       case when s.estoque * 10000 >= 9999999999999999999.5 then 'quantidade_estoque' end estouro_campo,
       case when s.estoque * 10000 >= 9999999999999999999.5 then s.estoque end estouro_valor,
       case when s.estoque * 10000 >= 9999999999999999999.5 then concat('produto ', s.codigo_produto) end estouro_registro
  from (select orbex.so_numero(e.cgc) cnpj_empresa,
               nvl((select min(pean.codigo_ean)
                      from orbex_ven.produto_ean pean
                     where pean.sequencial_produto = pr.sequencial_produto
                       and pean.codigo_empresa = i.codigo_empresa
                       and pean.padrao in ('13', '14')), pro.codigo_produto) numero_cod_barras,
               orbex_mat.estoque_atual_almoxarifado(pro.codigo_material, p.almoxarifado_padrao,
                                                    add_days(:data_inicial, -1)) estoque,
               pro.codigo_unidade_medida codigo_unidade_medida,
               pro.codigo_produto codigo_produto,
               pr.sequencial_produto sequencial_produto
          from orbex_ven.integracao_neogrid i
          join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
          join orbex_ven.parametros p on p.codigo_empresa = i.codigo_empresa
          join orbex_ven.produto_neogrid pr on pr.id_integracao_neogrid = i.id_integracao_neogrid
          join orbex_ven.produto pro on pro.sequencial_produto = pr.sequencial_produto
          join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
         where i.id_integracao_neogrid = :id_integracao_neogrid) s
 -- a stable order makes files of the same data identical
 order by s.codigo_produto, s.sequencial_produto
