-- The ERP's own grants to its application role, which a real ERP database
-- already has: its schemas and the tables the module reads. The roles are
-- cluster-wide, so another database may have made them first (even at the
-- same moment); the export's role, which a DBA makes, is made here too. The stored role verifier and the challenges stay out of reach:
-- only the SECURITY DEFINER functions read them.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'orbex_user') THEN
    CREATE ROLE orbex_user NOLOGIN;
  END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
  NULL;
END
$$;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'orbex_neogrid_export') THEN
    CREATE ROLE orbex_neogrid_export NOLOGIN;
  END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
  NULL;
END
$$;
GRANT USAGE ON SCHEMA orbex, orbex_fis, orbex_mat, orbex_ven, orbex_fin, orbex_nfe TO orbex_user;
GRANT SELECT ON ALL TABLES IN SCHEMA orbex_fis, orbex_mat, orbex_fin, orbex_nfe TO orbex_user;
GRANT SELECT ON orbex.config_orbex, orbex.usuario_restricao, orbex.usuario_empresa TO orbex_user;
GRANT SELECT ON orbex_ven.entidade, orbex_ven.produto, orbex_ven.produto_ean, orbex_ven.categoria_pedido,
  orbex_ven.pedido, orbex_ven.parametros, orbex_ven.boletim_ocorrencia_dev, orbex_ven.setor_entrega,
  orbex_ven.equipe_venda, orbex_ven.equipe_venda_membro TO orbex_user;
