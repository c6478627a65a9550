/*
 * Runs a modal lookup over a caller's SELECT: the statement is wrapped as a subquery, opened and
 * shown in a grid, and once a row is accepted one column of it is returned. Open drives this and
 * blocks in exec while the handlers work on the same query: a search sets its condition, a title
 * click sets its order, and both then go through reopen. The grid, the search and the returned
 * value share one cursor, so the row that is current at acceptance is the answer. Double click,
 * the OK menu item and a search with a single hit accept by clicking B_OK.
 */
#include "framework/pesquisaglobalxe.h"
#include <QSettings>
#include "framework/modalreturn.h"
#include "data/dberror.h"
#include "framework/errordisplay.h"
#include "framework/glyphs.h"
#include "framework/grids.h"
#include "framework/keydispatch.h"
#include "ui_pesquisaglobalxe.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

// Module::createLookupDialog fills this and Module::destroyWindows deletes the object. A null
// value means that no dialog exists.
TF_PesquisaGlobalXE *F_PesquisaGlobalXE = nullptr;

// These strings are set up by static initialisers, so no dialog may be constructed before those of
// this source have run.
const QString TF_PesquisaGlobalXE::ValueParameter = QStringLiteral("valor_pesquisa");
const QString TF_PesquisaGlobalXE::WhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString TF_PesquisaGlobalXE::OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
// Predicado turns the first three entries into LIKE patterns and writes the other six into the SQL
// as they stand, so a new entry must be a valid SQL operator or get its own branch there. Nothing
// here fills ComboBox2 from this list; searchCondition only accepts a chosen text that is also
// found in it.
const QStringList TF_PesquisaGlobalXE::Operators = {
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

namespace {

// Shows the hourglass until the scope ends, also when a step fails.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each push needs exactly one pop; a copied instance
    // would pop twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Blanks and control characters off both ends.
QString trimmed(const QString &s)
{
    // The text kept is the half-open range b to e: for "  ab " b stops at 2 and e at 4, giving
    // "ab". In an all-blank text b reaches e and the result is empty. Characters above 32, such as
    // a no-break space, stay.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

}   // namespace

QString asciiUpper(const QString &text)
{
    QString s = text;
    // Works on the copy, so the caller's text is untouched. "a" (97) becomes "A" (65), while an
    // accented letter is outside the range and stays as typed.
    for (QChar &c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

QString asciiLower(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

QString quotedIdentifier(const QString &name)
{
    QString n = name;
    // Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b". On databases
    // that compare quoted names by case, the name must be spelt as the result spells it.
    n.replace(u'"', QLatin1String("\"\""));
    return u'"' + n + u'"';
}

// The build steps depend on their order: the header goes into the layout made by setupUi, the
// menus attach to DBGrid1 and Word_Search, which buildSearchAndGrid assigns, and connectHandlers
// uses the buttons, actions and controls of all three.
TF_PesquisaGlobalXE::TF_PesquisaGlobalXE(Connection &connection, QWidget *parent)
    : QDialog(parent), query(&connection), cdsMain(query), ui(std::make_unique<Ui::TF_PesquisaGlobalXE>())
{
    setObjectName(QStringLiteral("F_PesquisaGlobalXE"));
    setFont(screenFont());
    ui->setupUi(this);
    resize(506, 360);
    setWindowIcon(commandGlyph(QStringLiteral("localiza")));
    buildHeader();
    buildSearchAndGrid();
    buildMenus();
    // The search's condition and the title's order go where the markers stand.
    query.setClauseMarkers(WhereMarker, OrderByMarker);
    // Set before the first open, so that every result, reopened ones included, gets its grid
    // columns adjusted.
    cdsMain.afterOpen = [this](Query &q) { cdsMainAfterOpen(q); };
    connectHandlers();
    Word_Search->installEventFilter(this);
    Word_Search->setFocus();
}

void TF_PesquisaGlobalXE::buildHeader()
{
    const FormHeader header = FormHeader::build(this, QStringLiteral("ToolBar2"));
    Panel_ToolBar = header.Panel_ToolBar;
    Panel_TopToolBar = header.Panel_TopToolBar;
    ToolBar2 = header.ToolBar;
    Bevel_Panel = header.Bevel_Panel;
    // Position 0 puts the toolbar above what the form resource already placed in the layout.
    ui->MainLayout->insertWidget(0, Panel_ToolBar);
    ToolBar2->addSeparator(QStringLiteral("Template_Separator1"), 4);
    paintSolid(ToolBar2->addSeparator(QStringLiteral("Panel_Separator_1"), 1), Qt::white);
    B_OK = new TCommandButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), QStringLiteral("ok"));
    B_Cancela = new TCommandButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(),
                                   QStringLiteral("cancela"));
    B_Localiza = new TCommandButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                    QStringLiteral("Localiza um registro"), QStringLiteral("localiza"));
    ToolBar2->addControl(B_OK);
    ToolBar2->addControl(B_Cancela);
    ToolButton2 = ToolBar2->addSeparator(QStringLiteral("ToolButton2"), 8);
    Panel2 = ToolBar2->addSeparator(QStringLiteral("Panel2"), 1);
    paintSolid(Panel2, Qt::white);
    ToolBar2->addControl(B_Localiza);
    // The search text starts empty; Word_SearchChange enables the button once there is some.
    B_Localiza->setEnabled(false);
}

void TF_PesquisaGlobalXE::buildSearchAndGrid()
{
    Panel1 = ui->Panel1;
    ComboBox1 = ui->ComboBox1;
    ComboBox2 = ui->ComboBox2;
    Word_Search = ui->Word_Search;
    RadioMaiuscula = ui->RadioMaiuscula;
    RadioMinuscula = ui->RadioMinuscula;
    RadioIdentico = ui->RadioIdentico;
    DBGrid1 = ui->DBGrid1;

    const QFont radioFont = [] {
        QFont f = screenFont(9, true);
        f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
        f.setStretch(QFont::Condensed);
        return f;
    }();
    for (QRadioButton *r : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        r->setFont(radioFont);

    // The data source and the grid are children of the dialog but read a member of it, so the
    // destructor has to separate them from the dataset.
    DataSource1 = new TDataSource(this, &cdsMain);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont titleFont = DBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titleFont);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

void TF_PesquisaGlobalXE::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action is a child of its menu and is deleted with it.
    auto item = [](QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key) {
        auto *a = new QAction(caption, menu);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutVisibleInContextMenu(true);
        menu->addAction(a);
        return a;
    };
    Pesquisar1 = item(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), Qt::Key_F3);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = item(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = item(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Return stands in both menus: as OK in the one for the dialog and the grid, as a search in
    // the one for the search box.
    Localizar1 = item(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);
    setPopupMenu(this, PopupMenu1);
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Word_Search, PopupMenu2);
}

void TF_PesquisaGlobalXE::connectHandlers()
{
    // Every handler connected in one place, through the error display.
    auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { runHandler(this, handler); });
    };
    on(B_OK, &QAbstractButton::clicked, [this] { B_OKClick(B_OK); });
    on(B_Cancela, &QAbstractButton::clicked, [this] { B_CancelaClick(B_Cancela); });
    on(B_Localiza, &QAbstractButton::clicked, [this] { B_LocalizaClick(B_Localiza); });
    on(Pesquisar1, &QAction::triggered, [this] { Pesquisar1Click(Pesquisar1); });
    on(OK1, &QAction::triggered, [this] { OK1Click(OK1); });
    on(Cancela1, &QAction::triggered, [this] { Cancela1Click(Cancela1); });
    on(Localizar1, &QAction::triggered, [this] { Localizar1Click(Localizar1); });
    on(Word_Search, &QLineEdit::textChanged, [this] { Word_SearchChange(Word_Search); });
    on(DBGrid1, &QAbstractItemView::doubleClicked, [this] { DBGrid1DblClick(DBGrid1); });
    connect(DBGrid1, &DataGrid::titleClick, this,
            [this](int column) { runHandler(this, [this, column] { DBGrid1TitleClick(column); }); });
}

