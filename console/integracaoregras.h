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
// code), whether its ERP entity is inactive, and why the code cannot be used
// (empty when it can): no code, a code that is not a whole number, no
// supplier with it, or an inactive entity. A supplier without a numeric
// entity reference raises. Branch codes take the same check.
struct Fornecedor
{
    QVariant razaoSocial;
    bool inativo = false;
    QString recusa;
};
Fornecedor verificaFornecedor(TGlobal_Library &session, const QVariant &codigoFornecedor);
// Fills RAZAO_SOCIAL_FORNECEDOR of the integration row (also when the
// entity check then raises) and returns the check.
Fornecedor aplicaFornecedor(TGlobal_Library &session, Query &integracao);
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

// Another active integration, of any company, whose files in the same folder
// would have this (active) one's names: NeoGrid names begin with the company
// code padded to two digits and cut to two ("12" for 12 and 123), so two
// NeoGrid integrations collide when that prefix is equal; Mtrix names are the
// file's word, the tag and a stamp, so two Mtrix integrations collide when
// their tags are equal. Folders compare as paths: blanks around them and a
// closing separator do not count. Key 0 when none.
struct PastaEmUso
{
    qint64 id = 0;
    int empresa = 0;
    QString fornecedor;
};
PastaEmUso pastaEmUso(Connection &connection, qint64 idIntegracao, const QVariant &codigoEmpresa, const QString &layout,
                      const QString &pasta, const QString &sigla, bool ativa);
QString pastaEmUsoText(const QString &pasta, const PastaEmUso &outra);

// The folder check before a store, the run's own: empty text and a relative
// path are refused. The message, or empty when the folder may be stored.
QString pastaInvalida(const QString &pasta);
// The question before a missing folder is created.
QString pastaInexistenteText(const QString &pasta);
// The tag check before a store, the run's own: a layout whose names carry
// the tag (Mtrix) refuses one that is not a plain part of a file name. The
// message, or empty.
QString siglaInvalida(const QString &layout, const QString &sigla);

}   // namespace IntegracaoRegras
