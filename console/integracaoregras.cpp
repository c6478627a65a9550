/*
 * Checks and fills the rows of integrations, products and branches on behalf of the screens, and
 * builds the messages they show. A check hands its outcome back as data or text, where an empty
 * refusal means accepted, while text that is no number and failures of the database helpers travel
 * as exceptions. Supplier codes pass through number parsing, a name lookup and an entity lookup,
 * in that order. The folder collision check reduces paths and file names to comparable forms
 * before matching them. Nothing is kept between calls: the state lives in the queries and the
 * session passed in.
 */
#include "console/integracaoregras.h"
#include "console/consolesql.h"
#include "export/layouts.h"
#include "data/query.h"
#include "export/integrationrules.h"
#include "session/dbhelpers.h"
#include <QDir>
#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace IntegracaoRegras {

namespace {
// The system locale is tried first and the plain "C" form only when that fails. Where the comma is
// the decimal sign and the dot groups thousands, "12,5" gives 12.5 and "1.234" gives 1234, not
// 1.234. Empty text fails both readings and throws.
double asNumber(const QString &text)
{
    bool ok = false;
    double value = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um número válido").arg(text).toStdString());
    return value;
}

// Gives a folder a form that can be compared as text: "/srv/saida/ " and "/srv/x/../saida" both
// become "/srv/saida". Blank input stays empty, which callers read as no folder. The disk is not
// consulted, so a symbolic link and its target remain different keys.
QString pathKey(const QString &folder)
{
    const QString t = folder.trimmed();
    return t.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(t));
}
}

namespace {
QVariant razaoSocial(TGlobal_Library &session, const QVariant &codigoFornecedor)
{
    return BuscaValorCampo(session, QStringLiteral("ORBEX_MAT.FORNECEDOR"), QStringLiteral("Razao_social"),
                           QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigoFornecedor);
}

// Two lookups: the supplier row yields the entity's id, and the entity's state is then asked with
// it. An empty id does not count as inactive: asNumber throws on it.
bool entidadeInativa(TGlobal_Library &session, const QVariant &codigoFornecedor)
{
    const QVariant entidade =
        BuscaValorCampo(session, QStringLiteral("ORBEX_MAT.FORNECEDOR"), QStringLiteral("id_entidade"),
                        QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigoFornecedor);
    return EntidadeAtiva(session, asNumber(entidade.toString())) == 0;
}
}

// The checks run from cheap to costly and stop at the first refusal, so razaoSocial is still null
// when the code is blank or fractional. An inactive supplier comes back with both its name and a
// refusal; callers must therefore test recusa, not the name.
Fornecedor verificaFornecedor(TGlobal_Library &session, const QVariant &codigoFornecedor)
{
    Fornecedor out;
    if (codigoFornecedor.isNull() || codigoFornecedor.toString().trimmed().isEmpty()) {
        out.recusa = QStringLiteral("Atenção! Informe o Fornecedor.");
        return out;
    }
    // The key is an integer: a fraction would be stored as typed by a
    // backend without column types, and never meets a supplier.
    const double codigo = asNumber(codigoFornecedor.toString());
    // 12.5 truncates to 12 and is refused; "12,0" parses to 12 and passes.
    if (codigo != std::trunc(codigo)) {
        out.recusa = QStringLiteral("Atenção! O código de Fornecedor \"%1\" não é um número inteiro.")
                         .arg(QLocale::system().toString(codigo, 'g', QLocale::FloatingPointShortest));
        return out;
    }
    out.razaoSocial = razaoSocial(session, codigo);
    if (out.razaoSocial.toString().isEmpty()) {
        // Format 'f' without decimals writes 1234567 in full, where the default number format
        // would give 1.23457e+06.
        out.recusa =
            QStringLiteral("Atenção! Não há Fornecedor de código %1 no Sistema.").arg(QString::number(codigo, 'f', 0));
        return out;
    }
    // Asked only once the supplier is known to exist; for an unknown code the entity id would be
    // missing and the user would get a parsing error instead of the refusal above.
    out.inativo = entidadeInativa(session, codigo);
    if (out.inativo)
        out.recusa = fornecedorInativoText();
    return out;
}

Fornecedor aplicaFornecedor(TGlobal_Library &session, Query &integracao)
{
    Field &codigo = integracao.fieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    // The edit stores numbers only: typed text that is none was refused there.
    const QVariant chave = codigo.isNull() ? QVariant() : QVariant(codigo.asFloat());
    Field &nome = integracao.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
    // The name shows also when the entity check fails.
    try {
        Fornecedor f = verificaFornecedor(session, chave);
        // Set on a refusal too, so an unknown or cleared code does not leave the previous
        // supplier's name in the row.
        nome.setValue(f.razaoSocial);
        return f;
    } catch (...) {
        // The result was lost with the exception, so the name is looked up again before the error
        // goes on to the caller.
        nome.setValue(razaoSocial(session, chave));
        throw;
    }
}

QString fornecedorInativoText()
{
    return QStringLiteral(
        "Atenção! Esse Fornecedor encontra-se inativo no Sistema. Verificar o Cadastro de Entidades! ");
}

