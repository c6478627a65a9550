-- The period's lines (Q_LinhasPeriodo) of active outgoing invoices and of
-- return invoices (negative), one fixed-width D record each.
-- A field without a value is written as blanks of its width, so every
-- record has its 177 characters and a positional reader never shifts.
-- The quantity is rounded half away from zero to four decimals. A quantity
-- or unit price that its field cannot hold is named by the ESTOURO_ columns
-- (not written), and the record writer fails the file instead of cutting it.
select 'D' tipo_registro,
       nvl(lpad(t.cnpj_empresa, 14, ' '), rpad(' ', 14, ' ')) cnpj_empresa,
       nvl(rpad(t.cnpj_cliente, 18, ' '), rpad(' ', 18, ' ')) cnpj_cliente,
       nvl(t.data_faturamento, rpad(' ', 8, ' ')) data_faturamento,
       nvl(rpad(substr(concat(t.serie, t.numero_documento), 1, 20), 20, ' '), rpad(' ', 20, ' ')) numero_documento,
       nvl(lpad(substr(t.numero_cod_barras, 1, 14), 14, ' '), rpad(' ', 14, ' ')) codigo_produto,
       case when t.quantidade_vendida is null then rpad(' ', 20, ' ')
            when t.quantidade_vendida >= 0
            then concat(concat(substr(lpad(round(abs(t.quantidade_vendida)), 19, '0'), 1, 15), '.'),
                        substr(lpad(round(abs(t.quantidade_vendida)), 19, '0'), 16, 4))
            else concat(concat(concat('-', substr(lpad(round(abs(t.quantidade_vendida)), 18, '0'), 1, 14)), '.'),
                        substr(lpad(round(abs(t.quantidade_vendida)), 18, '0'), 15, 4))
       end quantidade_vendida,
       case when t.valor_unitario is null then rpad(' ', 8, ' ')
            else concat(concat(substr(lpad(t.valor_unitario, 7, '0'), 1, 5), '.'),
                        substr(lpad(t.valor_unitario, 7, '0'), 6, 2))
       end valor_unitario,
       nvl(rpad(t.representante, 20, ' '), rpad(' ', 20, ' ')) representante,
       rpad(' ', 10, ' ') campo_reservado,
       nvl(lpad(t.tipo_transacao, 1, ' '), ' ') tipo_documento,
       -- the digits of the stored postal code, as five, "-", three
       case when t.cep_dest is null then rpad(' ', 9, ' ')
            else concat(concat(substr(lpad(t.cep_dest, 8, '0'), 1, 5), '-'), substr(lpad(t.cep_dest, 8, '0'), 6, 3))
       end cep_cliente,
       rpad(' ', 13, ' ') codigo_lote,
       rpad(' ', 6, ' ') validade_lote,
       rpad(' ', 2, ' ') validade_lote_dia,
       rpad(' ', 1, ' ') pedido_sugerido,
       lpad(0, 8, 0) preco_dolar,
       case when upper(t.unidade_medida) = 'KG' then '0002' else '0001' end tipo_unidade,
       -- 15 integer digits (14 for a return) and four decimals: a quantity
       -- that rounds to 10^15 (10^14) or more does not fit; nor does a unit
       -- price below 0 or of 100000.00 or more.
       case when t.quantidade_vendida >= 9999999999999999999.5
              or t.quantidade_vendida <= -999999999999999999.5 then 'quantidade_vendida'
            when t.valor_unitario < 0 or t.valor_unitario >= 10000000 then 'valor_unitario'
       end estouro_campo,
       case when t.quantidade_vendida >= 9999999999999999999.5
              or t.quantidade_vendida <= -999999999999999999.5 then t.quantidade_vendida / 10000
            when t.valor_unitario < 0 or t.valor_unitario >= 10000000 then t.valor_unitario / 100
       end estouro_valor,
       case when t.quantidade_vendida >= 9999999999999999999.5
              or t.quantidade_vendida <= -999999999999999999.5
              or t.valor_unitario < 0 or t.valor_unitario >= 10000000
            then concat(concat(concat(concat(concat('nota fiscal série ', t.serie), ' número '), t.numero_documento),
                               ', item '), t.numero_item)
       end estouro_registro
  from (select (select orbex.so_numero(e.cgc)
                  from orbex_ven.integracao_neogrid i
                  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
                 where i.id_integracao_neogrid = :id_integracao_neogrid) cnpj_empresa,
               nvl(ean.codigo_ean, l.codigo_produto) numero_cod_barras,
               l.quantidade * 10000 quantidade_vendida,
               -- An item without quantity has no unit price: 0 rather than a failed file.
               case when l.quantidade = 0 then 0
                    else trunc(l.total_item / l.quantidade, 2) * 100 end valor_unitario,
               l.numero_documento numero_documento,
               l.serie serie,
               l.numero_item numero_item,
               to_char(l.data_faturamento, 'YYYYMMDD') data_faturamento,
               case l.operacao when 'V' then 'N' when 'O' then 'T' when 'B' then 'B' end tipo_transacao,
               orbex.so_numero(c.cgc) cnpj_cliente,
               orbex.so_numero(l.cep_dest) cep_dest,
               l.codigo_representante representante,
               l.unidade_medida unidade_medida
          from linha_periodo_neogrid l
          join orbex_fin.cliente c on c.codigo_cliente = l.codigo_cliente
          left join (select pean.sequencial_produto, pean.codigo_empresa, min(pean.codigo_ean) codigo_ean
                       from orbex_ven.produto_ean pean
                      where pean.padrao in ('13', '14')
                      group by pean.sequencial_produto, pean.codigo_empresa) ean
                 on ean.sequencial_produto = l.sequencial_produto and ean.codigo_empresa = l.codigo_empresa
         where l.id_integracao_neogrid = :id_integracao_neogrid
           and l.ramo = 'V'
           and l.situacao = 'A'
           and l.data_emissao >= :data_inicial and l.data_emissao < add_days(:data_final, 1)
        union all
        -- Returns: the category is that of the order the return refers to.
        select (select orbex.so_numero(e.cgc)
                  from orbex_ven.integracao_neogrid i
                  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
                 where i.id_integracao_neogrid = :id_integracao_neogrid) cnpj_empresa,
               nvl(ean.codigo_ean, l.codigo_produto) numero_cod_barras,
               (l.quantidade * 10000) * (-1) quantidade_vendida,
               case when l.quantidade = 0 then 0
                    else trunc(l.total_item / l.quantidade, 2) * 100 end valor_unitario,
               l.numero_documento numero_documento,
               l.serie serie,
               min(l.numero_item) numero_item,
               to_char(l.data_emissao, 'YYYYMMDD') data_faturamento,
               case l.operacao when 'V' then 'N' when 'O' then 'T' when 'B' then 'B' end tipo_transacao,
               orbex.so_numero(c.cgc) cnpj_cliente,
               orbex.so_numero(l.cep_dest) cep_dest,
               max(l.codigo_representante) representante,
               l.unidade_medida unidade_medida
          from linha_periodo_neogrid l
          join orbex_fin.cliente c on c.codigo_cliente = l.codigo_cliente
          left join (select pean.sequencial_produto, pean.codigo_empresa, min(pean.codigo_ean) codigo_ean
                       from orbex_ven.produto_ean pean
                      where pean.padrao in ('13', '14')
                      group by pean.sequencial_produto, pean.codigo_empresa) ean
                 on ean.sequencial_produto = l.sequencial_produto and ean.codigo_empresa = l.codigo_empresa
         where l.id_integracao_neogrid = :id_integracao_neogrid
           and l.ramo = 'D'
           and l.sequencial_categoria_pedido is not null
           and l.data_emissao >= :data_inicial and l.data_emissao < add_days(:data_final, 1)
         group by l.cgc_empresa, l.cgc_fornecedor, l.codigo_produto, l.sequencial_produto, l.quantidade, l.total_item,
                  l.numero_documento, l.data_emissao, l.cfop, c.tipo_pessoa, c.cgc, c.razao_social,
                  l.cep_dest, l.codigo_empresa, l.serie, l.operacao, l.unidade_medida, ean.codigo_ean) t
 -- billing date, then series and number as written, then the bar code; the
 -- other fields settle the rest, so the same data always gives the same file
 order by 4, 5, 6, 7, 8, 3, 9, 11, 12, 18
