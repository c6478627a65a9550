-- Sell-out summary: a title line, then per transaction type of the sell-out
-- lines its label and the sums of quantity and value. The inner query reads
-- the sell-out's lines with the sell-out's filters and grouping, and only
-- what the sums need; the leading column keeps the title first, then sales, bonus,
-- transfers, cancellations and returns.
select s.operacao,
       s.quantidade,
       s.valor
  from (select 0 ordem,
               'Operação' operacao,
               'Quantidade' quantidade,
               'Valor' valor
          from dual
        union all
        select case z.tipo_transacao
                    when 'V' then 1 when 'B' then 2 when 'T' then 3 when 'C' then 4 else 5 end ordem,
               case z.tipo_transacao
                    when 'V' then 'Vendas'
                    when 'B' then 'Bonificações'
                    when 'T' then 'Transferências'
                    when 'C' then 'Cancelamentos'
                    when 'DV' then 'Devoluções' end operacao,
               to_char(sum(z.quantidade_vendida)) quantidade,
               to_char(sum(z.valor_total_item)) valor
          from (select case when l.situacao = 'C' then 'C'
                            when l.operacao = 'O' then 'T'
                            else l.operacao end tipo_transacao,
                       l.quantidade * 1000 quantidade_vendida,
                       trunc(l.total_item, 2) * 100 valor_total_item
                  from linha_periodo_neogrid l
                 where l.id_integracao_neogrid = :id_integracao_neogrid
                   and l.ramo = 'V'
                   and l.tem_parametros = 1
                   and l.data_emissao >= :data_inicial and l.data_emissao < add_days(:data_final, 1)
                union all
                select 'DV' tipo_transacao,
                       l.quantidade * 1000 quantidade_vendida,
                       trunc(l.total_item, 2) * 100 valor_total_item
                  from linha_periodo_neogrid l
                  join orbex_fin.cliente c on c.codigo_cliente = l.codigo_cliente
                 where l.id_integracao_neogrid = :id_integracao_neogrid
                   and l.ramo = 'D'
                   and l.tem_parametros = 1
                   and l.data_emissao >= :data_inicial and l.data_emissao < add_days(:data_final, 1)
                 group by l.cgc_empresa, l.cgc_fornecedor, l.codigo_produto, l.sequencial_produto, l.quantidade,
                          l.total_item, l.numero_documento, l.data_emissao, l.cfop, c.tipo_pessoa, c.cgc,
                          c.razao_social, l.cep_dest, l.codigo_empresa) z
         group by z.tipo_transacao) s
 order by s.ordem
