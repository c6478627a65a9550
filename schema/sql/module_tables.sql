-- The module's own tables (see oracle/module_tables.sql for the production DDL).
-- Type placeholders as in host_tables.sql.

CREATE TABLE orbex_ven.integracao_neogrid (
  id_integracao_neogrid ${id} PRIMARY KEY,
  codigo_empresa ${id},
  codigo_fornecedor ${id},
  integracao_neogrid_caminho ${text},
  layout_integracao ${text},
  sigla_nome_arquivo ${text},
  ativo ${id}
);

CREATE TABLE orbex_ven.produto_neogrid (
  id_produto_neogrid ${id} PRIMARY KEY,
  codigo_empresa ${id},
  id_integracao_neogrid ${id},
  sequencial_produto ${id},
  integracao_ativa ${id}
);

CREATE TABLE orbex_ven.integracao_neogrid_filiais (
  id_integracao_neogrid_filiais ${id} PRIMARY KEY,
  id_integracao_neogrid ${id},
  codigo_fornecedor ${id}
);

CREATE TABLE orbex_ven.historico_neogrid (
  id_historico_neogrid ${id} PRIMARY KEY,
  id_integracao_neogrid ${id},
  codigo_empresa ${id},
  data_integracao ${datetime},
  data_inicial ${date},
  data_final ${date},
  automatico ${id},
  caminho_arquivos ${text},
  mensagem_integracao ${clob}
);

-- One row per file a run published: the proof of the set a receiver got.
CREATE TABLE orbex_ven.historico_neogrid_arquivo (
  id_historico_neogrid ${id} NOT NULL,
  ordem ${id} NOT NULL,
  nome_arquivo ${text} NOT NULL,
  tamanho_bytes ${id} NOT NULL,
  quantidade_linhas ${id} NOT NULL,
  sha256 ${text} NOT NULL,
  PRIMARY KEY (id_historico_neogrid, ordem)
);

-- The journal of each published set (one row per history row that published
-- one): stored as 'PUBLICANDO' with the history row and manifest before the
-- first rename, then 'PUBLICADO' after the last; 'CONCLUIDO' or 'DESFEITO'
-- when a later run finished or undid a set left half published. The folder
-- is its identity ("device:inode") with the resolved path for people;
-- pasta_preparo is the staging directory's name inside it;
-- periodo_encerrado is 1 when the period's last day had ended at the export.
CREATE TABLE orbex_ven.publicacao_neogrid (
  id_historico_neogrid ${id} PRIMARY KEY,
  situacao ${text} NOT NULL,
  identidade_pasta ${text} NOT NULL,
  pasta_resolvida ${text},
  pasta_preparo ${text},
  periodo_encerrado ${id} NOT NULL,
  data_situacao ${datetime},
  observacao ${text}
);

-- The sales queries test each invoice item's product against the integration.
CREATE INDEX ix_produto_neogrid_integracao ON orbex_ven.produto_neogrid (id_integracao_neogrid, sequencial_produto);
CREATE INDEX ix_integracao_filiais_integracao ON orbex_ven.integracao_neogrid_filiais (id_integracao_neogrid);
CREATE INDEX ix_historico_neogrid_integracao ON orbex_ven.historico_neogrid (id_integracao_neogrid);
-- Who last published a file name: checked before every integration publishes.
CREATE INDEX ix_historico_arquivo_nome ON orbex_ven.historico_neogrid_arquivo (nome_arquivo);
-- The sets left half published in a folder: looked up before every integration publishes.
CREATE INDEX ix_publicacao_situacao ON orbex_ven.publicacao_neogrid (situacao, identidade_pasta);
