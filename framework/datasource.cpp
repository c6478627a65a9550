#include "framework/datasource.h"
#include "data/query.h"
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
