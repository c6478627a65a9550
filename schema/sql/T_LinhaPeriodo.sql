-- The shape of the integration's period lines (linha_periodo_neogrid): one
-- row per sale or return line as Q_LinhasPeriodo finds it, with the keys and
-- values the sales files read. Created from the ERP's own columns, so each
-- column has the type of the one it copies on every backend.
select i.id_integracao_neogrid id_integracao_neogrid,
       'V' ramo,
       0 tem_parametros,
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
  from orbex_ven.integracao_neogrid i, orbex_fis.empresa e, orbex_mat.fornecedor f, orbex_nfe.nota_fiscal nf,
       orbex_nfe.item_nota inf, orbex_ven.produto pro, orbex_mat.nota_saida ns, orbex_ven.pedido pd,
       orbex_ven.categoria_pedido cp
 where 1 = 0
