#pragma once
#include <QAbstractTableModel>

class Query;

// A grid's view of one open, buffered query: one row per record, one column
// per field, headers from the field names. Read-only unless made editable,
// in which case an edit posts the record (collected by cached updates).
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(Query *query, bool editable = false, QObject *parent = nullptr);

    void setQuery(Query *query);
    Query *query() const { return m_query; }
    // Call after the query was reopened or changed outside the model.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    Query *m_query;
    bool m_editable;
};
