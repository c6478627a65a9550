-- Two roles work the module, each with what it needs: orbex_user, the ERP's
-- application role, for the console (it edits the integrations), and
-- orbex_neogrid_export for the scheduled export, which reads them and adds
-- history and manifest rows, nothing more. A login owns nothing and is a
-- member of one of them (GRANT orbex_neogrid_export TO <login>); both roles
-- must exist before this script runs. The period's lines are a temporary
-- table of the session: the login needs TEMPORARY on the database, which
-- PUBLIC has unless revoked. The Oracle-semantics functions
-- (compat_functions.sql) are executable by PUBLIC, PostgreSQL's default.
-- Re-runnable: a grant that is held already changes nothing.
GRANT USAGE ON SCHEMA orbex_ven TO orbex_user, orbex_neogrid_export;
GRANT SELECT, INSERT, UPDATE, DELETE ON orbex_ven.integracao_neogrid TO orbex_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON orbex_ven.produto_neogrid TO orbex_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON orbex_ven.integracao_neogrid_filiais TO orbex_user;
GRANT SELECT, INSERT ON orbex_ven.historico_neogrid TO orbex_user;
GRANT SELECT, INSERT ON orbex_ven.historico_neogrid_arquivo TO orbex_user;
GRANT SELECT, INSERT, UPDATE ON orbex_ven.publicacao_neogrid TO orbex_user;
GRANT SELECT ON orbex_ven.integracao_neogrid, orbex_ven.produto_neogrid TO orbex_neogrid_export;
GRANT SELECT, INSERT ON orbex_ven.historico_neogrid, orbex_ven.historico_neogrid_arquivo TO orbex_neogrid_export;
GRANT SELECT, INSERT, UPDATE ON orbex_ven.publicacao_neogrid TO orbex_neogrid_export;
-- nextval needs USAGE on PostgreSQL (SELECT on Oracle).
GRANT USAGE ON SEQUENCE orbex_ven.sq_integracao_neogrid TO orbex_user;
GRANT USAGE ON SEQUENCE orbex_ven.sq_produto_neogrid TO orbex_user;
GRANT USAGE ON SEQUENCE orbex_ven.sq_integracao_neogrid_filiais TO orbex_user;
GRANT USAGE ON SEQUENCE orbex_ven.sq_historico_neogrid TO orbex_user, orbex_neogrid_export;