// Only fills fields; posting the row is left to the caller.
void novaIntegracao(TGlobal_Library &session, Query &integracao, int codigoEmpresa)
{
    // The key first: a missing sequence abandons the row before anything else is set.
    integracao.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID"))
        .setValue(ProximoSequencial(session, QStringLiteral("orbex_ven.sq_integracao_neogrid")));
    integracao.fieldByName(QStringLiteral("ATIVO")).setValue(1);
    integracao.fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).setValue(QString::fromLatin1(neogridLayout().code));
    integracao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
}

void novoProduto(TGlobal_Library &session, Query &produto, const QVariant &codigoEmpresa, qint64 idIntegracao)
{
    produto.fieldByName(QStringLiteral("ID_PRODUTO_NEOGRID"))
        .setValue(ProximoSequencial(session, QStringLiteral("orbex_ven.sq_produto_neogrid")));
    produto.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
    // The key travels as a double, which holds whole numbers exactly up to 2^53.
    produto.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).setValue(double(idIntegracao));
    produto.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).setValue(1);
}

void novaFilial(TGlobal_Library &session, Query &filial, qint64 idIntegracao)
{
    filial.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID_FILIAIS"))
        .setValue(ProximoSequencial(session, QStringLiteral("orbex_ven.SQ_INTEGRACAO_NEOGRID_FILIAIS")));
    filial.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).setValue(double(idIntegracao));
}

// Works on the row the query currently stands on, which must be the product meant.
void alternaProdutoAtivo(Query &produtos)
{
    produtos.edit();
    Field &ativa = produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA"));
    ativa.setValue(ativa.asInteger() == 1 ? 0 : 1);
    produtos.post();
}

// The query supplies candidates and the loop narrows them by folder, layout family and name part,
// stopping at the first that matches all three. Further collisions are not reported.
PastaEmUso pastaEmUso(Connection &connection, qint64 idIntegracao, const QVariant &codigoEmpresa, const QString &layout,
                      const QString &pasta, const QString &sigla, bool ativa)
{
    PastaEmUso out;
    const QString key = pathKey(pasta);
    // An empty key would otherwise equal that of any candidate row without a folder.
    if (!ativa || key.isEmpty())
        return out;
    const bool neogrid = isNeoGrid(layout);
    const ExportLayout &nomes = exportLayout(layout);
    const QString proprio = nomes.ownNamePart(qint64(codigoEmpresa.toDouble()), sigla);
    Query q(&connection);
    q.setSql(ConsoleSql::text(QStringLiteral("pastas_em_uso")));
    q.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(double(idIntegracao));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        if (pathKey(q.fieldByName(QStringLiteral("INTEGRACAO_NEOGRID_CAMINHO")).asString()) != key)
            continue;
        const bool outraNeogrid = isNeoGrid(q.fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString());
        if (outraNeogrid != neogrid)
            continue;   // NeoGrid and Mtrix names never meet
        // This integration's layout also builds the other row's name part, which is valid only
        // because the family test above has already passed.
        const bool mesmosNomes = nomes.ownNamePart(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asLargeInt(),
                                                   q.fieldByName(QStringLiteral("SIGLA_NOME_ARQUIVO")).asString())
            == proprio;
        if (!mesmosNomes)
            continue;
        out.id = q.fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asLargeInt();
        out.empresa = q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
        out.fornecedor = q.fieldByName(QStringLiteral("FORNECEDOR")).asString();
        break;
    }
    return out;
}

QString pastaEmUsoText(const QString &pasta, const PastaEmUso &outra)
{
    return QStringLiteral("Atenção! Na pasta \"%1\" os arquivos desta integração teriam os mesmos nomes que os da "
                          "integração %2 (empresa %3, %4), ativa: os arquivos de uma substituiriam os da outra. "
                          "Dê a cada integração a sua própria pasta.\r\rDeseja gravar assim mesmo?")
        .arg(pasta.trimmed())
        .arg(outra.id)
        .arg(outra.empresa)
        .arg(outra.fornecedor);
}

QString pastaInvalida(const QString &pasta)
{
    // There is no default case: a new FolderProblem value would fall through to the empty text,
    // meaning accepted, until it gets its own case.
    switch (IntegrationRules::folderProblem(pasta)) {
    case IntegrationRules::FolderProblem::Empty:
        return QStringLiteral("Atenção! Informe a pasta dos arquivos da integração (um caminho completo, como "
                              "/srv/neogrid/saida).");
    case IntegrationRules::FolderProblem::Relative:
        return QStringLiteral("Atenção! A pasta dos arquivos \"%1\" não é um caminho absoluto: informe o caminho "
                              "completo, a partir de \"/\" (como /srv/neogrid/saida).")
            .arg(pasta.trimmed());
    case IntegrationRules::FolderProblem::None: break;
    }
    return QString();
}

QString pastaInexistenteText(const QString &pasta)
{
    return QStringLiteral("A pasta \"%1\" não existe. Deseja criá-la?").arg(pasta);
}

QString siglaInvalida(const QString &layout, const QString &sigla)
{
    // The layout decides first: where names carry no tag, any text in the field is accepted
    // because it never reaches a file name.
    if (!IntegrationRules::layoutUsesTag(layout) || IntegrationRules::isPlainNamePart(sigla))
        return QString();
    return QStringLiteral("Atenção! A sigla de nome de arquivo \"%1\" não serve como parte de um nome de arquivo "
                          "(barras, \".\", \"..\" e caracteres de controle não são aceitos).")
        .arg(sigla);
}

}   // namespace IntegracaoRegras
