#pragma once
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The export files as data: what each layout writes, in which order, and
// how. One generator (TF_IntegracaoNeoGridDataModule::generate) writes any
// file from its description, the data module makes its queries from the
// rows, and the manifest, the console's progress and its rules read the
// kinds, names and counts from here. Adding a file is its row here, its
// queries in export/sql and its expected file (the export tests check that
// each row has every piece).

// What a parameter of a query receives.
enum class BoundValue { Integration, PeriodStart, PeriodEnd };

struct Binding
{
    const char *param;
    BoundValue value;
};

// One query of a file (a name of export/sql) and what it binds.
struct QueryStep
{
    const char *query;
    std::vector<Binding> binds;
};

// How the records are written: ';'-delimited (NeoGrid) or fixed width (Mtrix).
enum class RecordForm { Delimited, Fixed };

// Which of the period's sales lines a file reads: none, those of the period,
// or the sale lines from three months before the period's end (the Mtrix
// sales force), never later than the period's start.
enum class SalesWindow { None, Period, ThreeMonthsBeforeEnd };

struct ExportFileLayout
{
    const char *kind;   // in the file's name: "CADPROD", "VENDAS"...
    RecordForm form;
    std::vector<QueryStep> header;
    QueryStep records;   // reads the period's lines when `sales` says so
    std::optional<QueryStep> trailer;
    SalesWindow sales = SalesWindow::None;
    bool onlyWithSummary = false;   // written only when the run asks for the summary
};

// What a file's name is made of, as the run's selection gives it: the
// company's code and the period's last day (yyyymmdd) for NeoGrid, the
// integration's tag and the server's clock (ddmmyyyyhhmiss and the seconds
// since midnight, five digits) for Mtrix.
struct FileNameParts
{
    qint64 company = 0;
    QString date;
    QString tag;
    QString clock;
};

struct ExportLayout
{
    const char *code;    // integracao_neogrid.layout_integracao as the console stores it
    const char *title;   // for people: "NeoGrid", "Mtrix v11"
    // Mtrix names carry the integration's tag and the server's clock: the tag
    // must be a plain part of a name, and taken names move to a later second.
    // NeoGrid names carry the company's code instead.
    bool namesCarryClock;
    std::vector<ExportFileLayout> files;

    const ExportFileLayout &file(const char *kind) const;
    // The file's name: NeoGrid "<company>_KVD_<kind>_<date>.txt", Mtrix
    // "<kind><tag><clock>.TXT".
    QString fileName(const ExportFileLayout &file, const FileNameParts &parts) const;
    // The part of every name that is the integration's own (NeoGrid the
    // company's prefix, Mtrix the tag): two integrations of this layout with
    // the same part write the same names into a shared folder.
    QString ownNamePart(qint64 company, const QString &tag) const;
    // How many files a run writes, with or without the summary.
    int fileCount(bool withSummary) const;
    // Matches the name of any file of this layout for the company or tag:
    // what a folder may hold of an integration's own.
    QRegularExpression namePattern(qint64 company, const QString &tag) const;
    // Every query the layout's files read, each once, in file order.
    QStringList queries() const;
};

const ExportLayout &neogridLayout();
const ExportLayout &mtrixLayout();
// Both, NeoGrid first.
const std::vector<const ExportLayout *> &exportLayouts();
// The layout an integration's code names: NeoGrid's code is NeoGrid, anything
// else (no code, another case) Mtrix.
const ExportLayout &exportLayout(const QString &code);
bool isNeoGrid(const QString &code);
// A name of either layout without its kind: the files of one set share it
// (NeoGrid: company and date; Mtrix: tag and clock). Another name is itself.
QString nameStamp(const QString &name);
// The company's part of a NeoGrid name: padded to two digits, a longer code
// cut to its first two.
QString neogridCompanyPrefix(qint64 company);
