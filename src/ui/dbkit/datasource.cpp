/*
 * Relays one table's dataChanged signal to the controls watching it and keeps a numbered list of
 * callbacks that write their pending input.
 */
#include "ui/dbkit/datasource.h"

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

void TDataSource::setDataSet(qv::TTable* table) {
    if (m_table == table) return;
    disconnect(m_conn);
    m_table = table;
    if (table) m_conn = connect(table, &qv::TTable::dataChanged, this, &TDataSource::dataChanged);
    emit dataSetChanged();
    emit dataChanged();
}

bool TDataSource::updateRecord() {
    const auto editors = m_editors; // a write may detach an editor
    // Stops at the first refusal, so editors registered later keep their pending values.
    for (const auto& [id, write] : editors)
        if (!write()) return false;
    return true;
}

int TDataSource::addEditor(std::function<bool()> writePending) {
    const int id = m_nextEditor++;
    m_editors.emplace_back(id, std::move(writePending));
    return id;
}

void TDataSource::removeEditor(int id) {
    std::erase_if(m_editors, [id](const auto& e) { return e.first == id; });
}
