-- The export role's reading of the ERP: the schemas and the tables the
-- export's queries and its session read, nothing it may change. Run by the
-- owner of the ERP's tables (they are the ERP's to grant), after the role
-- orbex_neogrid_export exists; re-runnable.
GRANT USAGE ON SCHEMA orbex, orbex_fis, orbex_mat, orbex_ven, orbex_fin, orbex_nfe TO orbex_neogrid_export;
GRANT SELECT ON orbex.config_orbex, orbex.usuario_restricao, orbex.usuario_empresa TO orbex_neogrid_export;
GRANT SELECT ON orbex_fis.empresa TO orbex_neogrid_export;
GRANT SELECT ON orbex_mat.fornecedor, orbex_mat.familia, orbex_mat.unidade_medida, orbex_mat.material,
  orbex_mat.saldo_estoque, orbex_mat.categoria_nota_entrada, orbex_mat.nota_saida, orbex_mat.nota_entrada
  TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.entidade, orbex_ven.produto, orbex_ven.produto_ean, orbex_ven.categoria_pedido,
  orbex_ven.pedido, orbex_ven.parametros, orbex_ven.boletim_ocorrencia_dev, orbex_ven.setor_entrega,
  orbex_ven.equipe_venda, orbex_ven.equipe_venda_membro TO orbex_neogrid_export;
GRANT SELECT ON orbex_fin.cliente, orbex_fin.representante, orbex_fin.tipo_cliente TO orbex_neogrid_export;
GRANT SELECT ON orbex_nfe.nota_fiscal, orbex_nfe.item_nota TO orbex_neogrid_export;
