-- The module works through the application role orbex_user, as on Oracle:
-- the login an export or a console connects as is a member of it
-- (GRANT orbex_user TO <login>) and owns nothing. The period's lines are a
-- temporary table of the session: the login needs TEMPORARY on the database,
-- which PUBLIC has unless revoked.
GRANT USAGE ON SCHEMA orbex_ven TO orbex_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON orbex_ven.integracao_neogrid TO orbex_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON orbex_ven.produto_neogrid TO orbex_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON orbex_ven.integracao_neogrid_filiais TO orbex_user;
GRANT SELECT, INSERT ON orbex_ven.historico_neogrid TO orbex_user;
GRANT SELECT, INSERT ON orbex_ven.historico_neogrid_arquivo TO orbex_user;
GRANT SELECT, INSERT, UPDATE ON orbex_ven.publicacao_neogrid TO orbex_user;
-- nextval needs USAGE on PostgreSQL (SELECT on Oracle).
GRANT USAGE ON SEQUENCE orbex_ven.sq_integracao_neogrid TO orbex_user;
GRANT USAGE ON SEQUENCE orbex_ven.sq_produto_neogrid TO orbex_user;
GRANT USAGE ON SEQUENCE orbex_ven.sq_integracao_neogrid_filiais TO orbex_user;
GRANT USAGE ON SEQUENCE orbex_ven.sq_historico_neogrid TO orbex_user;
