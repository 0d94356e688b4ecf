#pragma once

#include <QFileDialog>

// The CSV file dialog of a window, made on first use as the window's child and kept, so that it
// opens again in the folder last chosen. The save dialog is "SaveDialog1" and starts in the data
// folder on "schedule.csv"; the open dialog is "OpenDialog1" and takes an existing file.
QFileDialog* CsvFileDialog(QWidget* owner, QFileDialog::AcceptMode mode);
