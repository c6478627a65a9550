-- The scan floor: what reading the period's sales costs the database itself.
-- One join of the exported company's invoice items in the period with their
-- invoice, sale note, order and customer, nothing else; the export reads these
-- rows about six times over.
select nf.numero_documento,
       nf.data_emissao,
       nf.situacao,
       nf.cep_dest,
       inf.codigo_produto,
       inf.quantidade,
       inf.total_item,
       inf.cfop,
       ns.sequencial_categoria_pedido,
       pd.data_faturamento,
       pd.codigo_representante,
       c.cgc,
       c.razao_social
  from orbex_nfe.nota_fiscal nf
  join orbex_nfe.item_nota inf on inf.id_nota_fiscal = nf.id_nota_fiscal
  join orbex_mat.nota_saida ns on ns.id_nota_fiscal = nf.id_nota_fiscal
  join orbex_ven.pedido pd on pd.sequencial_pedido = ns.sequencial_pedido
  join orbex_fin.cliente c on c.codigo_cliente = ns.codigo_cliente
 where nf.codigo_empresa = :codigo_empresa
   and nf.data_emissao >= :data_inicial and nf.data_emissao < add_days(:data_final, 1)
