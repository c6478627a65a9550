#pragma once
#include <QString>
#include <QVariant>

class Connection;
class Query;
class TGlobal_Library;

// The integration editor's rules, without widgets: what the screens do to the
// rows when a person acts. The screens call these and show the outcome. The
// rules that ask the database do so through the screen's session.
namespace IntegracaoRegras {

// The supplier check: the supplier's name (null when no supplier has the
// code, which is accepted without a message) and whether its ERP entity is
// inactive. A supplier without a numeric entity reference raises.
struct Fornecedor
{
    QVariant razaoSocial;
    bool inativo = false;
};
Fornecedor verificaFornecedor(TGlobal_Library &session, const QVariant &codigoFornecedor);
// Fills RAZAO_SOCIAL_FORNECEDOR of the integration row (also when the
// entity check then raises); true when the supplier may be used (unknown
// codes included).
bool aplicaFornecedor(TGlobal_Library &session, Query &integracao);
QString fornecedorInativoText();

// The values a new row starts with (run from each query's after-insert):
// an integration gets its key, active, NeoGrid and the company of the filter;
// a product its key, the company and integration, and is enabled; a branch
// its key and integration.
void novaIntegracao(TGlobal_Library &session, Query &integracao, int codigoEmpresa);
void novoProduto(TGlobal_Library &session, Query &produto, const QVariant &codigoEmpresa, qint64 idIntegracao);
void novaFilial(TGlobal_Library &session, Query &filial, qint64 idIntegracao);

// A product's "Ativo" switched: 1 becomes 0, anything else 1; posted at once.
void alternaProdutoAtivo(Query &produtos);

// Another active integration of the same company and layout that writes into
// the same folder as this (active) one: its key and supplier; key 0 when none.
// Folders compare as paths: blanks around them and a closing separator do not count.
struct PastaEmUso
{
    qint64 id = 0;
    QString fornecedor;
};
PastaEmUso pastaEmUso(Connection &connection, qint64 idIntegracao, const QVariant &codigoEmpresa,
                      const QString &layout, const QString &pasta, bool ativa);
QString pastaEmUsoText(const QString &pasta, const PastaEmUso &outra);

} // namespace IntegracaoRegras
