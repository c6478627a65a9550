-- The module's tables and key sequences on the ERP's Oracle database.
-- Run once by a DBA as the owner of schema ORBEX_VEN (or with CREATE ANY
-- privileges); the module itself never creates or alters them.

CREATE TABLE orbex_ven.integracao_neogrid (
  id_integracao_neogrid       NUMBER(10)     NOT NULL,
  codigo_empresa              NUMBER(6),
  codigo_fornecedor           NUMBER(10),
  integracao_neogrid_caminho  VARCHAR2(500),
  layout_integracao           VARCHAR2(10),
  sigla_nome_arquivo          VARCHAR2(50),
  ativo                       NUMBER(1)      DEFAULT 1,
  CONSTRAINT pk_integracao_neogrid PRIMARY KEY (id_integracao_neogrid)
);

CREATE TABLE orbex_ven.produto_neogrid (
  id_produto_neogrid          NUMBER(10)     NOT NULL,
  codigo_empresa              NUMBER(6),
  id_integracao_neogrid       NUMBER(10),
  sequencial_produto          NUMBER(10),
  integracao_ativa            NUMBER(1)      DEFAULT 1,
  CONSTRAINT pk_produto_neogrid PRIMARY KEY (id_produto_neogrid),
  CONSTRAINT fk_produto_neogrid_integracao FOREIGN KEY (id_integracao_neogrid)
    REFERENCES orbex_ven.integracao_neogrid (id_integracao_neogrid)
);

CREATE TABLE orbex_ven.integracao_neogrid_filiais (
  id_integracao_neogrid_filiais NUMBER(10)   NOT NULL,
  id_integracao_neogrid       NUMBER(10),
  codigo_fornecedor           NUMBER(10),
  CONSTRAINT pk_integracao_neogrid_filiais PRIMARY KEY (id_integracao_neogrid_filiais),
  CONSTRAINT fk_integracao_filiais_integr FOREIGN KEY (id_integracao_neogrid)
    REFERENCES orbex_ven.integracao_neogrid (id_integracao_neogrid)
);

CREATE TABLE orbex_ven.historico_neogrid (
  id_historico_neogrid        NUMBER(10)     NOT NULL,
  id_integracao_neogrid       NUMBER(10),
  codigo_empresa              NUMBER(6),
  data_integracao             DATE,
  data_inicial                DATE,
  data_final                  DATE,
  automatico                  NUMBER(1)      DEFAULT 0,
  caminho_arquivos            VARCHAR2(500),
  mensagem_integracao         CLOB,
  CONSTRAINT pk_historico_neogrid PRIMARY KEY (id_historico_neogrid),
  CONSTRAINT fk_historico_neogrid_integr FOREIGN KEY (id_integracao_neogrid)
    REFERENCES orbex_ven.integracao_neogrid (id_integracao_neogrid)
);

-- One row per file a run published: the proof of the set a receiver got.
CREATE TABLE orbex_ven.historico_neogrid_arquivo (
  id_historico_neogrid        NUMBER(10)     NOT NULL,
  ordem                       NUMBER(3)      NOT NULL,
  nome_arquivo                VARCHAR2(255)  NOT NULL,
  tamanho_bytes               NUMBER(18)     NOT NULL,
  quantidade_linhas           NUMBER(12)     NOT NULL,
  sha256                      CHAR(64)       NOT NULL,
  CONSTRAINT pk_historico_neogrid_arquivo PRIMARY KEY (id_historico_neogrid, ordem),
  CONSTRAINT fk_historico_neogrid_arquivo FOREIGN KEY (id_historico_neogrid)
    REFERENCES orbex_ven.historico_neogrid (id_historico_neogrid)
);

