/*
 * Runs the queries of an export layout and writes their rows into one output file at a time. The
 * constructor loads the SQL and keeps one cursor per query name. Each gerar_ method picks a file
 * layout and passes it to generate(), which prepares the sales lines if needed, then binds, opens
 * and writes the header, record and trailer queries in that order. The lock and file set held in
 * m_folderLock and m_fileSet decide whether a file is staged for a joint publication or published
 * alone. They are null outside an integration's run.
 */
#include "export/integracaoneogriddatamodule.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/sqlscript.h"
#include "export/exportfile.h"
#include "export/exportrun.h"
#include "export/folderlock.h"
#include "export/interruption.h"
#include "export/recordwriter.h"
#include <algorithm>
#include <stdexcept>

namespace {
// The id goes in as a float, as in the selection query. Any bound value other than Integration and
// PeriodStart receives the period's end, so a new kind of BoundValue needs its own branch here.
void bind(ReadCursor &q, const QueryStep &step, int id, const QDate &from, const QDate &to)
{
    for (const Binding &b : step.binds) {
        Param &p = q.paramByName(QString::fromLatin1(b.param));
        if (b.value == BoundValue::Integration)
            p.setAsFloat(id);
        else
            p.setAsDate(b.value == BoundValue::PeriodStart ? from : to);
    }
}

// A file's queries in the order they are written.
std::vector<const QueryStep *> stepsOf(const ExportFileLayout &layout)
{
    // The pointers lead into the layout itself, not to copies: generate() compares them with the
    // address of layout.records, and they are valid only while the layout lives.
    std::vector<const QueryStep *> steps;
    for (const QueryStep &s : layout.header)
        steps.push_back(&s);
    steps.push_back(&layout.records);
    if (layout.trailer)
        steps.push_back(&*layout.trailer);
    return steps;
}

SalesLines::Window salesWindow(SalesWindow window, int id, const QDate &from, const QDate &to)
{
    // The Mtrix sales force reads the sale lines of the three months up to
    // the period's end (add_months(to, -3), never earlier than QDate's
    // months), the other Mtrix files those of the period: one set of lines
    // serves all three.
    const QDate salesFrom = window == SalesWindow::ThreeMonthsBeforeEnd ? std::min(from, to.addMonths(-3)) : from;
    // With a period of 2024-05-01 to 2024-05-31, three months back is 2024-02-29, as QDate
    // shortens the day to fit the month, and this becomes salesFrom. With a period starting
    // 2024-01-01 the earlier start wins, so the lines still cover the whole period.
    return {id, salesFrom, from, to};
}
}

QString TF_IntegracaoNeoGridDataModule::querySql(const QString &name)
{
    return readSqlResource(QStringLiteral(":/export/sql/%1.sql").arg(name));
}

// The connection is kept by reference and its address goes to every query, so it must outlive this
// object.
TF_IntegracaoNeoGridDataModule::TF_IntegracaoNeoGridDataModule(Connection &connection)
    : m_connection(connection), m_folderLockTimeoutMs(FolderLock::defaultTimeoutMs()), m_salesLines(connection)
{
    Q_EmpresaSelecionada.setConnection(&m_connection);
    Q_historico.setConnection(&m_connection);
    // The history row is written when the run decides (applyUpdates).
    Q_historico.setCachedUpdates(true);
    Q_EmpresaSelecionada.setSql(querySql(QStringLiteral("Q_EmpresaSelecionada")));
    Q_historico.setSql(querySql(QStringLiteral("Q_historico")));
    // A query named by several layouts ends as one cursor, since insert() replaces the entry of
    // the same name.
    for (const ExportLayout *layout : exportLayouts())
        for (const QString &name : layout->queries()) {
            auto q = std::make_shared<ReadCursor>(&m_connection);
            q->setSql(querySql(name));
            m_queries.insert(name, q);
        }
    // The hooks capture this, so the object must stay at its address while Q_historico is in use.
    // The first draws the row's key on insert, the second stores the row on post.
    Q_historico.afterInsert = [this](Query &q) { Q_historicoAfterInsert(q); };
    Q_historico.afterPost = [this](Query &q) { Q_historicoAfterPost(q); };
}

TF_IntegracaoNeoGridDataModule::~TF_IntegracaoNeoGridDataModule() = default;

ReadCursor &TF_IntegracaoNeoGridDataModule::query(const QString &name)
{
    // Looked up with constFind because operator[] would add a null cursor for an unknown name.
    const auto q = m_queries.constFind(name);
    if (q == m_queries.cend())
        throw std::logic_error("no export query " + name.toStdString());
    return **q;
}

