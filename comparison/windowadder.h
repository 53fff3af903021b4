// WindowAdder: the controls that ask for a designed window: a family, its
// parameter and "Add". What it asks for is read by fourier::parseWindowSpec
// from the same text the command line takes ("kaiser:8.6"), so both accept
// exactly the same windows; the parameter is always written with "." as
// its decimal point, whatever the locale.
//
// A parameter that is not a number or lies outside its family's range is
// refused here: nothing is requested, refused() says why with the accepted
// range, and the field goes back to the last value it accepted for that
// family (at first the family's usual value), so Add always has a valid
// value behind it. The flat tops have no parameter; their field is disabled.
#pragma once

#include "fourier/windowspec.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

class WindowAdder : public QWidget
{
    Q_OBJECT
public:
    explicit WindowAdder(QWidget* parent);

    // One item per designed family; its data is the WindowFamily.
    QComboBox* familyBox() const { return m_familyBox; }
    QLineEdit* parameterField() const { return m_parameterField; }
    QPushButton* addButton() const { return m_addButton; }

signals:
    void requested(const fourier::WindowSpec& spec);
    void refused(const QString& why);

private:
    void familyChanged();
    void submit();
    QString rangeText() const;

    QComboBox* m_familyBox;
    QLineEdit* m_parameterField;
    QPushButton* m_addButton;
    // Per family item: the field's last accepted text.
    std::vector<QString> m_accepted;
};