// Members are destroyed before the child widgets, which the base class deletes last. The hook and
// the data controls are therefore released first, or the grid could still refer to a query that no
// longer exists. The global pointer is cleared only if it refers to this instance.
TF_PesquisaGlobalXE::~TF_PesquisaGlobalXE()
{
    cdsMain.afterOpen = nullptr;
    detachDataControls(this);
    if (F_PesquisaGlobalXE == this)
        F_PesquisaGlobalXE = nullptr;
}

void TF_PesquisaGlobalXE::closeData()
{
    // The notification follows the close, so that the controls see a dataset without rows rather
    // than the old ones.
    cdsMain.close();
    DataSource1->notifyDataChanged();
}

void TF_PesquisaGlobalXE::reopen()
{
    closeData();
    // When the statement fails, the dataset and the grid are left closed together and the error
    // goes on to the caller: out of Open, or to the error display when a handler asked for the
    // reopening.
    try {
        cdsMain.open();
    } catch (...) {
        closeData();
        throw;
    }
    DataSource1->notifyDataChanged();
}

QVariant TF_PesquisaGlobalXE::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                   pgStyle Style, const QString &OrderField)
{
    closeData();
    // Closes the rows on every way out, exceptions included. The return value is built before this
    // destructor runs, so the field is read while the dataset is still open.
    struct CloseAtEnd
    {
        TF_PesquisaGlobalXE *d;
        ~CloseAtEnd() { d->closeData(); }
    } closeAtEnd{this};

    // PostgreSQL wants a name for a subquery in FROM; the others accept one.
    query.setSql(QStringLiteral("SELECT * FROM (\n") + SQL + QStringLiteral("\n) PESQUISA"));
    if (!OrderField.isEmpty())
        query.setOrderBy(quotedIdentifier(OrderField.trimmed()));
    reopen();
    ui->lblNadaEncontrado->hide();

    // Taken from the open result, so this must follow reopen. The list feeds the field chooser and
    // is what searchCondition checks a chosen name against.
    m_fieldNames.clear();
    for (int i = 0; i < cdsMain.fieldCount(); ++i)
        m_fieldNames << cdsMain.field(i).fieldName();

    if (Style == pgWordSearch) {
        showSearchBar(DefaultField, DefaultOperator);
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        m_wordSearch = false;
    }

    int result;
    {
        const ModalReturn back;
        result = exec();
    }
    if (result != QDialog::Accepted)
        return QVariant();
    // The dialog stays up after a failed search or reopening, so it can be accepted with the
    // dataset closed; that raises instead of returning a value.
    if (!cdsMain.active())
        throw DbError(QStringLiteral("lookup"), QStringLiteral("Cannot perform this operation on a closed dataset"));
    // Checked before the empty result, so a wrong ResultField raises even when there are no rows.
    // With three fields 1 to 3 are valid, and 4 is reported as index 3.
    if (ResultField < 1 || ResultField > cdsMain.fieldCount())
        throw DbError(QStringLiteral("lookup"), QStringLiteral("List index out of bounds (%1)").arg(ResultField - 1));
    // Accepting an empty grid gives the same null value as cancelling; the caller cannot tell the
    // two apart.
    if (cdsMain.isEmpty())
        return QVariant();
    return cdsMain.field(ResultField - 1).value();
}

