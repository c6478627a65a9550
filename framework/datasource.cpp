#include "framework/datasource.h"
#include "data/query.h"
#include "framework/dbedit.h"
#include "framework/grids.h"
#include <QList>

namespace {
QList<TDataSource *> &sources()
{
    static QList<TDataSource *> list;
    return list;
}
}

TDataSource::TDataSource(QObject *parent, Query *dataSet) : QObject(parent), m_dataSet(dataSet)
{
    sources() << this;
}

TDataSource::~TDataSource()
{
    sources().removeAll(this);
}

void TDataSource::setDataSet(Query *dataSet)
{
    m_dataSet = dataSet;
    notifyDataChanged();
}

void TDataSource::notifyDataChanged()
{
    emit dataChanged();
    emit recordChanged();
}

void TDataSource::notifyRecordChanged()
{
    emit recordChanged();
}

void TDataSource::setCurrentRow(int row)
{
    if (!m_dataSet || !m_dataSet->active() || m_dataSet->state() != Query::State::Browse)
        return;
    if (row == m_dataSet->recNo() && !m_dataSet->eof())
        return;
    m_dataSet->moveTo(row);
    // Other sources of the same query follow (a grid and its edits).
    notifyRecordChanged(m_dataSet);
}

void TDataSource::notifyDataChanged(Query *dataSet)
{
    const auto list = sources();
    for (TDataSource *s : list)
        if (s->m_dataSet == dataSet)
            s->notifyDataChanged();
}

void TDataSource::notifyRecordChanged(Query *dataSet)
{
    const auto list = sources();
    for (TDataSource *s : list)
        if (s->m_dataSet == dataSet)
            s->notifyRecordChanged();
}

void detachDataControls(QWidget *screen)
{
    // The sources first: whatever is bound to them (grids, edits, lookup
    // lists) re-reads an empty source and lets go of its query.
    const auto sources = screen->findChildren<TDataSource *>();
    for (TDataSource *s : sources)
        s->setDataSet(nullptr);
    // Controls bound to sources of other screens.
    const auto grids = screen->findChildren<DataGrid *>();
    for (DataGrid *g : grids)
        g->setDataSource(nullptr);
    const auto edits = screen->findChildren<TDBEdit *>();
    for (TDBEdit *e : edits) {
        e->OnExit = nullptr;
        e->setDataSource(nullptr);
    }
}