-- The integration's period lines: the export writes them once per
-- integration (only the session's own rows, kept until it deletes them) and
-- its sales files read them. The same shape as the module's T_LinhaPeriodo,
-- taken from the ERP's own columns.
CREATE GLOBAL TEMPORARY TABLE orbex_ven.linha_periodo_neogrid ON COMMIT PRESERVE ROWS AS
select i.id_integracao_neogrid id_integracao_neogrid,
       'V' ramo,
       0 tem_parametros,
       i.codigo_empresa codigo_empresa,
       e.cgc cgc_empresa,
       f.cgc cgc_fornecedor,
       nf.id_nota_fiscal id_nota_fiscal,
       nf.situacao situacao,
       nf.serie serie,
       nf.numero_documento numero_documento,
       nf.data_emissao data_emissao,
       nf.cep_dest cep_dest,
       inf.numero_item numero_item,
       pro.codigo_produto codigo_produto,
       pro.sequencial_produto sequencial_produto,
       inf.quantidade quantidade,
       inf.total_item total_item,
       inf.cfop cfop,
       inf.unidade_medida unidade_medida,
       ns.codigo_cliente codigo_cliente,
       pd.data_faturamento data_faturamento,
       pd.codigo_representante codigo_representante,
       pd.id_equipe_venda id_equipe_venda,
       cp.sequencial_categoria_pedido sequencial_categoria_pedido,
       cp.operacao operacao
  from orbex_ven.integracao_neogrid i, orbex_fis.empresa e, orbex_mat.fornecedor f, orbex_nfe.nota_fiscal nf,
       orbex_nfe.item_nota inf, orbex_ven.produto pro, orbex_mat.nota_saida ns, orbex_ven.pedido pd,
       orbex_ven.categoria_pedido cp
 where 1 = 0;

-- The sales queries test each invoice item's product against the integration.
CREATE INDEX orbex_ven.ix_produto_neogrid_integracao ON orbex_ven.produto_neogrid (id_integracao_neogrid, sequencial_produto);
CREATE INDEX orbex_ven.ix_integracao_filiais_integr ON orbex_ven.integracao_neogrid_filiais (id_integracao_neogrid);
CREATE INDEX orbex_ven.ix_historico_neogrid_integr ON orbex_ven.historico_neogrid (id_integracao_neogrid);
CREATE INDEX orbex_ven.ix_historico_arquivo_nome ON orbex_ven.historico_neogrid_arquivo (nome_arquivo);

-- NOCACHE keeps gaps small; gaps are allowed, reuse never happens.
CREATE SEQUENCE orbex_ven.sq_integracao_neogrid START WITH 1 INCREMENT BY 1 NOCACHE;
CREATE SEQUENCE orbex_ven.sq_produto_neogrid START WITH 1 INCREMENT BY 1 NOCACHE;
CREATE SEQUENCE orbex_ven.sq_integracao_neogrid_filiais START WITH 1 INCREMENT BY 1 NOCACHE;
CREATE SEQUENCE orbex_ven.sq_historico_neogrid START WITH 1 INCREMENT BY 1 NOCACHE;

-- The module works through the application role.
GRANT SELECT, INSERT, UPDATE, DELETE ON orbex_ven.integracao_neogrid TO orbex_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON orbex_ven.produto_neogrid TO orbex_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON orbex_ven.integracao_neogrid_filiais TO orbex_user;
GRANT SELECT, INSERT ON orbex_ven.historico_neogrid TO orbex_user;
GRANT SELECT, INSERT ON orbex_ven.historico_neogrid_arquivo TO orbex_user;
GRANT SELECT, INSERT, DELETE ON orbex_ven.linha_periodo_neogrid TO orbex_user;
CREATE OR REPLACE PUBLIC SYNONYM linha_periodo_neogrid FOR orbex_ven.linha_periodo_neogrid;
GRANT SELECT ON orbex_ven.sq_integracao_neogrid TO orbex_user;
GRANT SELECT ON orbex_ven.sq_produto_neogrid TO orbex_user;
GRANT SELECT ON orbex_ven.sq_integracao_neogrid_filiais TO orbex_user;
GRANT SELECT ON orbex_ven.sq_historico_neogrid TO orbex_user;
