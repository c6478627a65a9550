-- Stand-in of the host ERP's tables that the module reads, with the columns
-- its queries name plus a few that make the data readable. Every non-key
-- column is nullable so that a test can insert rows naming only what it needs.
-- Column types are placeholders, replaced per backend:
--   ${id} codes and ids, ${number} amounts and quantities, ${text} short text,
--   ${date} calendar date, ${datetime} date and time, ${clob} large text.

-- orbex: configuration and the session's user rights.
CREATE TABLE orbex.config_orbex (
  id_config ${id} PRIMARY KEY CHECK (id_config = 1),
  nome_sistema ${text},
  versao ${text}
);

-- Salted SHA-256 of the application role's password (hex of sha256(salt || password)).
CREATE TABLE orbex.role_password (
  role_name ${text} PRIMARY KEY,
  salt ${text},
  password_hash ${text}
);

-- 1 in a column forbids that kind of change to the user.
CREATE TABLE orbex.usuario_restricao (
  usuario ${text} PRIMARY KEY,
  no_insert ${id},
  no_update ${id},
  no_delete ${id}
);

-- Companies a user may work with; the user PUBLIC stands for every user.
CREATE TABLE orbex.usuario_empresa (
  usuario ${text},
  codigo_empresa ${id},
  PRIMARY KEY (usuario, codigo_empresa)
);

-- orbex_fis
CREATE TABLE orbex_fis.empresa (
  codigo_empresa ${id} PRIMARY KEY,
  id_entidade ${id},
  cgc ${text},
  razao_social ${text},
  nome_fantasia ${text},
  endereco ${text},
  numero ${text},
  bairro ${text},
  cidade ${text},
  uf ${text},
  cep ${text},
  utiliza_integracao_neogrid ${id}
);

-- orbex_mat
CREATE TABLE orbex_mat.fornecedor (
  codigo_fornecedor ${id} PRIMARY KEY,
  id_entidade ${id},
  cgc ${text},
  razao_social ${text},
  nome_fantasia ${text}
);

CREATE TABLE orbex_mat.familia (
  codigo_familia ${id} PRIMARY KEY,
  nome ${text}
);

CREATE TABLE orbex_mat.unidade_medida (
  codigo_unidade_medida ${text} PRIMARY KEY,
  descricao ${text}
);

-- situacao: 'A' active, 'B' blocked.
CREATE TABLE orbex_mat.material (
  codigo_material ${id} PRIMARY KEY,
  descricao ${text},
  codigo_familia ${id},
  codigo_unidade_medida ${text},
  situacao ${text},
  data_cadastro ${date},
  data_alteracao ${date}
);

CREATE TABLE orbex_mat.almoxarifado (
  codigo_almoxarifado ${id} PRIMARY KEY,
  codigo_empresa ${id},
  descricao ${text}
);

-- Dated stock balances read by orbex_mat.estoque_atual_almoxarifado.
CREATE TABLE orbex_mat.saldo_estoque (
  codigo_material ${id},
  codigo_almoxarifado ${id},
  data_saldo ${date},
  quantidade ${number},
  PRIMARY KEY (codigo_material, codigo_almoxarifado, data_saldo)
);

CREATE TABLE orbex_mat.categoria_nota_entrada (
  sequencial_categoria_entrada ${id} PRIMARY KEY,
  descricao ${text}
);

-- The outgoing side of an invoice of orbex_nfe.nota_fiscal.
CREATE TABLE orbex_mat.nota_saida (
  id_nota_fiscal ${id} PRIMARY KEY,
  codigo_empresa ${id},
  codigo_cliente ${id},
  sequencial_pedido ${id},
  sequencial_categoria_pedido ${id}
);

-- The incoming side of an invoice (returns, purchases).
CREATE TABLE orbex_mat.nota_entrada (
  sequencial_nota_entrada ${id} PRIMARY KEY,
  id_nota_fiscal ${id},
  codigo_empresa ${id},
  codigo_cliente ${id},
  sequencial_categoria_entrada ${id},
  data_entrada ${date}
);

-- orbex_ven
CREATE TABLE orbex_ven.entidade (
  id_entidade ${id} PRIMARY KEY,
  nome ${text},
  fone ${text},
  ativa ${id}
);

CREATE TABLE orbex_ven.produto (
  sequencial_produto ${id} PRIMARY KEY,
  codigo_produto ${text},
  descricao ${text},
  codigo_material ${id},
  codigo_unidade_medida ${text}
);

