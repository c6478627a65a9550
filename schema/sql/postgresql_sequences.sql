-- Key sequences of the module's tables.
CREATE SEQUENCE orbex_ven.sq_integracao_neogrid;
CREATE SEQUENCE orbex_ven.sq_produto_neogrid;
CREATE SEQUENCE orbex_ven.sq_integracao_neogrid_filiais;
CREATE SEQUENCE orbex_ven.sq_historico_neogrid;
