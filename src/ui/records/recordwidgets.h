#pragma once

// Small pieces the record windows share: labelled fields, lookup lists of key and text, and the
// grid's look.

#include <QPair>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

QLabel* FieldLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy);
QPushButton* CommandButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {});
// A read-only grid of whole rows with these column titles.
QTableWidget* RecordGrid(QWidget* parent, const QStringList& titles);
// An editable list whose items are keys with their text beside them; keeps a typed or stored key
// that is not in the list.
QComboBox* LookupBox(QWidget* parent, const char* name);
void FillLookup(QComboBox* box, const QList<QPair<QString, QString>>& rows, const QString& keep);
QString LookupKey(const QComboBox* box);
void ShowRecordWarning(const QString& text);