-- Bar codes per product and company; padrao '13' / '14' for EAN-13 / EAN-14.
CREATE TABLE orbex_ven.produto_ean (
  sequencial_produto ${id},
  codigo_empresa ${id},
  codigo_ean ${text},
  padrao ${text},
  PRIMARY KEY (sequencial_produto, codigo_empresa, codigo_ean)
);

-- operacao: 'V' sale, 'B' bonus, 'O' transfer; other codes are not sales.
CREATE TABLE orbex_ven.categoria_pedido (
  sequencial_categoria_pedido ${id} PRIMARY KEY,
  descricao ${text},
  operacao ${text}
);

CREATE TABLE orbex_ven.pedido (
  sequencial_pedido ${id} PRIMARY KEY,
  codigo_empresa ${id},
  codigo_cliente ${id},
  codigo_representante ${id},
  id_equipe_venda ${id},
  sequencial_categoria_pedido ${id},
  data_pedido ${date},
  data_faturamento ${date}
);

CREATE TABLE orbex_ven.parametros (
  codigo_empresa ${id} PRIMARY KEY,
  almoxarifado_padrao ${id}
);

-- Occurrence bulletin: ties a return (incoming invoice) to the order it refers to.
CREATE TABLE orbex_ven.boletim_ocorrencia_dev (
  sequencial_boletim ${id} PRIMARY KEY,
  sequencial_nota_entrada ${id},
  sequencial_pedido ${id},
  data_boletim ${date},
  motivo ${text}
);

CREATE TABLE orbex_ven.setor_entrega (
  id_setor_entrega ${id} PRIMARY KEY,
  descricao ${text}
);

CREATE TABLE orbex_ven.equipe_venda (
  id_equipe_venda ${id} PRIMARY KEY,
  descricao ${text}
);

CREATE TABLE orbex_ven.equipe_venda_membro (
  id_equipe_venda ${id},
  codigo_representante ${id},
  PRIMARY KEY (id_equipe_venda, codigo_representante)
);

-- orbex_fin
-- tipo_pessoa: 'F' person (CPF), 'J' company (CNPJ). nome_fantazia is the ERP's spelling.
CREATE TABLE orbex_fin.cliente (
  codigo_cliente ${id} PRIMARY KEY,
  id_entidade ${id},
  tipo_pessoa ${text},
  cgc ${text},
  razao_social ${text},
  nome_fantazia ${text},
  endereco ${text},
  numero ${text},
  bairro ${text},
  cidade ${text},
  uf ${text},
  cep ${text},
  contato ${text},
  data_cadastro ${date},
  id_setor_entrega ${id},
  sequencial_tipo_cliente ${id}
);

-- tipo_agente: 'G' manager, 'S' supervisor, 'V' seller.
CREATE TABLE orbex_fin.representante (
  codigo_representante ${id} PRIMARY KEY,
  razao_social ${text},
  tipo_agente ${text}
);

CREATE TABLE orbex_fin.tipo_cliente (
  sequencial_tipo_cliente ${id} PRIMARY KEY,
  codigo_tipo_cliente ${id},
  descricao ${text}
);

-- orbex_nfe: invoices of both directions. tipo_nota 'S' outgoing, 'E' incoming;
-- situacao 'A' active, 'C' cancelled.
CREATE TABLE orbex_nfe.nota_fiscal (
  id_nota_fiscal ${id} PRIMARY KEY,
  codigo_empresa ${id},
  tipo_nota ${text},
  serie ${text},
  numero_documento ${id},
  data_emissao ${date},
  situacao ${text},
  cep_dest ${text},
  valor_total ${number}
);

CREATE TABLE orbex_nfe.item_nota (
  id_nota_fiscal ${id},
  numero_item ${id},
  codigo_produto ${text},
  quantidade ${number},
  total_item ${number},
  cfop ${id},
  unidade_medida ${text},
  PRIMARY KEY (id_nota_fiscal, numero_item)
);

-- The access paths of the export queries (an ERP has these or better).
CREATE INDEX ix_produto_codigo ON orbex_ven.produto (codigo_produto);
CREATE INDEX ix_pedido_empresa ON orbex_ven.pedido (codigo_empresa, data_faturamento);
CREATE INDEX ix_boletim_nota_entrada ON orbex_ven.boletim_ocorrencia_dev (sequencial_nota_entrada);
CREATE INDEX ix_nota_entrada_nota ON orbex_mat.nota_entrada (id_nota_fiscal);
CREATE INDEX ix_nota_fiscal_emissao ON orbex_nfe.nota_fiscal (codigo_empresa, data_emissao);
CREATE INDEX ix_item_nota_produto ON orbex_nfe.item_nota (codigo_produto);