void TF_PesquisaGlobalXE::showSearchBar(int DefaultField, int DefaultOperator)
{
    B_Localiza->setVisible(true);
    Panel1->setVisible(true);
    Pesquisar1->setEnabled(true);
    ComboBox1->clear();
    ComboBox1->addItems(m_fieldNames);
    int rowId = -1;
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames.at(i).toUpper() == QLatin1String("ROWID"))
            rowId = i;
    // The default counts all fields of the result, so it is applied before ROWID is removed and
    // corrected afterwards. With CODE, ROWID, NAME and a default of 3, index 2 becomes 1 after the
    // removal, which is still NAME; a default of 2 ends as -1.
    ComboBox1->setCurrentIndex(DefaultField - 1);
    if (rowId >= 0) {
        // A default on the ROWID entry leaves no field chosen; a default
        // after it stays on the same field.
        const int chosen = ComboBox1->currentIndex();
        ComboBox1->removeItem(rowId);
        ComboBox1->setCurrentIndex(chosen == rowId ? -1 : chosen > rowId ? chosen - 1 : chosen);
    }
    ComboBox2->setCurrentIndex(DefaultOperator >= 1 && DefaultOperator <= ComboBox2->count() ? DefaultOperator - 1
                                                                                             : -1);
    m_wordSearch = true;
}

