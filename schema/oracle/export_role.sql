-- The export role's reading of the ERP: the tables the export's queries and
-- its session read, nothing it may change. Run by the owner of the ERP's
-- tables (they are the ERP's to grant) after CREATE ROLE orbex_neogrid_export;
-- re-runnable.
GRANT SELECT ON orbex.config_orbex TO orbex_neogrid_export;
GRANT SELECT ON orbex.usuario_restricao TO orbex_neogrid_export;
GRANT SELECT ON orbex.usuario_empresa TO orbex_neogrid_export;
GRANT SELECT ON orbex_fis.empresa TO orbex_neogrid_export;
GRANT SELECT ON orbex_mat.fornecedor TO orbex_neogrid_export;
GRANT SELECT ON orbex_mat.familia TO orbex_neogrid_export;
GRANT SELECT ON orbex_mat.unidade_medida TO orbex_neogrid_export;
GRANT SELECT ON orbex_mat.material TO orbex_neogrid_export;
GRANT SELECT ON orbex_mat.saldo_estoque TO orbex_neogrid_export;
GRANT SELECT ON orbex_mat.categoria_nota_entrada TO orbex_neogrid_export;
GRANT SELECT ON orbex_mat.nota_saida TO orbex_neogrid_export;
GRANT SELECT ON orbex_mat.nota_entrada TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.entidade TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.produto TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.produto_ean TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.categoria_pedido TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.pedido TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.parametros TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.boletim_ocorrencia_dev TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.setor_entrega TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.equipe_venda TO orbex_neogrid_export;
GRANT SELECT ON orbex_ven.equipe_venda_membro TO orbex_neogrid_export;
GRANT SELECT ON orbex_fin.cliente TO orbex_neogrid_export;
GRANT SELECT ON orbex_fin.representante TO orbex_neogrid_export;
GRANT SELECT ON orbex_fin.tipo_cliente TO orbex_neogrid_export;
GRANT SELECT ON orbex_nfe.nota_fiscal TO orbex_neogrid_export;
GRANT SELECT ON orbex_nfe.item_nota TO orbex_neogrid_export;
GRANT EXECUTE ON orbex_mat.estoque_atual_almoxarifado TO orbex_neogrid_export;
