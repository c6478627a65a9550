-- Sell-out: the period's items of the integration's products on the company's
-- outgoing invoices (sales, bonus, transfers; cancelled ones as type C) and on
-- its active return invoices (type DV), all with positive quantities.
-- A return linked to several bulletins or orders gives each item once, with
-- the greatest representative text.
select 'V' tipo_registro,
       orbex.so_numero(e.cgc) cnpj_empresa,
       orbex.so_numero(f.cgc) cnpj_fornecedor,
       nvl((select min(pean.codigo_ean)
              from orbex_ven.produto_ean pean
             where pean.sequencial_produto = pro.sequencial_produto
               and pean.codigo_empresa = e.codigo_empresa
               and pean.padrao in ('13', '14')), pro.codigo_produto) numero_cod_barras,
       null numero_lote,
       null validade_lote,
       inf.quantidade * 1000 quantidade_vendida,
       trunc(inf.total_item, 2) * 100 valor_total_item,
       'BRL' moeda,
       nf.numero_documento numero_documento,
       to_char(pd.data_faturamento, 'YYYYMMDD') data_faturamento,
       case when nf.situacao = 'C' then 'C'
            when cp.operacao = 'O' then 'T'
            else cp.operacao end tipo_transacao,
       trunc(inf.cfop) cfop,
       case when c.tipo_pessoa = 'F' then 1 else 2 end identificado_pdv,
       orbex.so_numero(c.cgc) cnpj_cliente,
       c.razao_social razao_social,
       nf.cep_dest cep_dest,
       null classificacao_pdv,
       substr(concat(concat(r.codigo_representante, '-'), r.razao_social), 1, 60) representante,
       null campo_livre1,
       null campo_iivre2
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
select 'V' tipo_registro,
       orbex.so_numero(e.cgc) cnpj_empresa,
       orbex.so_numero(f.cgc) cnpj_fornecedor,
       nvl((select min(pean.codigo_ean)
              from orbex_ven.produto_ean pean
             where pean.sequencial_produto = pro.sequencial_produto
               and pean.codigo_empresa = e.codigo_empresa
               and pean.padrao in ('13', '14')), pro.codigo_produto) numero_cod_barras,
       null numero_lote,
       null validade_lote,
       inf.quantidade * 1000 quantidade_vendida,
       trunc(inf.total_item, 2) * 100 valor_total_item,
       'BRL' moeda,
       nf.numero_documento numero_documento,
       to_char(nf.data_emissao, 'YYYYMMDD') data_faturamento,
       'DV' tipo_transacao,
       trunc(inf.cfop) cfop,
       case when c.tipo_pessoa = 'F' then 1 else 2 end identificado_pdv,
       orbex.so_numero(c.cgc) cnpj_cliente,
       c.razao_social razao_social,
       nf.cep_dest cep_dest,
       null classificacao_pdv,
       max(substr(concat(concat(r.codigo_representante, '-'), r.razao_social), 1, 60)) representante,
       null campo_livre1,
       null campo_iivre2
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
          nf.cep_dest, e.codigo_empresa
 -- Billing date, document, product; the other fields settle the rest, so
 -- equal data always gives the same file (nulls last, as Oracle sorts them).
 order by data_faturamento nulls last, numero_documento, numero_cod_barras, tipo_transacao, cfop,
          quantidade_vendida, valor_total_item, cnpj_cliente, razao_social nulls last, cep_dest nulls last,
          representante nulls last, identificado_pdv
