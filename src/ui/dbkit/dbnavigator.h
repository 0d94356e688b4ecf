#pragma once

// TDBNavigator: the bar of record buttons above the data manager's pages. It works on the table
// of its data source: first, prior, next, last, insert, delete (after "Delete record?"), post,
// cancel and refresh. Before any of them the controls write what the user typed; failures of
// the data module's rules are shown in an error box and the record stays as it was.

#include <QToolButton>
#include <QWidget>

class TDataSource;

class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbInsert,
        nbDelete,
        nbPost,
        nbCancel,
        nbRefresh,
        nbCount
    };

    explicit TDBNavigator(QWidget* parent = nullptr);

    void setDataSource(TDataSource* source);
    TDataSource* dataSource() const { return m_source; }
    QToolButton* button(Button b) const { return m_buttons[b]; }
    // Runs a button's action as a click does.
    void btnClick(Button b);

signals:
    // A button's action ran (successfully or not).
    void clicked(TDBNavigator::Button button);

private:
    void updateButtons();

    TDataSource* m_source = nullptr;
    QToolButton* m_buttons[nbCount] = {};
    QMetaObject::Connection m_conn;
};
