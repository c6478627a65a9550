#pragma once
#include <QString>
#include <optional>
#include <vector>

// The export files as data: what each layout writes, in which order, and
// how. One generator (TF_IntegracaoNeoGridDataModule::generate) writes any
// file from its description; adding a file is adding a row here.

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
    const char *kind;         // for messages and tests: "CADPROD", "VENDAS"...
    const char *nameColumn;   // the selection's column with the file's name
    RecordForm form;
    std::vector<QueryStep> header;
    QueryStep records;   // reads the period's lines when `sales` says so
    std::optional<QueryStep> trailer;
    SalesWindow sales = SalesWindow::None;
    bool onlyWithSummary = false;   // written only when the run asks for the summary
};

struct ExportLayout
{
    const char *code;   // integracao_neogrid.layout_integracao
    // Mtrix names carry the integration's tag and the server's clock: the tag
    // must be a plain part of a name, and taken names move to a later second.
    bool namesCarryClock;
    std::vector<ExportFileLayout> files;

    const ExportFileLayout &file(const char *kind) const;
};

const ExportLayout &neogridLayout();
const ExportLayout &mtrixLayout();
// The layout an integration's code names: "N" is NeoGrid, anything else Mtrix.
const ExportLayout &exportLayout(const QString &code);
