/*
 * Holds the two layouts as tables and derives from them the file names, the patterns that
 * recognise those names, the file counts and the list of queries. Each choice between the two
 * naming schemes hangs on namesCarryClock. fileName, namePattern and nameStamp describe the same
 * names, so a change to one form has to be made in all three. The tables are built on first use
 * and then shared by reference.
 */
#include "export/layouts.h"
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {
// Any kind of the layout's files, as an alternation of a pattern.
QString anyKind(const ExportLayout &layout)
{
    // SELLOUT stands before SELLOUTALL, yet namePattern tells them apart: the "_" that must follow
    // fails on "A", and the match moves on to the longer kind. Kinds go in unescaped, so they must
    // hold no pattern characters.
    QStringList kinds;
    for (const ExportFileLayout &f : layout.files)
        kinds << QString::fromLatin1(f.kind);
    return kinds.join(u'|');
}

const Binding kKey{"id_integracao_neogrid", BoundValue::Integration};
const Binding kStart{"data_inicial", BoundValue::PeriodStart};
const Binding kEnd{"data_final", BoundValue::PeriodEnd};
// These vectors are filled during static initialisation and copied into the layouts on first call,
// so a static initialiser in another file must not ask for a layout: it may run earlier.
const std::vector<Binding> kKeyOnly{kKey};
const std::vector<Binding> kKeyAndPeriod{kKey, kStart, kEnd};

const QueryStep kNeoGridHeader{"Q_Cabecalho", kKeyOnly};
const QueryStep kNeoGridPeriodHeader{"Q_CabecalhoMovimento", kKeyAndPeriod};
const QueryStep kNeoGridTrailer{"Q_Fim", {}};
}

const ExportFileLayout &ExportLayout::file(const char *kind) const
{
    // Compared as text, since equal kinds may sit at different addresses. An unknown kind is a
    // programming error and throws.
    for (const ExportFileLayout &f : files)
        if (std::strcmp(f.kind, kind) == 0)
            return f;
    throw std::logic_error(std::string("no export file ") + kind);
}

const ExportLayout &neogridLayout()
{
    // A row that stops early takes the defaults: no sales window, and written with or without the
    // summary. SELLOUTALL alone sets the last flag, so fileCount gives 5 without the summary and 6
    // with it.
    static const ExportLayout layout{
        "N",
        "NeoGrid",
        false,
        {
            {"CADPROD", RecordForm::Delimited, {kNeoGridHeader}, {"Q_Produto", kKeyOnly}, kNeoGridTrailer},
            {"CADSITE", RecordForm::Delimited, {kNeoGridHeader}, {"Q_CDS", kKeyOnly}, kNeoGridTrailer},
            {"POSESTQ",
             RecordForm::Delimited,
             {kNeoGridPeriodHeader},
             {"Q_PosicaoEstoque", {kKey, kStart}},
             kNeoGridTrailer},
            {"SELLOUT",
             RecordForm::Delimited,
             {kNeoGridPeriodHeader},
             {"Q_Vendas", kKeyAndPeriod},
             kNeoGridTrailer,
             SalesWindow::Period},
            {"PDVS",
             RecordForm::Delimited,
             {kNeoGridHeader},
             {"Q_Clientes", kKeyAndPeriod},
             kNeoGridTrailer,
             SalesWindow::Period},
            {"SELLOUTALL",
             RecordForm::Delimited,
             {},
             {"Q_ResumoVendas", kKeyAndPeriod},
             std::nullopt,
             SalesWindow::Period,
             true},
        }};
    return layout;
}

const ExportLayout &mtrixLayout()
{
    // The stock header's parameter has its own name, DATA_ESTOQUE, but receives the period's
    // start, as data_inicial does in that file's records.
    static const ExportLayout layout{
        "Mv11",
        "Mtrix v11",
        true,
        {
            {"VENDAS",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoVenda", kKeyOnly}},
             {"Q_MTrixv11MovimentoVenda", kKeyAndPeriod},
             std::nullopt,
             SalesWindow::ThreeMonthsBeforeEnd},
            {"ESTOQUE",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoEstoque", {kKey, {"DATA_ESTOQUE", BoundValue::PeriodStart}}}},
             {"Q_MTrixv11MovimentoEstoque", {kKey, kStart}},
             std::nullopt},
            {"CLIENTES",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoClientes", kKeyOnly}},
             {"Q_MTrixv11MovimentoClientes", kKeyAndPeriod},
             std::nullopt,
             SalesWindow::ThreeMonthsBeforeEnd},
            {"FORCAVENDAS",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoForcaVendas", kKeyOnly}},
             {"Q_MTrixv11MovimentoForcaVendas", {kKey, kEnd}},
             std::nullopt,
             SalesWindow::ThreeMonthsBeforeEnd},
            {"PRODUTOS",
             RecordForm::Fixed,
             {{"Q_MTrixv11CabecalhoProduto", {kKey, kStart}}, {"Q_MTrixv11IdentificacaoProduto", kKeyOnly}},
             {"Q_MTrixv11MovimentoProduto", kKeyOnly},
             std::nullopt},
        }};
    return layout;
}

