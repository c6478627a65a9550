-- Sell-out summary: a title line, then per transaction type of the sell-out
-- lines its label and the sums of quantity and value. The inner query has the
-- sell-out detail query's joins, filters and grouping, and reads only what
-- the sums need; the leading column keeps the title first, then sales, bonus,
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
          from (select case when nf.situacao = 'C' then 'C'
                            when cp.operacao = 'O' then 'T'
                            else cp.operacao end tipo_transacao,
                       inf.quantidade * 1000 quantidade_vendida,
                       trunc(inf.total_item, 2) * 100 valor_total_item
                  from orbex_ven.integracao_neogrid i
                  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
                  join orbex_ven.parametros p on p.codigo_empresa = i.codigo_empresa
                  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
                  join orbex_nfe.nota_fiscal nf on nf.codigo_empresa = i.codigo_empresa
                  join orbex_nfe.item_nota inf on inf.id_nota_fiscal = nf.id_nota_fiscal
                  join orbex_ven.produto pro on pro.codigo_produto = inf.codigo_produto
                  join orbex_mat.nota_saida ns on ns.id_nota_fiscal = nf.id_nota_fiscal
                  join orbex_ven.pedido pd on pd.sequencial_pedido = ns.sequencial_pedido
                  join orbex_fin.cliente c on c.codigo_cliente = ns.codigo_cliente
                  join orbex_ven.categoria_pedido cp on cp.sequencial_categoria_pedido = ns.sequencial_categoria_pedido
                  join orbex_fin.representante r on r.codigo_representante = pd.codigo_representante
                 where i.id_integracao_neogrid = :id_integracao_neogrid
                   and cp.operacao in ('V', 'B', 'O')
                   and nf.situacao in ('A', 'C')
                   and nf.data_emissao between :data_inicial and :data_final
                   and exists (select 1
                                 from orbex_ven.produto_neogrid pr
                                where pr.id_integracao_neogrid = i.id_integracao_neogrid
                                  and pr.sequencial_produto = pro.sequencial_produto)
                union all
                select 'DV' tipo_transacao,
                       inf.quantidade * 1000 quantidade_vendida,
                       trunc(inf.total_item, 2) * 100 valor_total_item
                  from orbex_ven.integracao_neogrid i
                  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
                  join orbex_ven.parametros p on p.codigo_empresa = i.codigo_empresa
                  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
                  join orbex_nfe.nota_fiscal nf on nf.codigo_empresa = i.codigo_empresa
                  join orbex_nfe.item_nota inf on inf.id_nota_fiscal = nf.id_nota_fiscal
                  join orbex_ven.produto pro on pro.codigo_produto = inf.codigo_produto
                  join orbex_mat.nota_entrada ne on ne.id_nota_fiscal = nf.id_nota_fiscal
                  join orbex_mat.categoria_nota_entrada ct on ct.sequencial_categoria_entrada = ne.sequencial_categoria_entrada
                  join orbex_ven.boletim_ocorrencia_dev bo on bo.sequencial_nota_entrada = ne.sequencial_nota_entrada
                  join orbex_ven.pedido pd on pd.sequencial_pedido = bo.sequencial_pedido
                  join orbex_fin.cliente c on c.codigo_cliente = ne.codigo_cliente
                  join orbex_fin.representante r on r.codigo_representante = pd.codigo_representante
                 where i.id_integracao_neogrid = :id_integracao_neogrid
                   and nf.situacao = 'A'
                   and nf.data_emissao between :data_inicial and :data_final
                   and exists (select 1
                                 from orbex_ven.produto_neogrid pr
                                where pr.id_integracao_neogrid = i.id_integracao_neogrid
                                  and pr.sequencial_produto = pro.sequencial_produto)
                 group by e.cgc, f.cgc, pro.codigo_produto, pro.sequencial_produto, inf.quantidade, inf.total_item,
                          nf.numero_documento, nf.data_emissao, inf.cfop, c.tipo_pessoa, c.cgc, c.razao_social,
                          nf.cep_dest, e.codigo_empresa) z
         group by z.tipo_transacao) s
 order by s.ordem
