-- SQLite has no sequences: one row per sequence, drawn atomically with
--   UPDATE <schema>.orbex_sequences SET last_value = last_value + 1
--    WHERE sequence_name = ? RETURNING last_value
-- A drawn value is never handed out again (outside a rolled-back transaction).
-- sequence_name is the lower-case name without its schema.
CREATE TABLE orbex_ven.orbex_sequences (
  sequence_name TEXT PRIMARY KEY,
  last_value INTEGER NOT NULL
);

INSERT INTO orbex_ven.orbex_sequences (sequence_name, last_value) VALUES ('sq_integracao_neogrid', 0);
INSERT INTO orbex_ven.orbex_sequences (sequence_name, last_value) VALUES ('sq_produto_neogrid', 0);
INSERT INTO orbex_ven.orbex_sequences (sequence_name, last_value) VALUES ('sq_integracao_neogrid_filiais', 0);
INSERT INTO orbex_ven.orbex_sequences (sequence_name, last_value) VALUES ('sq_historico_neogrid', 0);
