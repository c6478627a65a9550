#pragma once
#include "data/query.h"
#include "framework/datasource.h"
#include "framework/formparts.h"
#include <QDialog>
#include <QVariant>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class TDBGrid;
namespace Ui {
class TF_PesquisaGlobalXE;
}

enum pgStyle { pgSingle, pgWordSearch };

// The lookup dialog: the user picks one row of a caller's SELECT, narrowed by
// a one-condition search and ordered by a title click; Open returns one column
// of that row, or Null on cancel. One instance serves every lookup, so the
// search text and the case choice carry over from one lookup to the next.
//
// The search value is bound as a query parameter (never spliced into the
// text); the operator comes only from the fixed list and the field only from
// the result's own field names, double-quoted.
//
// The statements run on the connection given at creation, which must outlive
// the dialog.
class TF_PesquisaGlobalXE : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobalXE(Connection &connection, QWidget *parent = nullptr);
    ~TF_PesquisaGlobalXE() override;

    // ResultField, DefaultField and DefaultOperator are 1-based. Fails with
    // the database's error before showing when the statement is rejected.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    // The predicate of the search condition: its text, naming the parameter
    // ValueParameter, and the value bound to it.
    struct Predicate
    {
        QString text;
        QString value;
    };
    static Predicate Predicado(const QString &operador, const QString &valor);
    static const QString ValueParameter;   // "valor_pesquisa"
    static const QStringList Operators;    // the operator chooser's fixed entries

    // Marker comments of the SQL text.
    static const QString WhereMarker;     // "/* Clausula WHERE */"
    static const QString OrderByMarker;   // "/* Clausula ORDER BY */"

    // The SQL text is query's: the caller's statement, then the search's
    // condition and the title's order (setWhere, setOrderBy). Our buffered
    // query holds every row once open, so it is also the grid's in-memory
    // dataset, cdsMain.
    Query query;
    Query &cdsMain;
    TDataSource *DataSource1 = nullptr;

    // Handlers.
    virtual void FormShow(QObject *Sender);
    virtual void cdsMainAfterOpen(Query &DataSet);
    virtual void B_LocalizaClick(QObject *Sender);
    virtual void DBGrid1TitleClick(int Column);
    virtual void DBGrid1DblClick(QObject *Sender);
    virtual void B_OKClick(QObject *Sender);
    virtual void B_CancelaClick(QObject *Sender);
    virtual void Pesquisar1Click(QObject *Sender);
    virtual void OK1Click(QObject *Sender);
    virtual void Cancela1Click(QObject *Sender);
    virtual void Localizar1Click(QObject *Sender);
    virtual void Word_SearchChange(QObject *Sender);
    virtual void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_placed = false;
    void buildHeader();
    void buildSearchAndGrid();
    void buildMenus();
    void connectHandlers();
    // The search bar of a word search, on the default field and operator.
    void showSearchBar(int DefaultField, int DefaultOperator);
    // The condition of the search bar's choice and the value bound to it;
    // raises when no field or no operator is chosen.
    Predicate searchCondition() const;
    void reopen();
    void closeData();

    // The controls, reached by tests through their object names.
    // Header.
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    TToolBar *ToolBar2 = nullptr;
    TBevel *Bevel_Panel = nullptr;
    TCommandButton *B_OK = nullptr;
    TCommandButton *B_Cancela = nullptr;
    QWidget *ToolButton2 = nullptr;
    QWidget *Panel2 = nullptr;
    TCommandButton *B_Localiza = nullptr;

    // Search bar and grid (the form resource).
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    TDBGrid *DBGrid1 = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;   // F3
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;        // Enter
    QAction *Cancela1 = nullptr;   // Esc
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;   // Enter

    std::unique_ptr<Ui::TF_PesquisaGlobalXE> ui;
    bool m_wordSearch = false;
    QStringList m_fieldNames;   // every field of the result, in result order
};

// The module's one lookup dialog, created at load and destroyed at unload.
extern TF_PesquisaGlobalXE *F_PesquisaGlobalXE;

// Case change of the letters a to z and A to Z only; others keep their case.
QString asciiUpper(const QString &text);
QString asciiLower(const QString &text);
// A name as an SQL quoted identifier, inner double quotes doubled.
QString quotedIdentifier(const QString &name);