// A null m_folderLock means a direct call outside a run, which skips the lock check; a lock that
// exists but is not held fails before a file is created.
GeneratedFile TF_IntegracaoNeoGridDataModule::generate(const ExportFileLayout &layout, int id, const QString &folder,
                                                       const QString &fileName, const QDate &from, const QDate &to)
{
    // A folder that cannot even hold the lock file gets no file either: the
    // run fails with the reason creating one there gives.
    if (m_folderLock && !m_folderLock->held())
        throw ExportFile::cannotCreate(folder, fileName, m_folderLock->unavailableReason());
    // Creating the file first: one that cannot be created reads nothing.
    // Within a run the file joins the integration's set, published whole.
    std::optional<ExportFile> staged;
    // The optional lets the constructor be chosen at run time while the file still lives until the
    // end of this method, so its destructor also runs on an exception.
    if (m_fileSet)
        staged.emplace(*m_fileSet, fileName);
    else
        staged.emplace(folder, fileName);
    ExportFile &file = *staged;
    const std::vector<const QueryStep *> steps = stepsOf(layout);
    auto closeAll = [&] {
        for (const QueryStep *s : steps)
            query(QString::fromLatin1(s->query)).close();
    };
    RowProgress progress;
    // The lambda holds fileName by reference, so progress must not be kept beyond this call.
    if (m_reporter)
        progress = [&](int lines) { m_reporter->linesWritten(fileName, lines); };
    try {
        if (layout.sales != SalesWindow::None) {
            RunInterruption::check();
            m_salesLines.prepare(salesWindow(layout.sales, id, from, to));
        }
        for (const QueryStep *s : steps) {
            // Checked before each query, so a requested stop leaves through the catch below and
            // discards the file.
            RunInterruption::check();
            ReadCursor &q = query(QString::fromLatin1(s->query));
            // Cursors are shared by name between files and calls, so one may still be open with
            // the values of an earlier use.
            q.close();
            // Only the records query is tied to the prepared sales lines; header and trailer
            // queries run without them.
            if (s == &layout.records && layout.sales != SalesWindow::None)
                m_salesLines.attach(q);
            bind(q, *s, id, from, to);
            q.open();
            if (layout.form == RecordForm::Delimited)
                adicionar_registros_delimitados(q, file, progress);
            else
                adicionar_registros_fixos(q, file, progress);
        }
        closeAll();
        // Committing comes last and inside the try, so a failed query, close or commit ends in
        // discard().
        file.commit();
    } catch (...) {
        // Nothing partial appears under the final name, and a file of an
        // earlier run stays as it was. The staged file goes with `file`.
        closeAll();
        file.discard();
        throw;
    }
    // Without a set the commit has already published the file. Within one, the entry returned
    // below is only staged, and its rename waits for the set's publish().
    if (!m_fileSet)
        return staged->published();
    GeneratedFile written = m_fileSet->files().last();
    if (m_reporter)
        m_reporter->fileStaged(written);
    return written;
}

// Takes no period: null dates are passed on, so a step of this file that bound a period date would
// receive a null one.
GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_cadprod(int id, const QString &folder, const QString &fileName)
{
    return generate(neogridLayout().file("CADPROD"), id, folder, fileName, {}, {});
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_cadsite(int id, const QString &folder, const QString &fileName)
{
    return generate(neogridLayout().file("CADSITE"), id, folder, fileName, {}, {});
}

// The file name is used as given. The checks for names already taken or owned by another
// integration belong to integrationNames(), which a direct call does not pass through.
GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_posestq(int id, const QString &folder, const QString &fileName,
                                                            const QDate &from, const QDate &to)
{
    return generate(neogridLayout().file("POSESTQ"), id, folder, fileName, from, to);
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_sellout(int id, const QString &folder, const QString &fileName,
                                                            const QDate &from, const QDate &to)
{
    return generate(neogridLayout().file("SELLOUT"), id, folder, fileName, from, to);
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_pdvs(int id, const QString &folder, const QString &fileName,
                                                         const QDate &from, const QDate &to)
{
    return generate(neogridLayout().file("PDVS"), id, folder, fileName, from, to);
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_selloutall(int id, const QString &folder, const QString &fileName,
                                                               const QDate &from, const QDate &to)
{
    return generate(neogridLayout().file("SELLOUTALL"), id, folder, fileName, from, to);
}

// The Mtrix methods do not look for a free name either; a run gets one from freeMtrixNames()
// before it calls generate().
GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_vendas(int id, const QString &folder, const QString &fileName,
                                                                 const QDate &from, const QDate &to)
{
    return generate(mtrixLayout().file("VENDAS"), id, folder, fileName, from, to);
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_estoque(int id, const QString &folder,
                                                                  const QString &fileName, const QDate &from,
                                                                  const QDate &to)
{
    return generate(mtrixLayout().file("ESTOQUE"), id, folder, fileName, from, to);
}

GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_clientes(int id, const QString &folder,
                                                                   const QString &fileName, const QDate &from,
                                                                   const QDate &to)
{
    return generate(mtrixLayout().file("CLIENTES"), id, folder, fileName, from, to);
}

// The sales lines can start before the given period: the layout's sales window decides, through
// salesWindow().
GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_forcavendas(int id, const QString &folder,
                                                                      const QString &fileName, const QDate &from,
                                                                      const QDate &to)
{
    return generate(mtrixLayout().file("FORCAVENDAS"), id, folder, fileName, from, to);
}

// A date has an effect only if a step binds it or the layout has a sales window; otherwise
// generate() leaves it unused.
GeneratedFile TF_IntegracaoNeoGridDataModule::gerar_mtrix_produtos(int id, const QString &folder,
                                                                   const QString &fileName, const QDate &from,
                                                                   const QDate &to)
{
    return generate(mtrixLayout().file("PRODUTOS"), id, folder, fileName, from, to);
}
