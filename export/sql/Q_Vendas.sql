-- Sell-out: the period's lines (Q_LinhasPeriodo) of a company with sales
-- parameters: sales, bonus and transfers (cancelled invoices as type C) and
-- returns (type DV), all with positive quantities. A return linked to several
-- bulletins or orders gives each item once, with the greatest representative
-- text.
select 'V' tipo_registro,
       (select orbex.so_numero(e.cgc)
          from orbex_ven.integracao_neogrid i
          join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
         where i.id_integracao_neogrid = :id_integracao_neogrid) cnpj_empresa,
       (select orbex.so_numero(f.cgc)
          from orbex_ven.integracao_neogrid i
          join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
         where i.id_integracao_neogrid = :id_integracao_neogrid) cnpj_fornecedor,
       nvl(ean.codigo_ean, l.codigo_produto) numero_cod_barras,
       null numero_lote,
       null validade_lote,
       l.quantidade * 1000 quantidade_vendida,
       trunc(l.total_item, 2) * 100 valor_total_item,
       'BRL' moeda,
       l.numero_documento numero_documento,
       to_char(l.data_faturamento, 'YYYYMMDD') data_faturamento,
       case when l.situacao = 'C' then 'C'
            when l.operacao = 'O' then 'T'
            else l.operacao end tipo_transacao,
       trunc(l.cfop) cfop,
       case when c.tipo_pessoa = 'F' then 1 else 2 end identificado_pdv,
       orbex.so_numero(c.cgc) cnpj_cliente,
       c.razao_social razao_social,
       l.cep_dest cep_dest,
       null classificacao_pdv,
       substr(concat(concat(r.codigo_representante, '-'), r.razao_social), 1, 60) representante,
       null campo_livre1,
       null campo_iivre2
  from linha_periodo_neogrid l
  join orbex_fin.cliente c on c.codigo_cliente = l.codigo_cliente
  join orbex_fin.representante r on r.codigo_representante = l.codigo_representante
  left join (select pean.sequencial_produto, pean.codigo_empresa, min(pean.codigo_ean) codigo_ean
               from orbex_ven.produto_ean pean
              where pean.padrao in ('13', '14')
              group by pean.sequencial_produto, pean.codigo_empresa) ean
         on ean.sequencial_produto = l.sequencial_produto and ean.codigo_empresa = l.codigo_empresa
 where l.id_integracao_neogrid = :id_integracao_neogrid
   and l.ramo = 'V'
   and l.tem_parametros = 1
   and l.data_emissao >= :data_inicial and l.data_emissao < add_days(:data_final, 1)
union all
select 'V' tipo_registro,
       (select orbex.so_numero(e.cgc)
          from orbex_ven.integracao_neogrid i
          join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
         where i.id_integracao_neogrid = :id_integracao_neogrid) cnpj_empresa,
       (select orbex.so_numero(f.cgc)
          from orbex_ven.integracao_neogrid i
          join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
         where i.id_integracao_neogrid = :id_integracao_neogrid) cnpj_fornecedor,
       nvl(ean.codigo_ean, l.codigo_produto) numero_cod_barras,
       null numero_lote,
       null validade_lote,
       l.quantidade * 1000 quantidade_vendida,
       trunc(l.total_item, 2) * 100 valor_total_item,
       'BRL' moeda,
       l.numero_documento numero_documento,
       to_char(l.data_emissao, 'YYYYMMDD') data_faturamento,
       'DV' tipo_transacao,
       trunc(l.cfop) cfop,
       case when c.tipo_pessoa = 'F' then 1 else 2 end identificado_pdv,
       orbex.so_numero(c.cgc) cnpj_cliente,
       c.razao_social razao_social,
       l.cep_dest cep_dest,
       null classificacao_pdv,
       max(substr(concat(concat(r.codigo_representante, '-'), r.razao_social), 1, 60)) representante,
       null campo_livre1,
       null campo_iivre2
  from linha_periodo_neogrid l
  join orbex_fin.cliente c on c.codigo_cliente = l.codigo_cliente
  join orbex_fin.representante r on r.codigo_representante = l.codigo_representante
  left join (select pean.sequencial_produto, pean.codigo_empresa, min(pean.codigo_ean) codigo_ean
               from orbex_ven.produto_ean pean
              where pean.padrao in ('13', '14')
              group by pean.sequencial_produto, pean.codigo_empresa) ean
         on ean.sequencial_produto = l.sequencial_produto and ean.codigo_empresa = l.codigo_empresa
 where l.id_integracao_neogrid = :id_integracao_neogrid
   and l.ramo = 'D'
   and l.tem_parametros = 1
   and l.data_emissao >= :data_inicial and l.data_emissao < add_days(:data_final, 1)
 group by l.cgc_empresa, l.cgc_fornecedor, l.codigo_produto, l.sequencial_produto, l.quantidade, l.total_item,
          l.numero_documento, l.data_emissao, l.cfop, c.tipo_pessoa, c.cgc, c.razao_social,
          l.cep_dest, l.codigo_empresa, ean.codigo_ean
 -- Billing date, document, product; the other fields settle the rest, so
 -- equal data always gives the same file (nulls last, as Oracle sorts them).
 order by data_faturamento nulls last, numero_documento, numero_cod_barras, tipo_transacao, cfop,
          quantidade_vendida, valor_total_item, cnpj_cliente, razao_social nulls last, cep_dest nulls last,
          representante nulls last, identificado_pdv