TF_PesquisaGlobalXE::Predicate TF_PesquisaGlobalXE::Predicado(const QString &operador, const QString &valor)
{
    // "Contendo" with "ana" gives the text "LIKE :valor_pesquisa " and the value "%ana%"; "<="
    // with "10" gives "<= :valor_pesquisa " and "10". An operator that is not one of the three
    // words goes into the text unchecked, so the caller must have checked it, as searchCondition
    // does.
    const QString op = trimmed(operador);
    const QString value = trimmed(valor);
    const QString param = u':' + ValueParameter;
    if (op == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + param + u' ', u'%' + value + u'%'};
    if (op == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + param + u' ', value + u'%'};
    if (op == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + param + u' ', u'%' + value};
    return {op + u' ' + param + u' ', value};
}

void TF_PesquisaGlobalXE::FormShow(QObject *)
{
    if (m_wordSearch) {
        Word_Search->setFocus();
        // Selecting the text lets typing replace what an earlier lookup left there.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobalXE::cdsMainAfterOpen(Query &DataSet)
{
    // Shows every column first, because a hidden one may stem from the previous result. ROWID is
    // only hidden in the grid: it still counts as a field, so ResultField positions do not shift.
    DBGrid1->showAllFields();
    for (int i = 0; i < DataSet.fieldCount(); ++i)
        if (DataSet.field(i).fieldName().toUpper() == QLatin1String("ROWID"))
            DBGrid1->setFieldVisible(DataSet.field(i).fieldName(), false);
}

void TF_PesquisaGlobalXE::B_LocalizaClick(QObject *)
{
    {
        WaitCursor wait;
        Predicate condition;
        try {
            condition = searchCondition();
        } catch (const DbError &) {
            // No search without a field and an operator: the rows are closed.
            query.setWhere(QString());
            closeData();
            throw;
        }
        query.setWhere(condition.text);
        // Follows setWhere because the parameter is named only in the condition's text.
        query.paramByName(ValueParameter).setAsUntyped(condition.value);
        reopen();
    }
    // An empty grid alone does not tell a search that found nothing.
    ui->lblNadaEncontrado->setVisible(cdsMain.isEmpty());
    if (cdsMain.isEmpty())
        return;
    // More than one row found: the user picks; exactly one: it is the answer.
    cdsMain.first();
    cdsMain.next();
    const bool several = !cdsMain.eof();
    cdsMain.first();
    DataSource1->notifyRecordChanged();
    // Abort must leave by exception: if it returned, the click below would accept the first of
    // several rows.
    if (several)
        Abort();
    B_OK->click();
}

TF_PesquisaGlobalXE::Predicate TF_PesquisaGlobalXE::searchCondition() const
{
    // Field and operator only from what the dialog offers.
    const QString fieldName = ComboBox1->currentText();
    if (ComboBox1->currentIndex() < 0 || !m_fieldNames.contains(fieldName))
        throw DbError(QStringLiteral("search"), QStringLiteral("Nenhum campo escolhido para a pesquisa."));
    const QString op = ComboBox2->currentText();
    if (ComboBox2->currentIndex() < 0 || !Operators.contains(op))
        throw DbError(QStringLiteral("search"), QStringLiteral("Nenhum operador escolhido para a pesquisa."));

    QString value = Word_Search->text();
    QString column = quotedIdentifier(fieldName);
    // Both sides change case alike, the value here and the column in SQL. With RadioMaiuscula,
    // field NOME, "Iniciado" and "Ana" the condition is Upper("NOME") LIKE :valor_pesquisa with
    // the value ANA%. With neither of the two radio buttons checked, both sides stay as they are.
    if (RadioMaiuscula->isChecked()) {
        value = asciiUpper(value);
        column = QStringLiteral("Upper(") + column + u')';
    } else if (RadioMinuscula->isChecked()) {
        value = asciiLower(value);
        column = QStringLiteral("Lower(") + column + u')';
    }
    const Predicate predicate = Predicado(op, value);
    return {column + u' ' + predicate.text, predicate.value};
}

void TF_PesquisaGlobalXE::DBGrid1TitleClick(int Column)
{
    // A title can be clicked while the dataset is closed, for instance after a failed search;
    // there is nothing to sort then.
    if (!cdsMain.active() || Column < 0 || Column >= cdsMain.fieldCount())
        return;
    WaitCursor wait;
    const QString fieldName = cdsMain.field(Column).fieldName();
    // Keeps the condition and the search value bound by the last search.
    query.setOrderBy(quotedIdentifier(fieldName));
    reopen();
}

void TF_PesquisaGlobalXE::DBGrid1DblClick(QObject *)
{
    B_OK->click();
}

void TF_PesquisaGlobalXE::B_OKClick(QObject *)
{
    accept();
}

void TF_PesquisaGlobalXE::B_CancelaClick(QObject *)
{
    reject();
}

void TF_PesquisaGlobalXE::Pesquisar1Click(QObject *Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobalXE::OK1Click(QObject *)
{
    B_OK->click();
}

void TF_PesquisaGlobalXE::Cancela1Click(QObject *)
{
    B_Cancela->click();
}

void TF_PesquisaGlobalXE::Localizar1Click(QObject *Sender)
{
    B_LocalizaClick(Sender);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobalXE::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobalXE::Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    // The keypad's Enter has a key code of its own, hence both tests. Key is a reference so that
    // an override can set it to 0 to consume the key; this body leaves it unchanged.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_LocalizaClick(Sender);
}

namespace {
const char kGeometryKey[] = "janelas/F_PesquisaGlobalXE/geometria";
}

void TF_PesquisaGlobalXE::showEvent(QShowEvent *event)
{
    // The size and place the user left it in, also from an earlier session.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        const QByteArray saved = QSettings(QStringLiteral("orbex"), QStringLiteral("neogrid"))
                                     .value(QLatin1String(kGeometryKey))
                                     .toByteArray();
        if (!saved.isEmpty())
            restoreGeometry(saved);
    }
    QDialog::showEvent(event);
    // Not when the window system restores it: the search text keeps its selection.
    if (!event->spontaneous())
        runHandler(this, [this] { FormShow(this); });
}

void TF_PesquisaGlobalXE::hideEvent(QHideEvent *event)
{
    // Skips hides that come from the window system, such as minimising, and requires m_placed, so
    // the geometry of a window never shown cannot overwrite the saved one.
    if (!event->spontaneous() && m_placed)
        QSettings(QStringLiteral("orbex"), QStringLiteral("neogrid"))
            .setValue(QLatin1String(kGeometryKey), saveGeometry());
    QDialog::hideEvent(event);
}

bool TF_PesquisaGlobalXE::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        int key = k->key();
        bool used = false;
        // The key counts as used only if the handler returns with it set to 0. If the handler is
        // left by an exception the assignment is skipped, and Word_Search still receives the key.
        runHandler(this, [&] {
            Word_SearchKeyDown(Word_Search, key, k->modifiers());
            used = key == 0;
        });
        return used;
    }
    return QDialog::eventFilter(watched, event);
}
