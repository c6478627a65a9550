// Renders the base screens and the lookup dialog over an ERP database into PNG
// files, offscreen: what scripts/screenshots.sh runs to let people look at them.
#include "framework/dbedit.h"
#include "framework/detailgridxe.h"
#include "framework/entrygridxe.h"
#include "framework/errordisplay.h"
#include "framework/grids.h"
#include "framework/pesquisaglobalxe.h"
#include "framework/single_formxe.h"
#include "schema/sqlite_host_functions.h"
#include "session/global_library.h"
#include "controls.h"
#include "screenshot.h"
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using screenshot::save;

// The column names are shared by the captions of SampleList and the fields of SampleDetail, so a
// renamed alias must change there too. The inner join leaves out an integration without a
// supplier; the order keeps the pictures the same from run to run.
const char kIntegrations[] =
    "select i.id_integracao_neogrid, i.codigo_empresa, i.codigo_fornecedor, f.razao_social razao_social_fornecedor,\n"
    "       i.layout_integracao, i.sigla_nome_arquivo, i.ativo, i.integracao_neogrid_caminho\n"
    "  from orbex_ven.integracao_neogrid i\n"
    "  join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor\n"
    " order by i.id_integracao_neogrid";

// A list screen as the console builds one: a company choice over qryEmpresa
// and a grid over MainTable.
class SampleList : public TCF_EntryGridXE
{
public:
    // Only builds the layout and the bindings. The queries are opened in FormCreate.
    explicit SampleList(Connection &connection) : TCF_EntryGridXE(connection)
    {
        setWindowTitle(QStringLiteral("Integrações NeoGrid/Unilever"));
        auto *layout = new QVBoxLayout(clientArea());
        layout->setContentsMargins(6, 6, 6, 6);
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(QStringLiteral("Empresa"));
        company = new QComboBox;
        company->setMinimumWidth(320);
        row->addWidget(label);
        row->addWidget(company);
        row->addStretch(1);
        layout->addLayout(row);
        grid = new TcxGrid;
        layout->addWidget(grid, 1);
        dsMainTable->setDataSet(&MainTable);
        dsEmpresa->setDataSet(&qryEmpresa);
        grid->setDataSource(dsMainTable);
        // Each pair is a column of kIntegrations and its heading. The headings are read as UTF-8
        // because of their accents; read as Latin-1, each accented letter would become two
        // characters.
        const char *captions[][2] = {{"ID_INTEGRACAO_NEOGRID", "Código"},
                                     {"CODIGO_EMPRESA", "Empresa"},
                                     {"CODIGO_FORNECEDOR", "Fornecedor"},
                                     {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social"},
                                     {"LAYOUT_INTEGRACAO", "Layout"},
                                     {"SIGLA_NOME_ARQUIVO", "Sigla"},
                                     {"ATIVO", "Ativo"},
                                     {"INTEGRACAO_NEOGRID_CAMINHO", "Pasta"}};
        for (const auto &c : captions)
            grid->setFieldCaption(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
        MainTable.setSql(QString::fromLatin1(kIntegrations));
    }
    void FormCreate(QObject *Sender) override
    {
        // The base screen's own set-up runs before this screen opens its queries.
        TCF_EntryGridXE::FormCreate(Sender);
        qryEmpresa.open();
        // The combo box gets a plain copy of the names, in query order; it is not bound to the
        // query and does not follow later changes.
        for (qryEmpresa.first(); !qryEmpresa.eof(); qryEmpresa.next())
            company->addItem(qryEmpresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
        MainTable.open();
        // Tells the controls bound to this source that the rows are there now.
        dsMainTable->notifyDataChanged();
    }
    QComboBox *company;
    TcxGrid *grid;
};

// Has no query of its own: its edits show the current record of the source passed in, so that
// source must outlive the screen.
class SampleDetail : public TCF_DetailGridXE
{
public:
    SampleDetail(TGlobal_Library &session, TDataSource *source) : TCF_DetailGridXE(session)
    {
        setWindowTitle(QStringLiteral("Integração NeoGrid/Unilever"));
        auto *form = new QFormLayout(clientArea());
        form->setContentsMargins(12, 12, 12, 12);
        form->setLabelAlignment(Qt::AlignRight);
        // Label, bound column and edit width in pixels, one entry per form row from top to bottom.
        const struct
        {
            const char *label, *field;
            int width;
        } rows[] = {
            {"Código", "ID_INTEGRACAO_NEOGRID", 80},          {"Fornecedor Integração", "CODIGO_FORNECEDOR", 80},
            {"Razão Social", "RAZAO_SOCIAL_FORNECEDOR", 320}, {"Layout", "LAYOUT_INTEGRACAO", 80},
            {"Sigla do arquivo", "SIGLA_NOME_ARQUIVO", 160},  {"Pasta", "INTEGRACAO_NEOGRID_CAMINHO", 420},
        };
        for (const auto &r : rows) {
            auto *e = new TDBEdit;
            e->setDataSource(source);
            e->setDataField(QString::fromLatin1(r.field));
            e->setFixedWidth(r.width);
            form->addRow(QString::fromUtf8(r.label), e);
        }
    }
};

// Connects once, then shows and saves one screen after another. The inner blocks destroy each
// screen before the next is made; only the list lives on, because the detail screen borrows its
// source and its MainTable.
void run(const QString &server, const QString &user)
{
    TGlobal_Library session;
    session.DBXConnection.setDatabase(server);
    session.DBXConnection.setUserName(user);
    // The password comes from the environment, not from an argument; with the variable unset it is
    // an empty string.
    session.DBXConnection.setPassword(qEnvironmentVariable("ORBEX_PASSWORD"));
    session.DBXConnection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    session.DBXConnection.open();

    {
        auto root = createForm<TCF_Global_FormXE>();
        root->show();
        save(root.get(), QStringLiteral("TCF_Global_FormXE"));
    }
    {
        auto single = createForm<TCF_Single_FormXE>();
        single->show();
        save(single.get(), QStringLiteral("TCF_Single_FormXE"));
    }
    auto list = createForm<SampleList>(session.DBXConnection);
    list->show();
    save(list.get(), QStringLiteral("TCF_EntryGridXE"));
    {
        auto detail = createForm<SampleDetail>(session, list->dsMainTable);
        detail->MainTable = &list->MainTable;
        detail->show();
        save(detail.get(), QStringLiteral("TCF_DetailGridXE"));
    }
    list->close();

    TF_PesquisaGlobalXE lookup(session.DBXConnection);
    // Points at a local object, so it must be set back to null before this function returns.
    F_PesquisaGlobalXE = &lookup;
    const QString suppliers = QStringLiteral(
        "select codigo_fornecedor \"Código\", razao_social \"Razão Social\", nome_fantasia \"Nome Fantasia\"\n"
        "  from orbex_mat.fornecedor");
    // Queued before Open because Open does not return until the dialog closes: the timer fires
    // inside the dialog's own event loop. The closing reject() is what lets Open return.
    QTimer::singleShot(0, &lookup, [&] {
        save(&lookup, QStringLiteral("TF_PesquisaGlobalXE"));
        control<QLineEdit>(&lookup, "Word_Search")->setText(QStringLiteral("higiene"));
        // Indexes count from 0, so this picks the third entry.
        control<QComboBox>(&lookup, "ComboBox2")->setCurrentIndex(2);
        // Runs the search handler directly, with its button as sender, so the second picture shows
        // the result for the word set above.
        runHandler(&lookup, [&] { lookup.B_LocalizaClick(control<TCommandButton>(&lookup, "B_Localiza")); });
        save(&lookup, QStringLiteral("TF_PesquisaGlobalXE_pesquisa"));
        lookup.reject();
    });
    lookup.Open(suppliers, 1, 2, 1, pgWordSearch, QString());
    // The first timer fired once and is spent, so the second Open needs its own to take the
    // picture and close the dialog.
    QTimer::singleShot(0, &lookup, [&] {
        save(&lookup, QStringLiteral("TF_PesquisaGlobalXE_simples"));
        lookup.reject();
    });
    lookup.Open(suppliers, 1, 1, 1, pgSingle, QStringLiteral("Razão Social"));
    F_PesquisaGlobalXE = nullptr;
}

}   // namespace

int main(int argc, char **argv)
{
    OrbexApplication app(argc, argv);
    // Done before screenshot::run is handed the callback that opens the connection.
    installSqliteHostFunctions();
    return screenshot::run(app, "framework-screenshots",
                           QStringLiteral("Renders the base screens and the lookup dialog into PNG files."), run);
}
