-- The sales lines of an integration's period, the one place that says which
-- lines count: the items of the integration's products on the company's
-- outgoing invoices (sales, bonus, transfers; active or cancelled) from
-- :inicio_vendas, and on its active return invoices from :data_inicial, both
-- up to the end of :data_final's day (before the next day starts, so an issue
-- date with a time of day on the last day counts). A sale line comes once per item; a return line once per
-- item and occurrence bulletin (each file folds those as it must). The
-- columns are those of T_LinhaPeriodo, in its order. Every file that reads
-- sales reads these rows, written once per integration into the temporary
-- table linha_periodo_neogrid, and nothing else of the invoices. What differs
-- between the files stays in the rows:
-- - situacao: cancelled invoices ('C') count in the sell-out, the points of
--   sale, the customers and the sales force, not in the Mtrix sales;
-- - tem_parametros: the company has sales parameters, which every file but
--   the Mtrix sales asks for;
-- - sequencial_categoria_pedido and operacao: for a sale, its note's order
--   category; for a return, that of the order it refers to (null when that
--   order has none, which the Mtrix sales leave out).
select i.id_integracao_neogrid id_integracao_neogrid,
       'V' ramo,
       case when p.codigo_empresa is null then 0 else 1 end tem_parametros,
       i.codigo_empresa codigo_empresa,
       e.cgc cgc_empresa,
       f.cgc cgc_fornecedor,
       nf.id_nota_fiscal id_nota_fiscal,
       nf.situacao situacao,
       nf.serie serie,
       nf.numero_documento numero_documento,
       nf.data_emissao data_emissao,
       nf.cep_dest cep_dest,
       inf.numero_item numero_item,
       pro.codigo_produto codigo_produto,
       pro.sequencial_produto sequencial_produto,
       inf.quantidade quantidade,
       inf.total_item total_item,
       inf.cfop cfop,
       inf.unidade_medida unidade_medida,
       ns.codigo_cliente codigo_cliente,
       pd.data_faturamento data_faturamento,
       pd.codigo_representante codigo_representante,
       pd.id_equipe_venda id_equipe_venda,
       cp.sequencial_categoria_pedido sequencial_categoria_pedido,
       cp.operacao operacao
  from orbex_ven.integracao_neogrid i
  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
  left join orbex_ven.parametros p on p.codigo_empresa = i.codigo_empresa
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
   and nf.data_emissao >= :inicio_vendas and nf.data_emissao < add_days(:data_final, 1)
   and exists (select 1
                 from orbex_ven.produto_neogrid pn
                where pn.id_integracao_neogrid = i.id_integracao_neogrid
                  and pn.sequencial_produto = pro.sequencial_produto)
union all
select i.id_integracao_neogrid, 'D', case when p.codigo_empresa is null then 0 else 1 end, i.codigo_empresa,
       e.cgc, f.cgc, nf.id_nota_fiscal, nf.situacao, nf.serie, nf.numero_documento, nf.data_emissao, nf.cep_dest,
       inf.numero_item, pro.codigo_produto, pro.sequencial_produto, inf.quantidade, inf.total_item, inf.cfop,
       inf.unidade_medida, ne.codigo_cliente, pd.data_faturamento, pd.codigo_representante, pd.id_equipe_venda,
       cp.sequencial_categoria_pedido, cp.operacao
  from orbex_ven.integracao_neogrid i
  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
  left join orbex_ven.parametros p on p.codigo_empresa = i.codigo_empresa
  join orbex_nfe.nota_fiscal nf on nf.codigo_empresa = i.codigo_empresa
  join orbex_nfe.item_nota inf on inf.id_nota_fiscal = nf.id_nota_fiscal
  join orbex_ven.produto pro on pro.codigo_produto = inf.codigo_produto
  join orbex_mat.nota_entrada ne on ne.id_nota_fiscal = nf.id_nota_fiscal
  join orbex_mat.categoria_nota_entrada ct on ct.sequencial_categoria_entrada = ne.sequencial_categoria_entrada
  join orbex_ven.boletim_ocorrencia_dev bo on bo.sequencial_nota_entrada = ne.sequencial_nota_entrada
  join orbex_ven.pedido pd on pd.sequencial_pedido = bo.sequencial_pedido
  join orbex_fin.cliente c on c.codigo_cliente = ne.codigo_cliente
  join orbex_fin.representante r on r.codigo_representante = pd.codigo_representante
  left join orbex_ven.categoria_pedido cp on cp.sequencial_categoria_pedido = pd.sequencial_categoria_pedido
 where i.id_integracao_neogrid = :id_integracao_neogrid
   and nf.situacao = 'A'
   and nf.data_emissao >= :data_inicial and nf.data_emissao < add_days(:data_final, 1)
   and exists (select 1
                 from orbex_ven.produto_neogrid pn
                where pn.id_integracao_neogrid = i.id_integracao_neogrid
                  and pn.sequencial_produto = pro.sequencial_produto)