const std::vector<const ExportLayout *> &exportLayouts()
{
    // The order matters to nameStamp, which tries the forms in this order and takes the first that
    // matches.
    static const std::vector<const ExportLayout *> layouts{&neogridLayout(), &mtrixLayout()};
    return layouts;
}

bool isNeoGrid(const QString &code)
{
    return code == QLatin1String(neogridLayout().code);
}

const ExportLayout &exportLayout(const QString &code)
{
    return isNeoGrid(code) ? neogridLayout() : mtrixLayout();
}

QString neogridCompanyPrefix(qint64 company)
{
    // As lpad(code, 2, '0') always wrote it: companies 12 and 123 share "12_".
    return QString::number(company).rightJustified(2, u'0', true);
}

QString ExportLayout::ownNamePart(qint64 company, const QString &tag) const
{
    return namesCarryClock ? tag : neogridCompanyPrefix(company);
}

QString ExportLayout::fileName(const ExportFileLayout &file, const FileNameParts &parts) const
{
    // Company 7, SELLOUT and 20240131 give "07_KVD_SELLOUT_20240131.txt"; tag ABC and VENDAS give
    // "VENDASABC", the clock and ".TXT".
    const QString kind = QString::fromLatin1(file.kind);
    const QString own = ownNamePart(parts.company, parts.tag);
    if (namesCarryClock)
        return kind + own + parts.clock + QStringLiteral(".TXT");
    return own + QStringLiteral("_KVD_") + kind + u'_' + parts.date + QStringLiteral(".txt");
}

int ExportLayout::fileCount(bool withSummary) const
{
    int n = 0;
    for (const ExportFileLayout &f : files)
        n += withSummary || !f.onlyWithSummary ? 1 : 0;
    return n;
}

QRegularExpression ExportLayout::namePattern(qint64 company, const QString &tag) const
{
    // The tag is escaped because it may hold pattern characters. Both places are filled by one arg
    // call, so a "%2" inside the tag is not taken for a place marker.
    const QString any = anyKind(*this);
    // fileName's forms, with any kind and any date or clock.
    const QString own = QRegularExpression::escape(ownNamePart(company, tag));
    if (!namesCarryClock)
        return QRegularExpression(QStringLiteral("^%1_KVD_(%2)_\\d{8}\\.txt$").arg(own, any));
    // 19 digits are the clock's 14 of date and time plus 5 of seconds since midnight.
    return QRegularExpression(QStringLiteral("^(%1)%2\\d{19}\\.TXT$").arg(any, own));
}

QString nameStamp(const QString &name)
{
    // fileName's forms with the kind taken out, one expression per layout.
    static const std::vector<std::pair<bool, QRegularExpression>> forms = [] {
        std::vector<std::pair<bool, QRegularExpression>> f;
        for (const ExportLayout *layout : exportLayouts()) {
            const QString any = anyKind(*layout);
            // "07_KVD_SELLOUT_20240131.txt" becomes "07_KVD__20240131.txt", the same stamp as
            // SELLOUTALL of that day. The Mtrix form accepts any text after the kind, so no Mtrix
            // kind may be the beginning of another.
            f.emplace_back(layout->namesCarryClock,
                           QRegularExpression(layout->namesCarryClock
                                                  ? QStringLiteral("^(?:%1)(.*)$").arg(any)
                                                  : QStringLiteral("^(.*_KVD_)(?:%1)(_\\d{8}\\.txt)$").arg(any)));
        }
        return f;
    }();
    for (const auto &[clock, form] : forms)
        if (const QRegularExpressionMatch m = form.match(name); m.hasMatch())
            return clock ? m.captured(1) : m.captured(1) + m.captured(2);
    return name;
}

QStringList ExportLayout::queries() const
{
    QStringList names;
    for (const ExportFileLayout &f : files) {
        for (const QueryStep &s : f.header)
            names << QString::fromLatin1(s.query);
        names << QString::fromLatin1(f.records.query);
        if (f.trailer)
            names << QString::fromLatin1(f.trailer->query);
    }
    // The first occurrence stays, so a header or trailer query shared by several files keeps the
    // place of the first file that uses it.
    names.removeDuplicates();
    return names;
}
