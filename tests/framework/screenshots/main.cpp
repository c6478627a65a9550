// Renders the base screens and the lookup dialog over an ERP database into PNG
// files, offscreen: what scripts/screenshots.sh runs to let people look at them.
#include "data/dberror.h"
#include "framework/dbedit.h"
#include "framework/detailgridxe.h"
#include "framework/entrygridxe.h"
#include "framework/errordisplay.h"
#include "framework/grids.h"
#include "framework/pesquisaglobalxe.h"
#include "framework/single_formxe.h"
#include "session/global_library.h"
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

QString g_outDir;

// The window with a plain caption bar above it, as a window manager would draw it.
void save(QWidget *window, const QString &name)
{
    window->ensurePolished();
    QApplication::processEvents();
    const QPixmap body = window->grab();
    const int bar = 24;
    QPixmap shot(body.width() + 2, body.height() + bar + 1);
    shot.fill(QColor(80, 96, 128));
    QPainter p(&shot);
    p.drawPixmap(1, bar, body);
    const QIcon icon = window->windowIcon();
    int x = 6;
    if (!icon.isNull()) {
        p.drawPixmap(x, 4, icon.pixmap(16, 16));
        x += 22;
    }
    QFont f = window->font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(x, 0, shot.width() - x, bar), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    p.end();
    const QString file = QDir(g_outDir).filePath(name + QStringLiteral(".png"));
    if (!shot.save(file))
        throw DbError(QStringLiteral("Cannot write %1").arg(file));
    std::printf("%s\n", qPrintable(file));
}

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
    SampleList()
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
        const char *captions[][2] = {{"ID_INTEGRACAO_NEOGRID", "Código"}, {"CODIGO_EMPRESA", "Empresa"},
                                     {"CODIGO_FORNECEDOR", "Fornecedor"}, {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social"},
                                     {"LAYOUT_INTEGRACAO", "Layout"}, {"SIGLA_NOME_ARQUIVO", "Sigla"},
                                     {"ATIVO", "Ativo"}, {"INTEGRACAO_NEOGRID_CAMINHO", "Pasta"}};
        for (const auto &c : captions)
            grid->setFieldCaption(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
        MainTable.setSql(QString::fromLatin1(kIntegrations));
    }
    void FormCreate(QObject *Sender) override
    {
        TCF_EntryGridXE::FormCreate(Sender);
        qryEmpresa.open();
        for (qryEmpresa.first(); !qryEmpresa.eof(); qryEmpresa.next())
            company->addItem(qryEmpresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
        MainTable.open();
        dsMainTable->notifyDataChanged();
    }
    QComboBox *company;
    TcxGrid *grid;
};

class SampleDetail : public TCF_DetailGridXE
{
public:
    explicit SampleDetail(TDataSource *source)
    {
        setWindowTitle(QStringLiteral("Integração NeoGrid/Unilever"));
        auto *form = new QFormLayout(clientArea());
        form->setContentsMargins(12, 12, 12, 12);
        form->setLabelAlignment(Qt::AlignRight);
        const struct { const char *label, *field; int width; } rows[] = {
            {"Código", "ID_INTEGRACAO_NEOGRID", 80},
            {"Fornecedor Integração", "CODIGO_FORNECEDOR", 80},
            {"Razão Social", "RAZAO_SOCIAL_FORNECEDOR", 320},
            {"Layout", "LAYOUT_INTEGRACAO", 80},
            {"Sigla do arquivo", "SIGLA_NOME_ARQUIVO", 160},
            {"Pasta", "INTEGRACAO_NEOGRID_CAMINHO", 420},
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

void run(const QString &server, const QString &user)
{
    TGlobal_Library session;
    Global_Library = &session;
    session.DBXConnection.setDatabase(server);
    session.DBXConnection.setUserName(user);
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
    auto list = createForm<SampleList>();
    list->show();
    save(list.get(), QStringLiteral("TCF_EntryGridXE"));
    {
        auto detail = createForm<SampleDetail>(list->dsMainTable);
        detail->MainTable = &list->MainTable;
        detail->show();
        save(detail.get(), QStringLiteral("TCF_DetailGridXE"));
    }
    list->close();

    TF_PesquisaGlobalXE lookup;
    F_PesquisaGlobalXE = &lookup;
    const QString suppliers = QStringLiteral(
        "select codigo_fornecedor \"Código\", razao_social \"Razão Social\", nome_fantasia \"Nome Fantasia\"\n"
        "  from orbex_mat.fornecedor");
    QTimer::singleShot(0, &lookup, [&] {
        save(&lookup, QStringLiteral("TF_PesquisaGlobalXE"));
        lookup.Word_Search->setText(QStringLiteral("higiene"));
        lookup.ComboBox2->setCurrentIndex(2);
        runHandler(&lookup, [&] { lookup.B_LocalizaClick(lookup.B_Localiza); });
        save(&lookup, QStringLiteral("TF_PesquisaGlobalXE_pesquisa"));
        lookup.reject();
    });
    lookup.Open(suppliers, 1, 2, 1, pgWordSearch, QString());
    QTimer::singleShot(0, &lookup, [&] {
        save(&lookup, QStringLiteral("TF_PesquisaGlobalXE_simples"));
        lookup.reject();
    });
    lookup.Open(suppliers, 1, 1, 1, pgSingle, QStringLiteral("Razão Social"));
    F_PesquisaGlobalXE = nullptr;
    Global_Library = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    OrbexApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the base screens and the lookup dialog into PNG files."));
    parser.addHelpOption();
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("sqlite:FOLDER or postgresql://..."), QStringLiteral("uri"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("name"));
    const QCommandLineOption outOpt(QStringLiteral("output"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"));
    parser.addOptions({serverOpt, userOpt, outOpt});
    parser.process(app);
    g_outDir = parser.value(outOpt);
    if (parser.value(serverOpt).isEmpty() || g_outDir.isEmpty()) {
        std::fprintf(stderr, "framework-screenshots: --server and --output are required\n");
        return 1;
    }
    QDir().mkpath(g_outDir);
    try {
        run(parser.value(serverOpt), parser.value(userOpt));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "framework-screenshots: %s\n", qPrintable(errorText(e)));
        return 1;
    }
    return 0;
}
