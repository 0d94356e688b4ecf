#pragma once

// TRadioGroup: a titled list of radio buttons of which one is chosen (itemIndex, -1 for none).
// Choosing one by click or by setItemIndex emits clicked(index).

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString& caption, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    int count() const;
    QString itemText(int index) const;
    void setItemText(int index, const QString& text);
    QRadioButton* button(int index) const;

    int itemIndex() const { return m_index; }
    // Chooses an item as a click does (emits clicked when the choice changes).
    void setItemIndex(int index);

signals:
    void clicked(int index);

private:
    QButtonGroup* m_group;
    QVBoxLayout* m_layout;
    int m_index = -1;
};
